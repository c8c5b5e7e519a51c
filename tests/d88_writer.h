// Builds D88 images in memory for the tests, the fuzz seeds and the demo.
// A Disk describes every field that matters; build() lays it out, and the
// optional overrides let a test write any malformed value into a field.
#ifndef D88CUT_TESTS_D88_WRITER_H
#define D88CUT_TESTS_D88_WRITER_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

constexpr int trackCount = 164;

struct Sector {
    int c = 0;
    int h = 0;
    int r = 1;
    int n = 3;
    Bytes data;
    std::optional<int> count;     // sectors-in-track field; default: records in the track
    std::optional<int> dataSize;  // data-size field; default: data.size()
    int status = 0;               // what the drive reported (header byte 8)
};

struct Disk {
    std::string name = "FIXTURE";
    int mediaType = 0;
    std::array<std::vector<Sector>, trackCount> tracks;
    // Track-table entries written instead of the laid-out offsets.
    std::array<std::optional<std::uint32_t>, trackCount> trackEntry;
    // Disk-size field written instead of the real size.
    std::optional<std::uint32_t> diskSize;
};

// The disk's bytes: 688-byte header, then the tracks in index order. An empty
// track gets table entry 0 unless overridden.
Bytes build(const Disk& disk);

// The table entry build() gives `track` (the offset of its first record).
std::uint32_t laidOutEntry(const Disk& disk, int track);

// The first record of `track` with sector number r; nullptr when none.
Sector* findSector(Disk& disk, int track, int r);
const Sector* findSector(const Disk& disk, int track, int r);

// Offset in build(disk) of the record (header) of sector r of `track`; for
// a sector not in the track, the offset just past the track's records.
std::size_t recordOffset(const Disk& disk, int track, int r);

void append(Bytes& to, const Bytes& more);
bool writeFile(const std::string& path, const Bytes& bytes);

// Data of sector r of `track` on a fixture disk: every sector different, so
// misplaced or stale bytes show. `seed` tells disks apart.
Bytes patternData(int track, int r, int size, int seed = 0);

// The identification sector, C 0 H 0 R 1 N 1, 256 bytes; bytes 1-17 hold the
// signature when `withSignature`.
Sector identificationSector(bool withSignature);

// A disk holding only the identification sector (688 + 16 + 256 bytes):
// recognising it cuts nothing.
Disk idOnlyDisk(bool withSignature = true);

// A disk holding the identification sector on track 0 and sectors 1-5 of
// 1,024 bytes (N 3) on tracks 12-15 and 48-71, C = T >> 1, H = T & 1.
Disk completeDisk(bool withSignature = true, int seed = 0);

// Tracks that completeDisk() fills with sectors 1-5.
bool isCutAreaTrack(int track);

// completeDisk() with every track of the fifty files absent: no file whole.
Disk noFileWholeDisk();

// The bytes a run of `length` bytes from (track, r) reads from the disk model,
// stepping through sectors 1-5 and on to the next track; empty when a sector
// on the way is missing or short.
Bytes expectedRun(const Disk& disk, int track, int r, int length);

// The fifty cuts of the known disk, in the tool's order.
struct KnownCut {
    std::string name;
    int track;
    int sector;
    int size;
};
const std::vector<KnownCut>& knownCuts();

}  // namespace fixture

#endif
