/*
 * Boils a run's recorded results down to a yes or no on trouble, file totals by state, and the
 * condition of a disk's identification sector, changing none of them.
 */
#include "outcome.h"

bool RunOutcome::trouble() const
{
    if (!opened || changed || diskPastLast || directoryError != 0) {
        return true;
    }
    // Storage from `visited` on holds no constructed DiskOutcome, so the loop must stop there.
    for (int i = 0; i < visited; ++i) {
        const DiskOutcome& disk = disks[i];
        // A disk left out keeps headerRead false, which the next test would count as trouble.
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

namespace {

// Bytes 1-17 of the identification sector hold the signature.
constexpr int idSignatureEnd = 18;

}  // namespace

IdSector idSectorOf(const DiskOutcome& disk)
{
    switch (disk.id.stop) {
    case ReadReport::complete:
        // A complete read of 17 bytes is still shortened; 18 reach the damage test.
        if (disk.idLength < idSignatureEnd) {
            return IdSector::shortened;
        }
        return disk.id.damagedCount > 0 ? IdSector::damaged : IdSector::present;
    case ReadReport::sectorShort:
    case ReadReport::imageEndsBefore:
    case ReadReport::imageEndsInside:
        return IdSector::shortened;
    // A read error lands here too; idReadFailed() tells it apart.
    default:
        return IdSector::absent;
    }
}
