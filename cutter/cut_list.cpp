#include <cstdint>
#include <cstdio>

#include "cutter.h"
#include "output_file.h"

namespace {

// One cut: track index, first sector number, size in bytes. C and H follow
// from the track index (C = T >> 1, H = T & 1). A row with sector 0 ends a
// table.
struct CutEntry {
    int track;
    int sector;
    int size;
};

// Every cut reads 1,024-byte sectors numbered 1 to 5 on each track.
constexpr int cutSizeCode = 3;
constexpr int cutFirstSector = 1;
constexpr int cutLastSector = 5;

const CutEntry opmdrvCut = {65, 1, 5120};
const CutEntry psgdrvCut = {58, 1, 3072};

const CutEntry maCutTable[] = {
    {48, 1, 1024}, {48, 2, 1024}, {48, 3, 1024}, {48, 4, 2048}, {49, 1, 1024}, {49, 2, 1024},
    {49, 3, 1024}, {49, 4, 1024}, {49, 5, 1024}, {50, 1, 2048}, {50, 3, 3072}, {51, 1, 1024},
    {51, 2, 1024}, {51, 3, 2048}, {51, 5, 1024}, {52, 1, 2048}, {52, 3, 2048}, {52, 5, 2048},
    {53, 2, 1024}, {53, 3, 4096}, {54, 2, 1024}, {54, 3, 4096}, {55, 2, 6144}, {56, 3, 6144},
    {0, 0, 0},
};

const CutEntry mbCutTable[] = {
    {12, 2, 1024}, {12, 3, 1024}, {12, 4, 1024}, {12, 5, 2048}, {13, 2, 1024}, {13, 3, 1024},
    {13, 4, 1024}, {13, 5, 1024}, {14, 1, 1024}, {14, 2, 1024}, {14, 3, 1024}, {14, 4, 1024},
    {14, 5, 1024}, {15, 1, 1024}, {15, 2, 1024}, {15, 3, 2048}, {15, 5, 1024}, {57, 4, 1024},
    {57, 5, 4096}, {58, 4, 3072}, {59, 2, 2048}, {63, 3, 3072}, {66, 1, 2048}, {71, 3, 2048},
    {0, 0, 0},
};

const char cuttingLine[] = "cutting ... %s\n";

const char* programName = "d88cut";

enum class CutOutcome { written, notDelivered, writeFailed };

CutOutcome cut(const char* name, int track, int c, int h, int r, int n, int skip, int length)
{
    if (skip < 0 || length < 0 || static_cast<std::int64_t>(skip) + length > transferBufferSize) {
        return CutOutcome::notDelivered;
    }
    const int wanted = skip + length;
    const int got = diskImage.readSectors(track, c, h, r, n, transferBuffer, wanted);
    // A run that broke anywhere would leave stale buffer bytes in the file:
    // only a complete run is written.
    if (got == 0 || got < wanted) {
        return CutOutcome::notDelivered;
    }
    std::printf(cuttingLine, name);
    const char* reason = writeOutputFile(name, transferBuffer + skip, length);
    if (reason != nullptr) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: cannot write %s: %s\n", programName, name, reason);
        return CutOutcome::writeFailed;
    }
    return CutOutcome::written;
}

// False only when the file could not be written.
bool cutOne(const char* name, const CutEntry& entry)
{
    return cut(name, entry.track, entry.track >> 1, entry.track & 1, entry.sector, cutSizeCode, 0, entry.size) !=
           CutOutcome::writeFailed;
}

// Cuts every row of a table; the file names are `format` with the row number.
bool cutTable(const CutEntry* table, const char* format)
{
    bool allWritten = true;
    for (int row = 0; table[row].sector != 0; ++row) {
        char name[16];
        std::snprintf(name, sizeof name, format, row);
        allWritten &= cutOne(name, table[row]);
    }
    return allWritten;
}

}  // namespace

void setProgramName(const char* name)
{
    programName = name;
}

bool cutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length)
{
    return cut(name, track, c, h, r, n, skip, length) == CutOutcome::written;
}

bool runCutList()
{
    diskImage.setSectorRange(cutFirstSector, cutLastSector);
    bool allWritten = cutOne("OPMDRV", opmdrvCut);
    allWritten &= cutOne("PSGDRV", psgdrvCut);
    allWritten &= cutTable(maCutTable, "MA0%02d");
    allWritten &= cutTable(mbCutTable, "MB0%02d");
    return allWritten;
}
