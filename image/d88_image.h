// Reader of a D88 disk image: opens one image, indexes the disks in it,
// selects one disk at a time and reads its sectors by ID, singly or as runs
// of consecutive sectors across tracks.
//
// Failures show only in results: false, or 0 bytes. Nothing here prints,
// throws or allocates.
#ifndef D88CUT_IMAGE_D88_IMAGE_H
#define D88CUT_IMAGE_D88_IMAGE_H

#include <cstdint>
#include <cstdio>

#include "d88_format.h"
#include "platform.h"
#include "track_notes.h"
#include "walk_plan.h"

// A sector as the reader addresses it: its track index and its ID.
struct SectorAddress {
    int track;
    int c;
    int h;
    int r;
    int n;
};

// How the last readSector or readSectors ended. `stop` says why; `sector`
// is the sector it ended at (the last one asked for), and of the sectors it
// took, `damaged` is the first whose drive status is an error.
struct ReadReport {
    enum Stop {
        complete,         // every byte asked for arrived
        refused,          // a size code outside 0..23 or a negative length
        noDisk,           // no disk is selected
        trackAbsent,      // the track's table entry is 0
        trackOutside,     // the entry lies past the disk's size or what can be addressed
        sectorNotFound,   // the walk through the track ended without a match
        imageEndsBefore,  // the image ends inside the track, before the sector
        sectorShort,      // the sector holds fewer bytes than one step of the run
        imageEndsInside,  // the image ends inside the sector's data
        readError,        // the image could not be read: errorNumber holds the reason
    };
    Stop stop;
    SectorAddress sector;
    int dataSize;      // data size field of `sector` when it was found, else -1
    int errorNumber;   // errno of a read error, else 0
    int damagedCount;  // sectors taken whose status is neither normal nor deleted data
    SectorAddress damaged;
    int damagedStatus;
};

class D88Image final : private walkPlan::Source {
public:
    D88Image();
    ~D88Image();
    D88Image(const D88Image&) = delete;
    D88Image& operator=(const D88Image&) = delete;

    // With a path: closes any open image, then opens and indexes this one.
    // Fails when the file cannot be opened or cannot be read as a file (a
    // directory, say, or a read error while indexing); getLastError() then
    // tells why. With a null path: closes the image.
    bool open(const char* path);

    // The same for standard input, read through to its end into an unnamed
    // temporary file first.
    bool openStandardInput();

    // Closes any open image, then indexes the file already open on
    // `handle` (an unnamed temporary file, say), which the reader then owns
    // and closes. Fails as open does.
    bool openOpened(platform::ReadHandle handle);

    // The same for a file already open for binary reading at any position
    // (a member of an archive, spooled): the reader owns it from now on and
    // closes it, also when the open fails.
    bool openFile(std::FILE* opened);

    // Closes the image but not its file, which it gives back at its start
    // (for a reader of another format to read); nullptr when none was open.
    std::FILE* releaseFile();

    // errno of the last failed open or selectDisk; 0 when a selectDisk failed
    // because the image ended (it has changed since it was indexed).
    int getLastError() const { return lastError; }

    int getDiskCount() const { return diskCount; }

    // Makes disk `index` (0-based) the selected disk. On failure no disk is
    // selected and every read fails until a selection succeeds.
    bool selectDisk(int index);

    // How the last readSector or readSectors ended, and why.
    const ReadReport& getReadReport() const { return report; }

    // Sector numbers of the first and last sector of a track, for runs.
    void setSectorRange(int first, int last);

    // Reads at most `limit` bytes of the data of sector (c, h, r, n) in
    // `track` into `buffer`. Returns the number of bytes that arrived from
    // the file: 0 when the sector is not found, fewer than
    // min(data size, limit) when the image ends inside the data.
    int readSector(int track, int c, int h, int r, int n, unsigned char* buffer, int limit);

    // Reads up to `length` bytes from sector (c, h, r, n) on, one step of
    // 128 << n bytes per sector, stepping r through the sector range and on
    // into the next track (track index 2C + H). Returns the bytes of the
    // whole steps; a missing or short sector ends the run. Refuses a size
    // code outside 0..23 and a negative length.
    int readSectors(int track, int c, int h, int r, int n, unsigned char* buffer, int length);

    // Tells the reader the sectors that the lookups to come will ask for:
    // `wanted` on every disk whose bit is set in `disks` (bit i for disk
    // i). Their tracks are then walked once each, together, only as far as
    // the last sector wanted of them; any other lookup is walked as it
    // comes. The answers are the same either way. Holds until the next
    // call, or until another image is opened.
    void planLookups(const SectorAddress* wanted, int count, std::uint64_t disks);

    // Writes C, H, R, N of every sector of `track`, in stored order, into
    // `buffer` (4 bytes a sector, as many as fit in `length`). Returns the
    // bytes written.
    int listSectorIds(int track, unsigned char* buffer, int length);

    // Reads up to `count` raw bytes of the image from `position`, for a look
    // at what kind of file it is; returns the bytes that arrived.
    int peek(std::int64_t position, unsigned char* bytes, int count);
    // errno of the read error that cut the last peek short; 0 when it was
    // whole or the image ended.
    int getPeekError() const { return ioError; }

    // Length of the image file when it was opened; -1 when not known.
    std::int64_t getFileSize() const { return openedState.size; }

    // What identified the image file when it was opened; nullptr when not
    // known.
    const platform::FileState* getOpenedState() const { return knownState ? &openedState : nullptr; }

    // True when the image file is no longer what was opened: another file,
    // another size, another modification or status change time.
    bool hasChanged();

    // True when the index stopped at maxDisks while a further disk header
    // followed.
    bool hasMoreDisks() const { return moreDisks; }

    // Name of the selected disk, NUL-ended; changes with the next selection.
    const char* getDiskName() const { return diskName; }

    // Media type byte of the selected disk, -1 when none is selected.
    int getMediaType() const { return mediaType; }

private:
    void close();
    // Indexes the image open on `opened`, which the reader now owns.
    bool index(platform::ReadHandle opened);
    // Keeps the size field and track table of disk `disk` from its header.
    void keepHeader(int disk, const unsigned char* header);
    // Makes `opened` the image's file, with nothing read of it yet.
    void take(platform::ReadHandle opened);
    // How many bytes from `position` a window fill of `want` (at least
    // `count`) takes: none past the file's end as it was opened, past the
    // selected disk's end, or into another disk's header.
    int fillLength(std::int64_t position, int count, int want) const;
    // A fill of `want` bytes from `position` that starts `lead` bytes
    // before it: the two within a window and the file's start.
    static void takeLead(std::int64_t position, int count, int& want, int& lead);
    void clearSelection();
    // File offset of the first sector header of `track` of the selected
    // disk; otherwise why there is none (no disk, the track absent or
    // outside the disk or the image's addressable range).
    ReadReport::Stop trackStart(int track, std::int64_t& position) const;
    // Where track `track` of a disk at `start`, of size `size`, whose table
    // entry for it is `entry`, starts; otherwise why it has none.
    static ReadReport::Stop startIn(std::int64_t start, int size, int entry, std::int64_t& position);
    // The image's bytes for the planned walks.
    const unsigned char* bytesAt(std::int64_t position, int want, int& length, bool& atEnd, int& error) override;
    // readSector without touching the damage a run has gathered in
    // `report`; the found sector's drive status goes to foundStatus.
    int findAndRead(int track, int c, int h, int r, int n, unsigned char* buffer, int limit);
    // What a lookup of a record by its ID in a track found.
    struct Lookup {
        enum Result { found, notInTrack, imageEnds, readError };
        Result result;
        trackNotes::Record record;  // the record found
        int errorNumber;            // errno of a read error
    };
    // The first record in walk order with ID `id` (none when !validId) of
    // the track whose first record is at `start`. The track is walked only
    // as far as that record, from where an earlier lookup left its walk.
    Lookup lookUp(std::int64_t start, bool validId, std::uint32_t id);
    // The answer of the planned walks to a lookup of `id` in the track
    // starting at `start`; false when they were not told of it.
    bool planned(std::int64_t start, std::uint32_t id, Lookup& lookup);
    // Takes the walk of `note` on until it meets `id` or the track ends; a
    // read error leaves it where it was.
    Lookup walk(int note, bool validId, std::uint32_t id);
    // A walk under way: its note, where it stands, the index of its next
    // record, the data sizes of its last two, and the ID it looks for
    // (nullptr: none).
    struct Walk {
        int note;
        std::int64_t position;
        int index;
        int lastSize;
        int sizeBefore;
        const std::uint32_t* id;
    };
    // One step of a walk: the records from `walk.position` on that another
    // walk noted, or the one record there read from the image. True when
    // the lookup has its answer in `result`.
    bool takeNoted(Walk& walk, Lookup& result);
    bool readNext(Walk& walk, Lookup& result);
    // The records after it that a window holds, up to where another walk's
    // records may lie.
    bool readRun(Walk& walk, Lookup& result);
    // The walk passes `record`: true when that ends the lookup.
    bool step(Walk& walk, const trackNotes::Record& record, Lookup& result);
    void passed(Walk& walk, const trackNotes::Record& record);
    static trackNotes::Record recordOf(std::int64_t position, const unsigned char* header);
    // Counts the sector last found among the damaged ones if its status is
    // an error; for sectors that were taken whole.
    void noteDamage();
    // Reads up to `count` bytes from `position`; returns the bytes that
    // arrived (0 for a position outside 0 .. 2^31 - 1). When fewer arrive,
    // ioError holds errno for a read error, or 0 where the image ended.
    // Bytes come from a window that holds them; else `span` bytes from
    // `position` on (at least `count`, at most a window) are read in one go
    // into the window used longest ago of those it fills. A span that
    // cannot be read is given up for a read of just the bytes asked for, so
    // that a read error is met only where bytes are needed. A fill starts up
    // to `lead` bytes before `position`, to take in bytes just before it
    // too.
    int readAt(std::int64_t position, unsigned char* bytes, int count, int span = windowSize, int lead = 0);
    // The `count` bytes at `position` where a window holds them all, else
    // nullptr; the window looked at first is the one used last.
    const unsigned char* held(std::int64_t position, int count);
    // Reads `count` bytes from `position` into `bytes` with one positioned
    // read; ioError is set when fewer arrive for a read error.
    int readFile(std::int64_t position, unsigned char* bytes, int count);
    // errno after a failed stream call, never 0.
    static int failure();

    // Bytes of the image read in one go: a stretch of a disk holding many
    // of its tracks. A run goes back and forth over a disk; a few windows
    // hold all of a plain one.
    static constexpr int windowSize = 256 * 1024;
    // Records whose data are longer than this lie far apart: a walk over
    // them reads their headers alone.
    static constexpr int farApart = 8 * 1024;
    // The last window is the planned walks' own, of a stretch's length;
    // the others take what readAt reads.
    static constexpr int windowCount = 4;
    static constexpr int sweepWindow = windowCount - 1;
    struct Window {
        // `length` bytes of the image from `start` on (none when -1);
        // `atEnd` when the image ended there.
        std::int64_t start;
        int length;
        bool atEnd;
        unsigned lastUse;
        unsigned char* bytes;
    };

    platform::ReadHandle file;
    // The stream `file` belongs to, when the image was given as one
    // (openFile): closing it closes `file`.
    std::FILE* stream;
    platform::FileState openedState;
    bool knownState;
    bool moreDisks;
    int ioError;
    int lastError;
    ReadReport report;
    int foundStatus;
    // Uses of the windows so far, for the one used longest ago.
    unsigned windowUses;
    int lastWindow;
    int diskCount;
    int firstSector;
    int lastSector;
    int diskOffsets[maxDisks];
    // Every indexed disk's size field and track table, for the plan.
    int diskSizes[maxDisks];
    int diskTracks[maxDisks][DiskHeader::trackCount];
    int diskSize;
    int diskOffset;
    int trackOffsets[DiskHeader::trackCount];
    int mediaType;
    char diskName[DiskHeader::nameLength + 1];
    Window windows[windowCount];
    unsigned char windowBytes[sweepWindow * windowSize];
    unsigned char sweepBytes[walkPlan::stretch];
    // The tracks walked in the open image.
    trackNotes::Pool notes;
    // The walks told beforehand what they look for.
    walkPlan::Plan plan;
};

#endif
