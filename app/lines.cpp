#include "lines.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "error_words.h"
#include "exit_status.h"
#include "japanese_text.h"
#include "language_choice.h"
#include "platform.h"
#include "quote.h"

namespace {

constexpr int lineSize = ConsoleRoom::lineSize;

int appendv(char* lineBuffer, int used, const char* format, std::va_list arguments)
{
    const int room = lineSize - used;
    const int wrote = std::vsnprintf(lineBuffer + used, static_cast<std::size_t>(room), format, arguments);
    if (wrote < 0) {
        return used;
    }
    return wrote < room ? used + wrote : lineSize - 1;
}

int append(char* lineBuffer, int used, const char* format, ...) D88CUT_PRINTF(3, 4);
int append(char* lineBuffer, int used, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    used = appendv(lineBuffer, used, format, arguments);
    va_end(arguments);
    return used;
}

void endLine(char* lineBuffer, int used)
{
    // A line cut short by the buffer still ends as a line.
    if (used >= lineSize - 1) {
        used = lineSize - 2;
    }
    lineBuffer[used] = '\n';
    lineBuffer[used + 1] = '\0';
}

// `text` at `at` of the line buffer, as far as it fits; the new end.
int put(char* lineBuffer, int at, const char* text, std::size_t length)
{
    const std::size_t room = static_cast<std::size_t>(lineSize - 2 - at);
    if (length > room) {
        length = room;
    }
    std::memcpy(lineBuffer + at, text, length);
    return at + static_cast<int>(length);
}

}  // namespace

Console::Console(const char* name, ConsoleRoom& storage) : room(storage), programName(name)
{
    room.quotes.next = 0;
    room.language = -1;
    // A write error of an earlier run in the same process is not this one's.
    std::clearerr(stdout);
}

void Console::setImage(const char* path)
{
    imageName = quoteName(path, localeIsUtf8(), room.shownImage, 64 * 1024);
}

void Console::setImageIn(const char* path, const char* member)
{
    const bool utf8 = localeIsUtf8();
    std::snprintf(room.shownImage, sizeof room.shownImage, "%s: %s",
                  quoteName(path, utf8, room.archive, sizeof room.archive),
                  quoteName(member, utf8, room.inside, sizeof room.inside));
    imageName = room.shownImage;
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
    const int used = append(room.line, 0, "%s: %s: ", programName, imageName);
    if (diskCount <= 1) {
        return used;
    }
    const int wrote = formatText(room.line + used, lineSize - used, words(voice(), Text::diskLead), {diskIndex + 1});
    return wrote >= 0 ? used + wrote : lineSize - 1;
}

void Console::send(int used)
{
    endLine(room.line, used);
    flushOutput();
    platform::writeErrorLine(room.line);
}

void Console::text(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int used = appendv(room.line, 0, format, arguments);
    va_end(arguments);
    send(used);
}

void Console::line(const char* format, ...)
{
    int used = append(room.line, 0, "%s: ", programName);
    std::va_list arguments;
    va_start(arguments, format);
    used = appendv(room.line, used, format, arguments);
    va_end(arguments);
    send(used);
}

void Console::aboutImage(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int used = appendv(room.line, composePrefix(), format, arguments);
    va_end(arguments);
    send(used);
}

Voice Console::voice(std::FILE* stream) const
{
    return userVoice(stream, room.language);
}

void Console::say(Lead lead, Text sentence, long count, std::initializer_list<TextArgument> arguments)
{
    int used = lead == Lead::image     ? composePrefix()
               : lead == Lead::program ? append(room.line, 0, "%s: ", programName)
                                       : 0;
    const int wrote = formatText(room.line + used, lineSize - used, words(voice(), sentence, count), arguments);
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
    const int used = appendv(room.line, composePrefix(), format, arguments);
    va_end(arguments);
    endLine(room.line, used);
    // The platform layer keeps a copy; the buffer is free again.
    platform::setInterruptLine(room.line);
}

int Console::putInterruptPrefix()
{
    if (prefixDisk != diskIndex || prefixImage != imageName) {
        room.interruptPrefixLength = composePrefix();
        std::memcpy(room.interruptPrefix, room.line, static_cast<std::size_t>(room.interruptPrefixLength));
        prefixDisk = diskIndex;
        prefixImage = imageName;
    }
    return put(room.line, 0, room.interruptPrefix, static_cast<std::size_t>(room.interruptPrefixLength));
}

void Console::prepareInterrupt(Text sentence, long count, std::initializer_list<TextArgument> arguments)
{
    const int at = putInterruptPrefix();
    const int wrote = formatText(room.line + at, lineSize - 1 - at, words(voice(), sentence, count), arguments);
    endLine(room.line, wrote >= 0 ? at + wrote : lineSize - 1);
    platform::setInterruptLine(room.line);
}

void Console::prepareInterruptParts(const char* const* parts, int count)
{
    int at = putInterruptPrefix();
    for (int i = 0; i < count; ++i) {
        at = put(room.line, at, parts[i], std::strlen(parts[i]));
    }
    endLine(room.line, at);
    platform::setInterruptLine(room.line);
}

void Console::japanese(std::FILE* stream, JapaneseLine text)
{
    if (platform::isConsole(stream)) {
        // What went out through the streams before comes first.
        flushOutput();
        std::fflush(stderr);
        if (platform::writeConsoleText(stream, japaneseText(text, voice(stream)))) {
            return;
        }
    }
    const char* bytes = japaneseText(text, voice(stream));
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
    say(Lead::program, Text::writeErrorOnOutput, {systemErrorWords(outputError, voice())});
    return statusTrouble;
}
