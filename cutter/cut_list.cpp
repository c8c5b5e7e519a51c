#include <cstdint>
#include <cstdio>

#include "cutter.h"
#include "output_file.h"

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
    const char* reason = nullptr;
    const WriteOutcome written = folder.write(row.name, transferBuffer, row.size, policy.keep, reason);
    file.temporaryError = folder.temporaryError();
    file.temporaryAttempt = folder.temporaryAttempt();
    switch (written) {
    case WriteOutcome::failed:
        file.state = FileOutcome::notWritten;
        file.writeReasonInFull = reason != nullptr ? reason : "";
        std::snprintf(file.writeReason, sizeof file.writeReason, "%s", file.writeReasonInFull);
        break;
    case WriteOutcome::kept:
        file.state = FileOutcome::kept;
        break;
    case WriteOutcome::keptDanglingLink:
        file.state = FileOutcome::kept;
        file.note = FileOutcome::danglingLink;
        break;
    case WriteOutcome::isImage:
        file.state = FileOutcome::notWritten;
        file.note = FileOutcome::isImage;
        break;
    case WriteOutcome::noFreeName:
        file.state = FileOutcome::notWritten;
        file.note = FileOutcome::noFreeName;
        break;
    case WriteOutcome::heldByDirectory:
        file.state = FileOutcome::notWritten;
        file.note = FileOutcome::heldByDirectory;
        break;
    case WriteOutcome::heldByFifo:
        file.state = FileOutcome::notWritten;
        file.note = FileOutcome::heldByFifo;
        break;
    case WriteOutcome::heldByOther:
        file.state = FileOutcome::notWritten;
        file.note = FileOutcome::heldByOther;
        break;
    case WriteOutcome::written:
    case WriteOutcome::writtenTemporaryLeft:
        file.state = whole;
        break;
    }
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
