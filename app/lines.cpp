#include "lines.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "exit_status.h"
#include "japanese_text.h"
#include "language_choice.h"
#include "platform.h"
#include "quote.h"

namespace {

// One diagnostic line: room for the program name and a path as long as any
// process argument can be, with room to spare.
constexpr int lineSize = 320 * 1024;
char lineBuffer[lineSize];
// "PROGRAM: IMAGE: [disk K: ]interrupted: " for the disk being cut.
char interruptPrefix[lineSize];
int interruptPrefixLength = 0;

int appendv(int used, const char* format, std::va_list arguments)
{
    const int room = lineSize - used;
    const int wrote = std::vsnprintf(lineBuffer + used, static_cast<std::size_t>(room), format, arguments);
    if (wrote < 0) {
        return used;
    }
    return wrote < room ? used + wrote : lineSize - 1;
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

void endLine(int used)
{
    // A line cut short by the buffer still ends as a line.
    if (used >= lineSize - 1) {
        used = lineSize - 2;
    }
    lineBuffer[used] = '\n';
    lineBuffer[used + 1] = '\0';
}

// `text` at `at` of the line buffer, as far as it fits; the new end.
int put(int at, const char* text, std::size_t length)
{
    const std::size_t room = static_cast<std::size_t>(lineSize - 2 - at);
    if (length > room) {
        length = room;
    }
    std::memcpy(lineBuffer + at, text, length);
    return at + static_cast<int>(length);
}

}  // namespace

Console::Console(const char* name) : programName(name)
{
    // A write error of an earlier run in the same process is not this one's.
    std::clearerr(stdout);
}

namespace {

// Storage of its own: the image is named in every line of the run.
char shownImage[64 * 1024 + 4096];

}  // namespace

void Console::setImage(const char* path)
{
    imageName = quoteName(path, localeIsUtf8(), shownImage, 64 * 1024);
}

void Console::setImageIn(const char* path, const char* member)
{
    static char archive[64 * 1024];
    static char inside[4096];
    const bool utf8 = localeIsUtf8();
    std::snprintf(shownImage, sizeof shownImage, "%s: %s", quoteName(path, utf8, archive, sizeof archive),
                  quoteName(member, utf8, inside, sizeof inside));
    imageName = shownImage;
}

void Console::setDisk(int index, int count)
{
    diskIndex = index;
    diskCount = count;
}

void Console::noteOutputError()
{
    if (outputError == 0) {
        outputError = errno != 0 ? errno : EIO;
    }
}

// Standard output first, so that the two streams keep their order when they
// go to one place.
void Console::flushOutput()
{
    errno = 0;
    if (std::fflush(stdout) != 0) {
        noteOutputError();
    }
}

void Console::out(const char* text)
{
    errno = 0;
    if (std::fputs(text, stdout) == EOF) {
        noteOutputError();
    }
}

int Console::composePrefix()
{
    const int used = append(0, "%s: %s: ", programName, imageName);
    return diskCount > 1 ? append(used, "disk %d: ", diskIndex + 1) : used;
}

void Console::send(int used)
{
    endLine(used);
    flushOutput();
    platform::writeErrorLine(lineBuffer);
}

void Console::text(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int used = appendv(0, format, arguments);
    va_end(arguments);
    send(used);
}

void Console::line(const char* format, ...)
{
    int used = append(0, "%s: ", programName);
    std::va_list arguments;
    va_start(arguments, format);
    used = appendv(used, format, arguments);
    va_end(arguments);
    send(used);
}

void Console::aboutImage(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int used = appendv(composePrefix(), format, arguments);
    va_end(arguments);
    send(used);
}

Voice Console::voice(std::FILE* stream) const
{
    return userVoice(stream);
}

void Console::say(Lead lead, Text sentence, long count, std::initializer_list<TextArgument> arguments)
{
    int used = lead == Lead::image ? composePrefix() : lead == Lead::program ? append(0, "%s: ", programName) : 0;
    const int wrote = formatText(lineBuffer + used, lineSize - used, words(voice(), sentence, count), arguments);
    // A line cut short by the buffer still ends as a line (send).
    send(wrote >= 0 ? used + wrote : lineSize - 1);
}

void Console::outWords(const char* text)
{
    if (platform::isConsole(stdout)) {
        flushOutput();
        if (platform::writeConsoleText(stdout, text)) {
            return;
        }
    }
    out(text);
}

void Console::prepareInterrupt(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int used = appendv(composePrefix(), format, arguments);
    va_end(arguments);
    endLine(used);
    // The platform layer keeps a copy; the buffer is free again.
    platform::setInterruptLine(lineBuffer);
}

int Console::putInterruptPrefix()
{
    if (prefixDisk != diskIndex || prefixImage != imageName) {
        interruptPrefixLength = composePrefix();
        std::memcpy(interruptPrefix, lineBuffer, static_cast<std::size_t>(interruptPrefixLength));
        prefixDisk = diskIndex;
        prefixImage = imageName;
    }
    return put(0, interruptPrefix, static_cast<std::size_t>(interruptPrefixLength));
}

void Console::prepareInterrupt(Text sentence, long count, std::initializer_list<TextArgument> arguments)
{
    const int at = putInterruptPrefix();
    const int wrote = formatText(lineBuffer + at, lineSize - 1 - at, words(voice(), sentence, count), arguments);
    endLine(wrote >= 0 ? at + wrote : lineSize - 1);
    platform::setInterruptLine(lineBuffer);
}

void Console::prepareInterruptParts(const char* const* parts, int count)
{
    int at = putInterruptPrefix();
    for (int i = 0; i < count; ++i) {
        at = put(at, parts[i], std::strlen(parts[i]));
    }
    endLine(at);
    platform::setInterruptLine(lineBuffer);
}

void Console::japanese(std::FILE* stream, JapaneseLine text)
{
    if (platform::isConsole(stream)) {
        // What went out through the streams before comes first.
        flushOutput();
        std::fflush(stderr);
        if (platform::writeConsoleText(stream, japaneseText(text, platform::TextEncoding::utf8))) {
            return;
        }
    }
    const char* bytes = japaneseText(text, platform::textEncoding());
    if (stream == stdout) {
        out(bytes);
    } else {
        flushOutput();
        std::fputs(bytes, stream);
    }
}

void Console::failOutput(int error)
{
    if (outputError == 0) {
        outputError = error;
    }
}

int Console::finish(int status)
{
    flushOutput();
    if (outputError == 0 && std::ferror(stdout)) {
        outputError = EIO;
    }
    if (outputError == 0) {
        return status;
    }
    line("write error on standard output: %s", std::strerror(outputError));
    return statusTrouble;
}
