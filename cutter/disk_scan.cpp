#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cutter.h"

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

const char usageText[] = "Usage: %s [d88file]\n";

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

bool scanDisks(bool forced)
{
    bool allWritten = true;
    const int count = diskImage.getDiskCount();
    for (int i = 0; i < count; ++i) {
        diskImage.selectDisk(i);
        const int idLength =
            diskImage.readSector(idTrack, idCylinder, idHead, idRecord, idSizeCode, transferBuffer, idReadLength);
        const bool carriesSignature = idLength >= idMinimumLength &&
                             std::memcmp(transferBuffer + 1, diskSignature, diskSignatureLength) == 0;
        if (forced || carriesSignature) {
            std::fputs(recognitionText, stdout);
            if (!runCutList()) {
                allWritten = false;
            }
        }
    }
    return allWritten;
}

int runTool(int argc, char** argv)
{
    const char* programName = argc > 0 && argv[0] != nullptr ? argv[0] : fallbackProgramName;
    setProgramName(programName);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, usageText, programName);
        return 1;
    }
    if (!diskImage.open(argv[1])) {
        std::fputs(openFailureText, stderr);
        return 1;
    }
    const bool forced = argc == 3 && parseForcedDisk(argv[2]) == 1;
    // The image stays open until the reader is destroyed at process exit.
    return scanDisks(forced) ? 0 : 1;
}
