// Notes of the tracks the reader has walked: for each record in walk order
// where it starts, its ID, its sectors-in-track count, its data size and its
// drive status, and whether the walk has ended and how. A walk goes only as
// far as a lookup needs, and a later lookup takes it on from where it
// stopped. Notes are keyed by the file offset where their track starts, so
// that tracks of different disks whose entries name the same bytes share
// one; and a walk meeting a record another walk has noted takes that walk's
// records from there instead of reading them again.
//
// The notes of a reader live in a pool of its own, and there is a bounded
// number of them: when a note needs room, the notes used longest ago are
// dropped. A walk holds at most maxRecords records, so
// room for one whole walk is always kept.
#ifndef D88CUT_IMAGE_TRACK_NOTES_H
#define D88CUT_IMAGE_TRACK_NOTES_H

#include <cstdint>

#include "d88_format.h"

namespace trackNotes {

// A count field is 16 bits wide: no walk goes past this many records.
constexpr int maxRecords = 65535;

// How a walk ended.
enum class End {
    lastRecord,  // at a record whose count ends the track, or at a count of 0
    imageEnds,   // a sector header could not be read in full: the image ended
};

// Four ID bytes as one value, C in the lowest byte.
inline std::uint32_t packId(int c, int h, int r, int n)
{
    return static_cast<std::uint32_t>(c) | (static_cast<std::uint32_t>(h) << 8) |
           (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(n) << 24);
}

// The ID of the sector header at `header` (its C, H, R and N bytes), packed.
inline std::uint32_t headerId(const unsigned char* header)
{
    return packId(header[SectorHeader::cylinderOffset], header[SectorHeader::headOffset],
                  header[SectorHeader::recordOffset], header[SectorHeader::sizeCodeOffset]);
}

// Where a hash table of 2^bits places looks for `id` first.
inline unsigned idSlot(std::uint32_t id, int bits)
{
    return (id * 0x9E3779B1u) >> (32 - bits);
}

// One record as a walk found it.
struct Record {
    std::int64_t position;  // file offset of its sector header
    std::uint32_t id;       // packId of C, H, R, N
    int count;              // sectors in the track, by this header
    int dataSize;
    int status;
};

// The notes of one reader.
class Pool {
public:
    Pool() { clear(); }

    // Drops every note: the reader has another image open.
    void clear();

    // The note of the track starting at `start`, or -1.
    int find(std::int64_t start) const;

    // Makes ready for a walk of `walking` that goes on from `position`: the
    // notes it may meet are those with records at or past it.
    void beginSweep(int walking, std::int64_t position);

    // A note other than the walking one that holds a record starting at
    // `position`, and the record's place in it (`index`); -1 when none does.
    // Between two beginSweep calls, `position` only grows.
    int holder(std::int64_t position, int& index);

    // Below this position the walk meets no other note's records: holder()
    // would find none there. 0 while the walk stands among another note's
    // records.
    std::int64_t clearBelow() const;

    // Starts a note for the track at `start`, with no records yet, its walk not
    // ended. Returns the new note.
    int begin(std::int64_t start);

    // Makes `note` the one that records are added to, with room for a whole
    // walk; notes used longest ago are dropped for the room.
    void grow(int note);

    // Adds a record to the growing note.
    void add(const Record& record);

    // Adds to the growing note the records of `source` from index `from` on,
    // as a walk of the growing note's track would meet them: up to and with
    // the first whose ID is `*id` (`found`; none when `id` is nullptr), or the one the count rule ends the
    // walk at (`ended`), or the last of `source`. Returns how many it added.
    int take(int source, int from, const std::uint32_t* id, bool& ended, bool& found);

    // Where the walk of `note` goes on: the position of its next header.
    std::int64_t next(int note) const;
    void setNext(int note, std::int64_t position);

    // Ends the walk of `note`.
    void close(int note, End end);

    // Marks `note` used now, and with it the note it last took records from.
    void touch(int note);
    void setSource(int note, int source);

    bool isOpen(int note) const;
    int length(int note) const;
    End end(int note) const;
    Record record(int note, int index) const;

    // The first record at index `from` or later in `note` whose ID is `id`; -1
    // when there is none.
    int search(int note, int from, std::uint32_t id);

private:
    // Room for four whole walks; a plain disk's notes take a few hundred.
    static constexpr int poolRecords = 4 * (maxRecords + 1);
    static constexpr int maxNotes = 256;

    struct Note {
        bool used;
        bool open;
        std::int64_t start;
        std::int64_t next;
        int first;
        int length;
        End end;
        unsigned lastUse;
        std::uint32_t serial;
        int source;
        std::uint32_t sourceSerial;
        std::int64_t scanned;  // records searched through one at a time
    };
    // The notes a walk under way may meet, by where their records lie: the
    // next to be passed, and those the walk stands inside.
    struct Span {
        std::int64_t low;
        std::int64_t high;
        int note;
    };
    // For the note searched through most often, the first place of each ID
    // in it, kept as the note grows: a lookup there takes one probe instead
    // of a pass over the note.
    struct Indexed {
        std::uint32_t id;
        int index;
        std::uint32_t stamp;  // the index this entry is part of; else empty
    };
    static constexpr int indexBits = 17;
    static constexpr std::uint32_t indexMask = (1u << indexBits) - 1;
    // A note gets the index once it has been searched through this many
    // times over, and is long enough for that to cost more than the index.
    static constexpr int passesBeforeIndex = 16;
    static constexpr int shortestIndexed = 1024;

    int indexOf(const Note& note, std::int64_t position) const;
    void dropAll();
    void drop(int note);
    bool dropOldest(int keep);
    void moveRecords(int to, int from, int n);
    int roomAfter(int note) const;
    int gapFor(int need, int except) const;
    bool indexed(int note) const;
    void extendIndex();
    int indexedSearch(std::uint32_t id);
    void startIndex(int note);

    // The records of all notes, column by column, each note's records
    // together and in walk order, anywhere in the pool: a note that needs
    // room to grow is moved to a stretch no other note's records take.
    std::int32_t positions[poolRecords];
    std::uint32_t ids[poolRecords];
    std::uint16_t counts[poolRecords];
    std::uint16_t dataSizes[poolRecords];
    std::uint8_t statuses[poolRecords];

    Note notes[maxNotes] = {};
    int growing = -1;
    unsigned uses = 0;
    std::uint32_t serials = 0;

    Span spans[maxNotes];
    int spanCount = 0;
    int nextSpan = 0;
    Span inside[maxNotes];
    int insideCount = 0;

    // Cleared when the first index is started, not before: a run that
    // indexes no note never touches its 1.5 MB.
    Indexed idIndex[1u << indexBits];
    bool indexCleared = false;
    std::uint32_t indexStamp = 0;
    int indexNote = -1;
    std::uint32_t indexSerial = 0;
    int indexedLength = 0;
};

}  // namespace trackNotes

#endif
