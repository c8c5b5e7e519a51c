// The Windows side of the platform layer: UTF-16 paths and the wide file
// API, the console, and Ctrl-C.
#ifdef _WIN32

#include "platform.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace platform {

namespace {

// Windows limits a command line to 32,767 UTF-16 units, so no argument, and
// no path the tool makes of one, is longer than that.
constexpr int maxCommandLine = 32767;
constexpr int maxWidePath = maxCommandLine + 1;

// Two paths are in use at a time at most (a rename).
wchar_t widePaths[2][maxWidePath];

// Turns the UTF-8 `path` into UTF-16 in widePaths[slot]. nullptr with errno
// set when it is no valid UTF-8 (EINVAL) or does not fit (ENAMETOOLONG).
const wchar_t* widen(const char* path, int slot)
{
    wchar_t* wide = widePaths[slot];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, maxWidePath) == 0) {
        errno = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EINVAL;
        return nullptr;
    }
    return wide;
}

bool isContinuationByte(char ch)
{
    return (static_cast<unsigned char>(ch) & 0xc0) == 0x80;
}

// UTF-8 bytes of a diagnostic line converted and written to the console in
// one go; longer lines go in several.
constexpr int consoleChunk = 1024;

// Writes the UTF-8 `line` to the console `console` as UTF-16, in chunks that
// end on a character boundary.
void writeConsoleLine(HANDLE console, const char* line)
{
    static wchar_t wide[consoleChunk];
    const char* rest = line;
    std::size_t length = std::strlen(line);
    while (length > 0) {
        std::size_t take = length < consoleChunk ? length : consoleChunk;
        if (take < length) {
            // A sequence has at most three continuation bytes; the chunk
            // ends before the lead byte of the one it would split.
            std::size_t cut = take;
            for (int back = 0; back < 3 && cut > 0 && isContinuationByte(rest[cut]); ++back) {
                --cut;
            }
            if (cut > 0 && !isContinuationByte(rest[cut])) {
                take = cut;
            }
        }
        // Bytes that are no UTF-8 come out as U+FFFD.
        const int units = MultiByteToWideChar(CP_UTF8, 0, rest, static_cast<int>(take), wide, consoleChunk);
        int written = 0;
        while (written < units) {
            DWORD count = 0;
            if (!WriteConsoleW(console, wide + written, static_cast<DWORD>(units - written), &count, nullptr) ||
                count == 0) {
                break;
            }
            written += static_cast<int>(count);
        }
        rest += take;
        length -= take;
    }
}

}  // namespace

char** utf8Arguments(int& argc, wchar_t** argv)
{
    // Only the first maxArguments are kept.
    static char* arguments[maxArguments + 1];
    // A UTF-16 unit takes at most three bytes of UTF-8 (a surrogate pair
    // four for its two units), and all arguments come from one command line.
    static char text[3 * maxCommandLine + maxArguments];
    static char empty[1];

    const int count = argc < maxArguments ? argc : maxArguments;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const int room = static_cast<int>(sizeof text) - used;
        // Unpaired surrogates come out as U+FFFD.
        const int length = argv[i] == nullptr || room <= 0
                               ? 0
                               : WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text + used, room, nullptr, nullptr);
        if (length == 0) {
            arguments[i] = empty;
        } else {
            arguments[i] = text + used;
            used += length;
        }
    }
    arguments[count < 0 ? 0 : count] = nullptr;
    argc = count;
    return arguments;
}

std::FILE* openForReading(const char* path)
{
    const wchar_t* wide = widen(path, 0);
    if (wide == nullptr) {
        return nullptr;
    }
    return _wfopen(wide, L"rb");
}

std::FILE* createExclusive(const char* path)
{
    const wchar_t* wide = widen(path, 0);
    if (wide == nullptr) {
        return nullptr;
    }
    const int fd = _wopen(wide, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        _close(fd);
        _wremove(wide);
        errno = error;
    }
    return stream;
}

// Windows' rename refuses an existing target; MoveFileEx replaces it.
const char* replaceFile(const char* from, const char* to)
{
    const wchar_t* wideFrom = widen(from, 0);
    const wchar_t* wideTo = wideFrom == nullptr ? nullptr : widen(to, 1);
    if (wideTo == nullptr) {
        return std::strerror(errno);
    }
    if (MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return nullptr;
    }
    // The system's text, in the user's language, goes on in UTF-8 like the
    // rest of the line it ends up in.
    static wchar_t wideMessage[256];
    static char message[3 * 256];
    const DWORD error = GetLastError();
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  wideMessage, sizeof wideMessage / sizeof wideMessage[0], nullptr);
    while (length > 0 && (wideMessage[length - 1] == L'\r' || wideMessage[length - 1] == L'\n' ||
                          wideMessage[length - 1] == L'.')) {
        wideMessage[--length] = L'\0';
    }
    if (length == 0 || WideCharToMultiByte(CP_UTF8, 0, wideMessage, -1, message, sizeof message, nullptr, nullptr) == 0) {
        std::snprintf(message, sizeof message, "error %lu", static_cast<unsigned long>(error));
    }
    return message;
}

bool removeFile(const char* path)
{
    const wchar_t* wide = widen(path, 0);
    return wide != nullptr && _wremove(wide) == 0;
}

// A console shows any character written to it as UTF-16; a file or pipe
// gets the UTF-8 bytes as they are.
void writeErrorLine(const char* line)
{
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (console == nullptr || console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
        std::fputs(line, stderr);
        return;
    }
    // Whatever went out through the stream before comes first.
    std::fflush(stderr);
    writeConsoleLine(console, line);
}


// Not yet done on Windows: they behave as the simplest safe form.
bool fileState(std::FILE*, FileState& state)
{
    state = FileState{0, 0, 0, 0, 0};
    return true;
}

const char* makeDirectories(const char* path)
{
    const wchar_t* wide = widen(path, 0);
    if (wide == nullptr) {
        return std::strerror(errno);
    }
    if (_wmkdir(wide) == 0 || errno == EEXIST) {
        return nullptr;
    }
    return std::strerror(errno);
}

const char* renameNoReplace(const char* from, const char* to, bool& existed)
{
    existed = false;
    const wchar_t* wideFrom = widen(from, 0);
    const wchar_t* wideTo = wideFrom == nullptr ? nullptr : widen(to, 1);
    if (wideTo == nullptr) {
        return std::strerror(errno);
    }
    if (MoveFileExW(wideFrom, wideTo, MOVEFILE_WRITE_THROUGH)) {
        return nullptr;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        existed = true;
        return nullptr;
    }
    return "cannot rename the temporary file";
}

bool textIsUtf8()
{
    return false;
}

bool isConsole(std::FILE*)
{
    return false;
}

bool writeConsoleText(std::FILE*, const char*)
{
    return false;
}

void installInterruptHandling() {}
void setInterruptLine(const char*) {}
void setTemporaryFile(const char*) {}
void holdInterrupts() {}
void releaseInterrupts() {}

}  // namespace platform

#endif
