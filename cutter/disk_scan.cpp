#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cutter.h"
#include "output_file.h"

D88Image diskImage;

unsigned char transferBuffer[transferBufferSize];

const unsigned char diskSignature[diskSignatureLength] = {
    'Q', 'A', 'V', '-', 'M', 'o', 'r', 'n', 'e', 'l', ' ', ' ', ' ', 'S', 'y', 's', ' ',
};

namespace {

// The identification sector: C 0, H 0, R 1, N 1 in track 0, of which the
// first 19 bytes are read and bytes 1-17 compared with the signature.
constexpr int idTrack = 0;
constexpr int idCylinder = 0;
constexpr int idHead = 0;
constexpr int idRecord = 1;
constexpr int idSizeCode = 1;
constexpr int idReadLength = 19;
constexpr int idMinimumLength = 18;

// One writer at a time in the output directory, from the first file on:
// a run that finds another there waits for it, and says so. Where no lock
// can be had (a file system without locks), the run goes on without; a
// directory that may not be read cannot be locked, and that is said.
void takeDirectory(const RunPolicy& policy, OutputFolder& folder, RunOutcome& outcome, RunObserver& observer)
{
    folder.setSyncing(policy.sync);
    platform::LockResult result = folder.lock(false);
    if (result == platform::LockResult::busy) {
        outcome.waited = true;
        observer.directoryBusy(outcome);
        result = folder.lock(true);
    }
    outcome.unlockable = result == platform::LockResult::unreadable;
    outcome.holdError = platform::holdError();
    outcome.leftovers = folder.leftoversRemoved();
    observer.directoryTaken(outcome);
}

// Tells the reader, before its first read, every sector the scan may ask
// of each disk it visits: the identification sector, and the cut list's.
void planScan(const RunPolicy& policy, int count)
{
    constexpr int room = 256;
    SectorAddress wanted[room];
    wanted[0] = SectorAddress{idTrack, idCylinder, idHead, idRecord, idSizeCode};
    const int sectors = 1 + cutListSectors(wanted + 1, room - 1);
    std::uint64_t disks = 0;
    for (int i = 0; i < count && i < 64; ++i) {
        if (policy.disks.includes(i)) {
            disks |= std::uint64_t{1} << i;
        }
    }
    diskImage.planLookups(wanted, sectors, disks);
}

}  // namespace

void scanDisks(const RunPolicy& policy, RunOutcome& outcome, RunObserver& observer, OutputFolder& folder)
{
    const int count = diskImage.getDiskCount();
    planScan(policy, count);
    for (int i = 0; i < count; ++i) {
        DiskOutcome& disk = outcome.disks.fresh(i);
        disk.index = i;
        outcome.visited = i + 1;
        disk.chosen = policy.disks.includes(i);
        if (!disk.chosen) {
            continue;
        }
        disk.headerRead = diskImage.selectDisk(i);
        if (!disk.headerRead) {
            disk.headerError = diskImage.getLastError();
            observer.diskRead(outcome, disk);
            continue;
        }
        disk.idLength =
            diskImage.readSector(idTrack, idCylinder, idHead, idRecord, idSizeCode, transferBuffer, idReadLength);
        disk.id = diskImage.getReadReport();
        disk.signature = disk.idLength >= idMinimumLength &&
                         std::memcmp(transferBuffer + 1, diskSignature, diskSignatureLength) == 0;
        disk.taken = policy.forced || disk.signature;
        observer.diskRead(outcome, disk);
        if (!disk.taken) {
            continue;
        }
        ++outcome.taken;
        if (policy.writes()) {
            const int error = folder.make();
            if (error != 0) {
                disk.directoryFailed = true;
                outcome.directoryError = error;
                observer.diskTaken(outcome, disk);
                return;
            }
            if (outcome.taken == 1) {
                takeDirectory(policy, folder, outcome, observer);
            }
        }
        observer.diskTaken(outcome, disk);
        runCutList(policy, disk, observer, folder);
        observer.diskDone(outcome, disk);
    }
}
