#include <cstdint>
#include <cstdio>

#include "cutter.h"
#include "listing.h"
#include "messages.h"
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

// The two tables and the names of their files, the row number formatted in.
struct NamedTable {
    const CutEntry* table;
    const char* format;
};

const NamedTable namedTables[] = {
    {maCutTable, "MA0%02d"},
    {mbCutTable, "MB0%02d"},
};

const char cuttingLine[] = "cutting ... ";

constexpr int tableRows = 24;
constexpr int cutCount = 2 + 2 * tableRows;

enum class CutOutcome { written, kept, read, notDelivered, writeFailed };

// A cut of the list that delivered nothing, and why; told after the list.
struct NotCut {
    char name[16];
    ReadReport report;
};

NotCut notCut[cutCount];

void reportNotCut(const char* name, const ReadReport& report)
{
    char reason[512];
    describeReadFailure(report, reason, sizeof reason);
    reportAboutImage("%s not cut: %s", name, reason);
}

void reportDamage(const char* name, const ReadReport& report)
{
    char damage[256];
    describeDamage(report, damage, sizeof damage);
    reportAboutImage("warning: %s: %s; written as the image holds it", name, damage);
}

// What an interrupt says while `name`, the cut at `position` of the list,
// is under way.
void prepareCutInterruptLine(const char* name, int position)
{
    const int after = cutCount - 1 - position;
    if (after == 0) {
        prepareInterruptLine("interrupted: %s was not cut", name);
    } else {
        prepareInterruptLine("interrupted: %s and the %d file%s after it were not cut", name, after,
                             after == 1 ? "" : "s");
    }
}

CutOutcome cut(const char* name, int track, int c, int h, int r, int n, int skip, int length)
{
    if (skip < 0 || length < 0 || static_cast<std::int64_t>(skip) + length > transferBufferSize) {
        // Not a run the transfer buffer can take: the reader is not asked,
        // and its report says the run was refused.
        diskImage.readSectors(track, c, h, r, n, transferBuffer, -1);
        return CutOutcome::notDelivered;
    }
    const int wanted = skip + length;
    const int got = diskImage.readSectors(track, c, h, r, n, transferBuffer, wanted);
    // A run that broke anywhere would leave stale buffer bytes in the file:
    // only a complete run is written.
    if (got == 0 || got < wanted) {
        return CutOutcome::notDelivered;
    }
    const ReadReport& report = diskImage.getReadReport();
    if (!toolOptions.writesFiles()) {
        if (toolOptions.test && report.damagedCount > 0) {
            reportDamage(name, report);
        }
        return CutOutcome::read;
    }
    if (!toolOptions.quiet) {
        writeOutput(cuttingLine);
        writeOutput(name);
        writeOutput("\n");
    }
    const char* reason = nullptr;
    const WriteOutcome written =
        writeOutputFile(name, transferBuffer + skip, length, toolOptions.keep, reason);
    if (written == WriteOutcome::failed) {
        reportLine("cannot write %s: %s", outputPath(name), reason);
        return CutOutcome::writeFailed;
    }
    if (written == WriteOutcome::kept) {
        reportLine("%s: not replaced: a file of that name exists (--keep-old-files)", outputPath(name));
        return CutOutcome::kept;
    }
    if (report.damagedCount > 0) {
        reportDamage(name, report);
    }
    return CutOutcome::written;
}

// One row of a table, or the two drivers.
CutOutcome cutOne(const char* name, const CutEntry& entry)
{
    return cut(name, entry.track, entry.track >> 1, entry.track & 1, entry.sector, cutSizeCode, 0, entry.size);
}

}  // namespace

bool cutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length)
{
    const CutOutcome outcome = cut(name, track, c, h, r, n, skip, length);
    if (outcome == CutOutcome::notDelivered) {
        reportNotCut(name, diskImage.getReadReport());
    }
    return outcome == CutOutcome::written || outcome == CutOutcome::read;
}

CutListOutcome runCutList()
{
    diskImage.setSectorRange(cutFirstSector, cutLastSector);
    bool allWell = true;
    int delivered = 0;
    int notCutCount = 0;
    int position = 0;
    bool readFailed = false;
    auto take = [&](const char* name, const CutEntry& entry) {
        if (toolOptions.writesFiles()) {
            prepareCutInterruptLine(name, position);
        }
        ++position;
        const CutOutcome outcome = cutOne(name, entry);
        const ReadReport& report = diskImage.getReadReport();
        if (toolOptions.list) {
            listFile(name, entry.size, entry.track, entry.sector, outcome != CutOutcome::notDelivered, report);
        }
        if (outcome == CutOutcome::notDelivered) {
            NotCut& record = notCut[notCutCount++];
            std::snprintf(record.name, sizeof record.name, "%s", name);
            record.report = report;
            readFailed = readFailed || record.report.stop == ReadReport::readError;
        } else {
            ++delivered;
            allWell = allWell && outcome != CutOutcome::writeFailed;
        }
    };
    take("OPMDRV", opmdrvCut);
    take("PSGDRV", psgdrvCut);
    for (const NamedTable& named : namedTables) {
        for (int row = 0; named.table[row].sector != 0 && row < tableRows; ++row) {
            char name[16];
            std::snprintf(name, sizeof name, named.format, row);
            take(name, named.table[row]);
        }
    }
    if (toolOptions.writesFiles()) {
        prepareInterruptLine("interrupted; no file was being written");
    }

    // The files not cut, after the list: one line for a disk that gave none
    // of them (unless the image failed to read), else one line each. The
    // table holds them already.
    if (toolOptions.list) {
        // Nothing more to say.
    } else if (delivered == 0 && !readFailed && notCutCount > 0) {
        char reason[512];
        describeReadFailure(notCut[0].report, reason, sizeof reason);
        reportAboutImage("none of the fifty files could be cut (%s: %s)", notCut[0].name, reason);
    } else {
        for (int i = 0; i < notCutCount; ++i) {
            reportNotCut(notCut[i].name, notCut[i].report);
        }
    }
    return CutListOutcome{notCutCount, !allWell || readFailed};
}
