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

class D88Image {
public:
    D88Image();
    ~D88Image();
    D88Image(const D88Image&) = delete;
    D88Image& operator=(const D88Image&) = delete;

    // With a path: closes any open image, then opens and indexes this one.
    // Fails when the file cannot be opened or cannot be read as a file (a
    // directory, say). With a null path: closes the image.
    bool open(const char* path);

    int getDiskCount() const { return diskCount; }

    // Makes disk `index` (0-based) the selected disk. On failure no disk is
    // selected and every read fails until a selection succeeds.
    bool selectDisk(int index);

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

    // Writes C, H, R, N of every sector of `track`, in stored order, into
    // `buffer` (4 bytes a sector, as many as fit in `length`). Returns the
    // bytes written.
    int listSectorIds(int track, unsigned char* buffer, int length);

    // Name of the selected disk, NUL-ended; changes with the next selection.
    const char* getDiskName() const { return diskName; }

    // Media type byte of the selected disk, -1 when none is selected.
    int getMediaType() const { return mediaType; }

private:
    void clearSelection();
    // File offset of the first sector header of `track` of the selected
    // disk; false when the track is absent or lies outside the image's
    // addressable range.
    bool trackStart(int track, std::int64_t& position) const;
    // Brings the stream to `position` and reads up to `count` bytes; returns
    // the bytes that arrived (0 for a position outside 0 .. 2^31 - 1).
    int readAt(std::int64_t position, unsigned char* bytes, int count);
    // Brings the stream to `position`: nothing to do when it stands there, a
    // short way forward read through, anything else a seek.
    bool moveTo(std::int64_t position);

    // Size of the image stream's buffer: a read that falls inside what the
    // buffer holds costs no system call.
    static constexpr int streamBufferSize = 64 * 1024;

    std::FILE* file;
    // Where the stream stands, as the reader last moved it; -1 when unknown
    // (before the first read, after a short or failed one).
    std::int64_t filePosition;
    int diskCount;
    int firstSector;
    int lastSector;
    int diskOffsets[maxDisks];
    int diskSize;
    int diskOffset;
    int trackOffsets[DiskHeader::trackCount];
    int mediaType;
    char diskName[DiskHeader::nameLength + 1];
    char streamBuffer[streamBufferSize];
};

#endif
