// The fuzz target's model of the D88 reader: what D88Image must return for
// an image, worked out on the image's bytes in memory.
#ifndef D88CUT_FUZZ_READER_MODEL_H
#define D88CUT_FUZZ_READER_MODEL_H

#include <climits>
#include <cstddef>
#include <cstdint>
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
    // Sector headers visited so far, for callers that keep a budget.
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
    int find(int track, int c, int h, int r, int n, Bytes* out, int limit, int& status);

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
