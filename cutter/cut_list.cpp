#include <cstdint>
#include <cstdio>

#include "cutter.h"
#include "output_file.h"

namespace {

// What each way of writing a file makes of it: its state (or the state of
// its read, when it holds the new bytes) and the note that words it.
struct WriteResult {
    WriteOutcome outcome;  // the row's own, so that the table keeps the enum's order
    bool whole;
    FileOutcome::State state;
    FileOutcome::Note note;
};

constexpr WriteResult writeResults[] = {
    {WriteOutcome::written, true, FileOutcome::cut, FileOutcome::plainly},
    {WriteOutcome::writtenTemporaryLeft, true, FileOutcome::cut, FileOutcome::plainly},
    {WriteOutcome::kept, false, FileOutcome::kept, FileOutcome::plainly},
    {WriteOutcome::keptDanglingLink, false, FileOutcome::kept, FileOutcome::danglingLink},
    {WriteOutcome::heldByDirectory, false, FileOutcome::notWritten, FileOutcome::heldByDirectory},
    {WriteOutcome::heldByFifo, false, FileOutcome::notWritten, FileOutcome::heldByFifo},
    {WriteOutcome::heldByOther, false, FileOutcome::notWritten, FileOutcome::heldByOther},
    {WriteOutcome::isImage, false, FileOutcome::notWritten, FileOutcome::isImage},
    {WriteOutcome::noFreeName, false, FileOutcome::notWritten, FileOutcome::noFreeName},
    {WriteOutcome::failed, false, FileOutcome::notWritten, FileOutcome::plainly},
};
constexpr bool everyOutcomeInItsRow()
{
    int row = 0;
    for (const WriteResult& result : writeResults) {
        if (static_cast<int>(result.outcome) != row++) {
            return false;
        }
    }
    return row == static_cast<int>(WriteOutcome::failed) + 1;
}
static_assert(everyOutcomeInItsRow(), "a result for every way of writing a file, in the enum's order");

}  // namespace

void cutFile(const CutRow& row, const RunPolicy& policy, FileOutcome& file, const DiskOutcome& disk,
             RunObserver& observer, OutputFolder& folder)
{
    file.row = &row;
    const int track = row.track;
    if (row.size < 0 || row.size > transferBufferSize) {
        // Not a run the transfer buffer can take: the reader is not asked,
        // and its report says the run was refused.
        diskImage.readSectors(track, track >> 1, track & 1, row.sector, cutSizeCode, transferBuffer, -1);
        file.read = diskImage.getReadReport();
        file.state = FileOutcome::notCut;
        return;
    }
    const int got =
        diskImage.readSectors(track, track >> 1, track & 1, row.sector, cutSizeCode, transferBuffer, row.size);
    file.read = diskImage.getReadReport();
    // A run that broke anywhere would leave stale buffer bytes in the file:
    // only a complete run is written.
    if (got == 0 || got < row.size) {
        file.state = FileOutcome::notCut;
        return;
    }
    const FileOutcome::State whole = file.read.damagedCount > 0 ? FileOutcome::damaged : FileOutcome::cut;
    if (!policy.writes()) {
        file.state = whole;
        return;
    }
    observer.fileRead(disk, file);
    int error = 0;
    const WriteOutcome written = folder.write(row.name, transferBuffer, row.size, policy.keep, error);
    file.temporaryError = folder.temporaryError();
    file.temporaryAttempt = folder.temporaryAttempt();
    const WriteResult& result = writeResults[static_cast<int>(written)];
    file.state = result.whole ? whole : result.state;
    file.note = result.note;
    if (written == WriteOutcome::failed) {
        file.writeError = error;
    }
}

int cutListSectors(SectorAddress* wanted, int room)
{
    // Each run as readSectors steps through it: sector after sector of one
    // track, on into the next track after the last sector.
    int count = 0;
    for (const CutRow& row : cutTable) {
        if (row.size < 0 || row.size > transferBufferSize) {
            continue;
        }
        int track = row.track;
        int r = row.sector;
        for (int left = row.size; left > 0 && count < room; left -= 128 << cutSizeCode) {
            wanted[count++] = SectorAddress{track, track >> 1, track & 1, r, cutSizeCode};
            if (r == cutLastSector) {
                ++track;
                r = cutFirstSector;
            } else {
                ++r;
            }
        }
    }
    return count;
}

void runCutList(const RunPolicy& policy, DiskOutcome& disk, RunObserver& observer, OutputFolder& folder)
{
    diskImage.setSectorRange(cutFirstSector, cutLastSector);
    for (int i = 0; i < cutCount; ++i) {
        FileOutcome& file = disk.files[i];
        file.row = &cutTable[i];
        observer.fileStarting(disk, file);
        cutFile(cutTable[i], policy, file, disk, observer, folder);
        ++disk.counts[file.state];
        observer.fileDone(disk, file);
    }
}
