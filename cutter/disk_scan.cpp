#include <cstring>

#include "cutter.h"
#include "listing.h"
#include "messages.h"
#include "output_file.h"

D88Image diskImage;

unsigned char transferBuffer[transferBufferSize];

const unsigned char diskSignature[diskSignatureLength] = {
    'Q', 'A', 'V', '-', 'M', 'o', 'r', 'n', 'e', 'l', ' ', ' ', ' ', 'S', 'y', 's', ' ',
};

Options toolOptions;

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

void warnAboutIdentification(const ReadReport& report)
{
    char sector[96];
    char status[32];
    describeSector(report.damaged, sector, sizeof sector);
    reportAboutImage("warning: identification sector %s was read with %s; the disk is taken as the known disk",
                     sector, describeDriveStatus(report.damagedStatus, status, sizeof status));
}

}  // namespace

ScanOutcome scanDisks()
{
    const bool forced = toolOptions.forced;
    ScanOutcome outcome{0, false, false};
    const int count = diskImage.getDiskCount();
    const bool writes = toolOptions.writesFiles();
    const bool announces = writes && !toolOptions.quiet;
    for (int i = 0; i < count; ++i) {
        setDiskContext(i, count);
        if (!diskImage.selectDisk(i)) {
            const int error = diskImage.getLastError();
            reportAboutImage("cannot read the disk header: %s",
                             error != 0 ? std::strerror(error) : "the image is shorter than when it was opened");
            outcome.trouble = true;
            continue;
        }
        const int idLength =
            diskImage.readSector(idTrack, idCylinder, idHead, idRecord, idSizeCode, transferBuffer, idReadLength);
        const ReadReport& id = diskImage.getReadReport();
        if (id.stop == ReadReport::readError) {
            char reason[512];
            describeReadFailure(id, reason, sizeof reason);
            reportAboutImage("identification %s", reason);
            outcome.trouble = true;
        }
        const bool carriesSignature =
            idLength >= idMinimumLength && std::memcmp(transferBuffer + 1, diskSignature, diskSignatureLength) == 0;
        if (forced || carriesSignature) {
            ++outcome.taken;
            if (!forced && id.damagedCount > 0) {
                warnAboutIdentification(id);
            }
            if (writes) {
                const char* reason = makeOutputDirectory();
                if (reason != nullptr) {
                    reportLine("%s: cannot make the directory: %s", getOutputDirectory(), reason);
                    outcome.trouble = true;
                    break;
                }
            }
            if (announces) {
                writeRecognitionText();
            }
            setListingDisk(i + 1);
            const CutListOutcome cuts = runCutList();
            outcome.someNotCut = outcome.someNotCut || cuts.notCut > 0;
            outcome.trouble = outcome.trouble || cuts.trouble;
        }
    }
    setDiskContext(0, 1);
    return outcome;
}
