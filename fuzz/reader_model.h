// The fuzz target's model of the D88 reader: what D88Image must return for
// an image, worked out on the image's bytes in memory. It reads the format
// its own way: a track is first taken apart into the list of its records,
// and a lookup then searches that list; how many bytes of a sector arrive
// is worked out from the file's length rather than read.
#ifndef D88CUT_FUZZ_READER_MODEL_H
#define D88CUT_FUZZ_READER_MODEL_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "d88_image.h"

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

constexpr int diskHeaderSize = 0x2B0;
constexpr int sectorHeaderSize = 16;
constexpr int trackCount = 164;
constexpr int maxIndexedDisks = 64;
constexpr std::int64_t maxPosition = INT_MAX;

constexpr SectorAddress noSector = {-1, -1, -1, -1, -1};

std::uint32_t le16(const std::uint8_t* p);
std::uint32_t le32(const std::uint8_t* p);

// A drive status of a sector taken that is an error: anything but normal
// (0x00) and deleted data (0x10). -1 stands for no sector taken.
bool isDamagedStatus(int status);

// The reader's contract, on the image bytes in memory: the index, the
// selection, single-sector reads, runs and listings. Results are what the
// reader must return; data is what must arrive in the buffer; `report` is
// how the last readSector or readSectors must have ended.
class Model {
public:
    Model(const std::uint8_t* bytes, std::size_t size);

    int diskCount = 0;
    bool moreDisks = false;
    std::int64_t diskOffsets[maxIndexedDisks] = {};
    // Records taken apart or searched so far, for callers that keep a
    // budget.
    long steps = 0;
    ReadReport report = {ReadReport::noDisk, noSector, -1, 0, 0, noSector, 0};

    void select(int index);
    bool isSelected() const { return selected; }
    int selectedMediaType() const { return selected ? mediaType : -1; }
    const std::string& selectedName() const { return name; }
    void setSectorRange(int first, int last)
    {
        firstSector = first;
        lastSector = last;
    }

    // Bytes that arrive from a read of `count` at `position`.
    int readAt(std::int64_t position, std::uint8_t* out, int count) const;

    // Where the first record of `track` starts, or why there is none.
    ReadReport::Stop trackStart(int track, std::int64_t& position) const;

    int readSector(int track, int c, int h, int r, int n, Bytes* out, int limit);

    // Data size of the first record with this ID that a read would find
    // (for choosing limits around it), or -1.
    int dataSizeOf(int track, int c, int h, int r, int n);

    int readSectors(int track, int c, int h, int r, int n, Bytes& out, int length);

    int listSectorIds(int track, Bytes& out, int length);

private:
    struct Record {
        std::int64_t position;  // of its sector header
        int c, h, r, n;
        int count;
        int dataSize;
        int status;
    };
    // The records a lookup can find in the track starting at `start`, in
    // stored order, and whether the image ends before the track does.
    struct Track {
        std::vector<Record> records;
        bool imageEnds = false;
    };

    // Whether a whole sector header can be read at `position`.
    bool headerFits(std::int64_t position) const;
    Record recordAt(std::int64_t position) const;
    const Track& trackAt(std::int64_t start);
    int find(int track, int c, int h, int r, int n, Bytes* out, int limit, int& status);

    // The tracks taken apart so far, by the file offset they start at.
    std::map<std::int64_t, Track> tracks;

    const std::uint8_t* bytes;
    std::int64_t size;
    bool selected = false;
    std::int64_t diskOffset = 0;
    std::int64_t diskSize = 0;
    std::int64_t table[trackCount] = {};
    int mediaType = -1;
    std::string name;
    int firstSector = 1;
    int lastSector = 16;
};

}  // namespace fuzz

#endif
