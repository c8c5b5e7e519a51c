#include "outcome.h"

bool RunOutcome::trouble() const
{
    if (!opened || changed || diskPastLast || directoryReason[0] != '\0') {
        return true;
    }
    for (int i = 0; i < visited; ++i) {
        const DiskOutcome& disk = disks[i];
        if (!disk.chosen) {
            continue;
        }
        if (!disk.headerRead || disk.idReadFailed() || disk.filesWith(FileOutcome::notWritten) > 0) {
            return true;
        }
        for (const FileOutcome& file : disk.files) {
            if ((file.state == FileOutcome::notCut && file.read.stop == ReadReport::readError) ||
                file.temporaryError != 0) {
                return true;
            }
        }
    }
    return false;
}

int RunOutcome::filesWith(FileOutcome::State state) const
{
    int count = 0;
    for (int i = 0; i < visited; ++i) {
        count += disks[i].taken ? disks[i].filesWith(state) : 0;
    }
    return count;
}
