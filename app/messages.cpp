#include "messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform.h"

namespace {

const char* programName = "d88cut";
const char* imageName = "";
int diskIndex = 0;
int diskCount = 1;

// errno of the first failed write to standard output, or 0.
int outputError = 0;

// Why a read ended, by ReadReport::Stop, where the words need no figures.
const char* const readStopText[] = {
    "read in full",
    "not a run the reader takes",
    "no disk selected",
    "its track is absent from the disk",
    "its track lies outside the disk",
    "not on its track",
    "the image ends before it",
    "",  // sectorShort: with its figures
    "the image ends inside it",
    "",  // readError: with the system's reason
};
static_assert(sizeof readStopText / sizeof readStopText[0] == ReadReport::readError + 1,
              "a text for every way a read can end");

// A Japanese text in both of the encodings the tool writes.
struct JapaneseText {
    const char* shiftJis;
    const char* utf8;
};

// "DISK 1 を認識しました.\n"
const JapaneseText recognitionText = {
    "DISK 1 \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n",
    "DISK 1 \xe3\x82\x92\xe8\xaa\x8d\xe8\xad\x98\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f.\n",
};

// "ファイルをオープンできません.\n"
const JapaneseText openFailureText = {
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76"
    "\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n",
    "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\x92\xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x97"
    "\xe3\x83\xb3\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93.\n",
};

// One diagnostic line: room for the program name and a path as long as any
// process argument can be, with room to spare.
char lineBuffer[320 * 1024];

void noteOutputError()
{
    if (outputError == 0) {
        outputError = errno != 0 ? errno : EIO;
    }
}

// Standard output first, so that the two streams keep their order when they
// go to one place.
void flushOutput()
{
    errno = 0;
    if (std::fflush(stdout) != 0) {
        noteOutputError();
    }
}

int appendv(int used, const char* format, std::va_list arguments)
{
    const int room = static_cast<int>(sizeof lineBuffer) - used;
    const int wrote = std::vsnprintf(lineBuffer + used, static_cast<std::size_t>(room), format, arguments);
    if (wrote < 0) {
        return used;
    }
    return wrote < room ? used + wrote : static_cast<int>(sizeof lineBuffer) - 1;
}

int append(int used, const char* format, ...) D88CUT_PRINTF(2, 3);
int append(int used, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    used = appendv(used, format, arguments);
    va_end(arguments);
    return used;
}

// "PROGRAM: IMAGE: [disk K: ]" and the formatted text, into lineBuffer.
int composeAboutImage(const char* format, std::va_list arguments)
{
    int used = append(0, "%s: %s: ", programName, imageName);
    if (diskCount > 1) {
        used = append(used, "disk %d: ", diskIndex + 1);
    }
    return appendv(used, format, arguments);
}

void endLine(int used)
{
    // A line cut short by the buffer still ends as a line.
    if (used >= static_cast<int>(sizeof lineBuffer) - 1) {
        used = static_cast<int>(sizeof lineBuffer) - 2;
    }
    lineBuffer[used] = '\n';
    lineBuffer[used + 1] = '\0';
}

void finishLine(int used)
{
    endLine(used);
    flushOutput();
    platform::writeErrorLine(lineBuffer);
}

}  // namespace

void setProgramName(const char* name)
{
    programName = name;
}

void setImageName(const char* path)
{
    imageName = path;
}

void setDiskContext(int index, int count)
{
    diskIndex = index;
    diskCount = count;
}

void reportText(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int used = appendv(0, format, arguments);
    va_end(arguments);
    finishLine(used);
}

void reportLine(const char* format, ...)
{
    int used = append(0, "%s: ", programName);
    std::va_list arguments;
    va_start(arguments, format);
    used = appendv(used, format, arguments);
    va_end(arguments);
    finishLine(used);
}

void reportAboutImage(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int used = composeAboutImage(format, arguments);
    va_end(arguments);
    finishLine(used);
}

void writeOutput(const char* text)
{
    errno = 0;
    if (std::fputs(text, stdout) == EOF) {
        noteOutputError();
    }
}

void prepareInterruptLine(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int used = composeAboutImage(format, arguments);
    va_end(arguments);
    endLine(used);
    // The platform layer keeps a copy; the buffer is free again.
    platform::setInterruptLine(lineBuffer);
}

namespace {

void writeJapanese(std::FILE* stream, const JapaneseText& text)
{
    if (platform::isConsole(stream)) {
        // What went out through the streams before comes first.
        flushOutput();
        std::fflush(stderr);
        if (platform::writeConsoleText(stream, text.utf8)) {
            return;
        }
    }
    const char* bytes = platform::textIsUtf8() ? text.utf8 : text.shiftJis;
    if (stream == stdout) {
        writeOutput(bytes);
    } else {
        flushOutput();
        std::fputs(bytes, stream);
    }
}

}  // namespace

void writeRecognitionText()
{
    writeJapanese(stdout, recognitionText);
}

void writeOpenFailureText()
{
    writeJapanese(stderr, openFailureText);
}

void resetOutput()
{
    outputError = 0;
    std::clearerr(stdout);
}

int finishOutput(int status)
{
    flushOutput();
    if (outputError == 0 && std::ferror(stdout)) {
        outputError = EIO;
    }
    if (outputError == 0) {
        return status;
    }
    reportLine("write error on standard output: %s", std::strerror(outputError));
    return 1;
}

void describeDamage(const ReadReport& report, char* text, int size)
{
    char sector[96];
    char status[32];
    describeSector(report.damaged, sector, sizeof sector);
    const char* words = describeDriveStatus(report.damagedStatus, status, sizeof status);
    char more[64] = "";
    if (report.damagedCount > 1) {
        std::snprintf(more, sizeof more, " (and %d more damaged sector%s)", report.damagedCount - 1,
                      report.damagedCount > 2 ? "s" : "");
    }
    std::snprintf(text, static_cast<std::size_t>(size), "sector %s was read with %s%s", sector, words, more);
}

void describeSector(const SectorAddress& sector, char* text, int size)
{
    std::snprintf(text, static_cast<std::size_t>(size), "(track %d, C %d, H %d, R %d, N %d)", sector.track,
                  sector.c, sector.h, sector.r, sector.n);
}

const char* describeDriveStatus(int status, char* text, int size)
{
    switch (status) {
    case DriveStatus::idCrcError:
        return "a CRC error in the ID field";
    case DriveStatus::dataCrcError:
        return "a CRC error in the data field";
    case DriveStatus::noAddressMark:
        return "no address mark";
    case DriveStatus::noDataMark:
        return "no data mark";
    default:
        std::snprintf(text, static_cast<std::size_t>(size), "drive status 0x%02X", static_cast<unsigned>(status));
        return text;
    }
}

void describeReadFailure(const ReadReport& report, char* text, int size)
{
    char sector[96];
    describeSector(report.sector, sector, sizeof sector);
    char detail[160];
    const char* why = detail;
    switch (report.stop) {
    case ReadReport::sectorShort:
        std::snprintf(detail, sizeof detail, "holds %d bytes, fewer than the %d of its size code", report.dataSize,
                      report.sector.n >= 0 && report.sector.n <= 23 ? 128 << report.sector.n : 0);
        break;
    case ReadReport::readError:
        std::snprintf(detail, sizeof detail, "read error: %s", std::strerror(report.errorNumber));
        break;
    default:
        why = readStopText[report.stop];
        break;
    }
    std::snprintf(text, static_cast<std::size_t>(size), "sector %s: %s", sector, why);
}
