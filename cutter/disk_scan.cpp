#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cutter.h"
#include "messages.h"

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

// "DISK 1 を認識しました.\n" in Shift_JIS.
const char recognitionText[] = "DISK 1 \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";

const char usageText[] = "Usage: %s [d88file]";

const char helpText[] =
    "Usage: d88cut IMAGE [N]\n"
    "Cut the fifty files of the known disk (OPMDRV, PSGDRV, MA000-MA023 and\n"
    "MB000-MB023) out of the D88 disk image IMAGE into the current directory,\n"
    "replacing files of those names.\n"
    "\n"
    "  IMAGE       a D88 image; it may hold several disks one after another\n"
    "  N           1 cuts every disk of the image, whatever its identification\n"
    "              sector holds; any other number has no effect\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "An image named like an option is given as ./--help.\n"
    "\n"
    "Exit status: 0 when the image was read, whether or not a disk was\n"
    "recognised and every file could be cut; 1 for a wrong command line, an\n"
    "image that cannot be opened or read, an output file that cannot be\n"
    "written, or a write error on standard output.\n"
    "\n"
    "See man d88cut.\n";

const char versionText[] = "d88cut " D88CUT_VERSION "\n";

// "ファイルをオープンできません.\n" in Shift_JIS.
const char openFailureText[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76"
    "\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n";

// Used when the process was started without even a program name.
const char fallbackProgramName[] = "d88cut";

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

}  // namespace

int parseForcedDisk(const char* text)
{
    while (isSpace(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Saturates one past the int range on either side; the value only ever
    // matters when it is exactly 1.
    const std::int64_t bound = static_cast<std::int64_t>(INT_MAX) + 1;
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > bound) {
            value = bound;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

namespace {

void warnAboutIdentification(const ReadReport& report)
{
    char sector[96];
    char status[32];
    describeSector(report.damaged, sector, sizeof sector);
    reportAboutImage("warning: identification sector %s was read with %s; the disk is taken as the known disk",
                     sector, describeDriveStatus(report.damagedStatus, status, sizeof status));
}

}  // namespace

bool scanDisks(bool forced)
{
    const int count = diskImage.getDiskCount();
    setDiskContext(0, count);
    if (count == 0) {
        reportAboutImage("not a D88 image: shorter than one disk header (%d bytes); nothing was cut",
                         DiskHeader::size);
        return true;
    }
    bool allWell = true;
    bool readFailed = false;
    bool recognisedAny = false;
    for (int i = 0; i < count; ++i) {
        setDiskContext(i, count);
        if (!diskImage.selectDisk(i)) {
            const int error = diskImage.getLastError();
            reportAboutImage("cannot read the disk header: %s",
                             error != 0 ? std::strerror(error) : "the image is shorter than when it was opened");
            allWell = false;
            readFailed = true;
            continue;
        }
        const int idLength =
            diskImage.readSector(idTrack, idCylinder, idHead, idRecord, idSizeCode, transferBuffer, idReadLength);
        const ReadReport& id = diskImage.getReadReport();
        if (id.stop == ReadReport::readError) {
            char reason[512];
            describeReadFailure(id, reason, sizeof reason);
            reportAboutImage("identification %s", reason);
            allWell = false;
            readFailed = true;
        }
        const bool carriesSignature =
            idLength >= idMinimumLength && std::memcmp(transferBuffer + 1, diskSignature, diskSignatureLength) == 0;
        if (forced || carriesSignature) {
            recognisedAny = true;
            if (!forced && id.damagedCount > 0) {
                warnAboutIdentification(id);
            }
            writeOutput(recognitionText);
            if (!runCutList()) {
                allWell = false;
            }
        }
    }
    setDiskContext(0, 1);
    if (!recognisedAny && !readFailed) {
        if (count == 1) {
            reportAboutImage("its disk is not the known disk; nothing was cut (a second argument of 1 cuts it "
                             "anyway)");
        } else {
            reportAboutImage("none of its %d disks is the known disk; nothing was cut (a second argument of 1 "
                             "cuts every disk anyway)",
                             count);
        }
    }
    return allWell;
}

namespace {

bool isOption(const char* argument, const char* option)
{
    return std::strcmp(argument, option) == 0;
}

}  // namespace

int runTool(int argc, char** argv)
{
    const char* programName = argc > 0 && argv[0] != nullptr ? argv[0] : fallbackProgramName;
    setProgramName(programName);
    if (argc == 2 && (isOption(argv[1], "--help") || isOption(argv[1], "-h"))) {
        writeOutput(helpText);
        return finishOutput(0);
    }
    if (argc == 2 && isOption(argv[1], "--version")) {
        writeOutput(versionText);
        return finishOutput(0);
    }
    if (argc < 2 || argc > 3) {
        reportText(usageText, programName);
        return 1;
    }
    setImageName(argv[1]);
    if (!diskImage.open(argv[1])) {
        std::fflush(stdout);
        std::fputs(openFailureText, stderr);
        reportAboutImage("%s", std::strerror(diskImage.getLastError()));
        return finishOutput(1);
    }
    const bool forced = argc == 3 && parseForcedDisk(argv[2]) == 1;
    // The image stays open until the reader is destroyed at process exit.
    return finishOutput(scanDisks(forced) ? 0 : 1);
}
