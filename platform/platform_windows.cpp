// The Windows side of the platform layer: UTF-16 paths and the wide file
// API, the console, and Ctrl-C.
#ifdef _WIN32

#include "platform.h"
#include "process_state.h"
#include "windows_paths.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace platform {

using windows::isSeparator;
using windows::rootLength;

namespace {

// Turns the UTF-8 `path` into UTF-16 in process.widePaths[slot]. nullptr with errno
// set when it is no valid UTF-8 (EINVAL) or does not fit (ENAMETOOLONG).
wchar_t* widen(const char* path, int slot)
{
    wchar_t* wide = process.widePaths[slot];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, maxPathUnits) == 0) {
        errno = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EINVAL;
        return nullptr;
    }
    return wide;
}

// The system's text for `error`, in the user's language, in UTF-8 like the
// rest of the line it ends up in; without its line end and final stop.
const char* systemMessage(DWORD error)
{
    wchar_t wideMessage[256];
    char* const message = process.systemMessage;
    constexpr std::size_t messageSize = sizeof process.systemMessage;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  wideMessage, sizeof wideMessage / sizeof wideMessage[0], nullptr);
    while (length > 0 && (wideMessage[length - 1] == L'\r' || wideMessage[length - 1] == L'\n' ||
                          wideMessage[length - 1] == L'.' || wideMessage[length - 1] == L' ')) {
        wideMessage[--length] = L'\0';
    }
    if (length == 0 || WideCharToMultiByte(CP_UTF8, 0, wideMessage, -1, message, messageSize, nullptr, nullptr) == 0) {
        std::snprintf(message, messageSize, "error %lu", static_cast<unsigned long>(error));
    }
    return message;
}

// The errno for a system error of a file operation, as the C runtime's own
// functions would set it.
struct ErrorNumber {
    DWORD error;
    int number;
};
const ErrorNumber errorNumbers[] = {
    {ERROR_FILE_EXISTS, EEXIST},        {ERROR_ALREADY_EXISTS, EEXIST},     {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},     {ERROR_INVALID_NAME, ENOENT},       {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},      {ERROR_SHARING_VIOLATION, EACCES},  {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EACCES},      {ERROR_DISK_FULL, ENOSPC},          {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE}, {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
};

int errorNumber(DWORD error)
{
    for (const ErrorNumber& entry : errorNumbers) {
        if (entry.error == error) {
            return entry.number;
        }
    }
    return EIO;
}

// A system error as the platform's functions return it: the errno of a
// code that has one, so that the catalogue words it; else the code negated.
int reportedError(DWORD error)
{
    for (const ErrorNumber& entry : errorNumbers) {
        if (entry.error == error) {
            return entry.number;
        }
    }
    return -static_cast<int>(error);
}

bool isDirectory(const wchar_t* path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isContinuationByte(char ch)
{
    return (static_cast<unsigned char>(ch) & 0xc0) == 0x80;
}

// UTF-8 bytes of a text converted and written to the console in one go;
// longer texts go in several.

// Writes the UTF-8 `text` to the console `console` as UTF-16, in chunks
// that end on a character boundary, converting through `wide` (consoleChunk
// units). False when the console took not all of it.
bool writeConsoleLine(HANDLE console, const char* text, wchar_t* wide)
{
    const char* rest = text;
    std::size_t length = std::strlen(text);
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
                return false;
            }
            written += static_cast<int>(count);
        }
        rest += take;
        length -= take;
    }
    return true;
}

// The console behind standard output or standard error, or nullptr when it
// goes to a file, a pipe or nowhere.
HANDLE consoleOf(std::FILE* stream)
{
    const DWORD which = stream == stdout ? STD_OUTPUT_HANDLE : stream == stderr ? STD_ERROR_HANDLE : 0;
    if (which == 0) {
        return nullptr;
    }
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        return nullptr;
    }
    return handle;
}

}  // namespace

char** utf8Arguments(int& argc, wchar_t** argv, char** arguments, int most, char* text, int size)
{
    // The last byte is kept for the empty argument.
    char* const empty = text + size - 1;
    *empty = '\0';
    const int count = argc < 0 ? 0 : argc < most ? argc : most;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const int room = size - 1 - used;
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
    arguments[count] = nullptr;
    argc = count;
    return arguments;
}

namespace {

// A stream for reading on the open `handle`, which it then owns; nullptr
// with errno set (and the handle closed) when none can be had.
std::FILE* readingStream(HANDLE handle)
{
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        const int error = errno;
        CloseHandle(handle);
        errno = error;
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "rb");
    if (stream == nullptr) {
        const int error = errno;
        _close(fd);
        errno = error;
    }
    return stream;
}

// A file on standard input is known by its identity before it is read, so
// that no output takes its place.
void noteStandardInputFile(HANDLE in)
{
    BY_HANDLE_FILE_INFORMATION input;
    if (GetFileType(in) == FILE_TYPE_DISK && GetFileInformationByHandle(in, &input)) {
        const std::uint64_t index = (static_cast<std::uint64_t>(input.nFileIndexHigh) << 32) | input.nFileIndexLow;
        process.inputFile = FileState{input.dwVolumeSerialNumber, index, 0, 0, 0, 0, 0};
        process.inputWasFile = true;
    }
}

// A new file in the temporary folder that goes when it is closed (or the
// process ends); INVALID_HANDLE_VALUE with errno set when none can be had.
HANDLE createSpool()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD folderLength = GetTempPathW(MAX_PATH + 1, folder);
    if (folderLength == 0 || folderLength > MAX_PATH || GetTempFileNameW(folder, L"d88", 0, name) == 0) {
        errno = errorNumber(GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE spool =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, TRUNCATE_EXISTING,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (spool == INVALID_HANDLE_VALUE) {
        errno = errorNumber(GetLastError());
        DeleteFileW(name);
    }
    return spool;
}

// Copies `in` to its end into `spool`: 0, or the errno number of what failed.
int copyToEnd(HANDLE in, HANDLE spool)
{
    unsigned char chunk[64 * 1024];
    std::int64_t total = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, chunk, sizeof chunk, &got, nullptr)) {
            const DWORD error = GetLastError();
            // The writing end of a pipe closed: the end of the input.
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
                return 0;
            }
            return errorNumber(error);
        }
        if (got == 0) {
            return 0;
        }
        if (total + got > maxStandardInput) {
            return EFBIG;
        }
        DWORD written = 0;
        while (written < got) {
            DWORD wrote = 0;
            if (!WriteFile(spool, chunk + written, got - written, &wrote, nullptr) || wrote == 0) {
                return errorNumber(GetLastError());
            }
            written += wrote;
        }
        total += got;
    }
}

// Standard input read through to its end into a file in the temporary
// folder that goes when it is closed (or the process ends), which comes
// back open at its start.
std::FILE* readStandardInput()
{
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return nullptr;
    }
    DWORD mode = 0;
    if (GetFileType(in) == FILE_TYPE_CHAR && GetConsoleMode(in, &mode)) {
        return refuse(NodeKind::terminal);
    }
    noteStandardInputFile(in);
    const HANDLE spool = createSpool();
    if (spool == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    int error = copyToEnd(in, spool);
    LARGE_INTEGER start;
    start.QuadPart = 0;
    if (error == 0 && !SetFilePointerEx(spool, start, nullptr, FILE_BEGIN)) {
        error = errorNumber(GetLastError());
    }
    if (error != 0) {
        CloseHandle(spool);
        errno = error;
        return nullptr;
    }
    return readingStream(spool);
}

// 100-nanosecond intervals since 1601 as seconds and nanoseconds since
// 1970, as on POSIX systems.
void splitTime(std::uint64_t ticks, std::int64_t& seconds, std::int64_t& nanoseconds)
{
    constexpr std::int64_t secondsFrom1601To1970 = 11644473600;
    seconds = static_cast<std::int64_t>(ticks / 10000000u) - secondsFrom1601To1970;
    nanoseconds = static_cast<std::int64_t>(ticks % 10000000u) * 100;
}

// The volume serial and file index of what `path` names, followed through
// links; false when it cannot be opened.
bool identityOf(const wchar_t* path, BY_HANDLE_FILE_INFORMATION& info)
{
    const HANDLE handle = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errorNumber(GetLastError());
        return false;
    }
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    if (!known) {
        errno = errorNumber(GetLastError());
    }
    CloseHandle(handle);
    return known;
}

std::uint64_t fileIndex(const BY_HANDLE_FILE_INFORMATION& info)
{
    return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

}  // namespace

namespace {

// A handle on `path` opened for reading, when it is a file; nullptr with
// errno set, and the kind refused noted when it is refused for not being
// one.
HANDLE openFileHandle(const char* path)
{
    const wchar_t* wide = widen(path, 0);
    if (wide == nullptr) {
        return nullptr;
    }
    // Made absolute once, as Windows would on every use.
    wchar_t full[maxPathUnits];
    const DWORD fullLength = GetFullPathNameW(wide, maxPathUnits, full, nullptr);
    const wchar_t* name = fullLength > 0 && fullLength < maxPathUnits ? full : wide;
    const HANDLE handle = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // A directory is refused as "Access is denied".
        const DWORD error = GetLastError();
        errno = isDirectory(name) ? EISDIR : errorNumber(error);
        return nullptr;
    }
    // A device (NUL, CON, COM1, ...) or a pipe is no file.
    NodeKind kind = NodeKind::other;
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
        return handle;
    case FILE_TYPE_CHAR:
        kind = NodeKind::characterDevice;
        break;
    case FILE_TYPE_PIPE:
        kind = NodeKind::fifo;
        break;
    default:
        break;
    }
    CloseHandle(handle);
    refuse(kind);
    return nullptr;
}

}  // namespace

std::FILE* spoolStandardInput()
{
    return readStandardInput();
}

std::FILE* openForReading(const char* path)
{
    process.lastRefused = NodeKind::regular;
    process.inputWasFile = false;
    const HANDLE handle = openFileHandle(path);
    return handle != nullptr ? readingStream(handle) : nullptr;
}

ReadHandle openImageFile(const char* path, FileState& state, bool& stateKnown)
{
    process.lastRefused = NodeKind::regular;
    process.inputWasFile = false;
    stateKnown = false;
    const HANDLE handle = openFileHandle(path);
    const ReadHandle opened = handle != nullptr ? reinterpret_cast<ReadHandle>(handle) : noReadHandle;
    stateKnown = opened != noReadHandle && fileState(opened, state);
    return opened;
}

ReadHandle readHandleOf(std::FILE* file)
{
    const intptr_t osHandle = _get_osfhandle(_fileno(file));
    HANDLE copy = nullptr;
    if (osHandle == -1 || !DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(osHandle),
                                           GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        errno = EBADF;
        return noReadHandle;
    }
    return reinterpret_cast<ReadHandle>(copy);
}

ReadHandle readHandleIn(std::FILE* file)
{
    const intptr_t osHandle = _get_osfhandle(_fileno(file));
    return osHandle != -1 ? static_cast<ReadHandle>(osHandle) : noReadHandle;
}

std::FILE* streamOfReadHandle(ReadHandle handle)
{
    return readingStream(reinterpret_cast<HANDLE>(handle));
}

int readFileAt(ReadHandle handle, std::int64_t position, unsigned char* bytes, int count, int& error)
{
    error = 0;
    int got = 0;
    while (got < count) {
        const std::uint64_t at = static_cast<std::uint64_t>(position + got);
        OVERLAPPED where = {};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD now = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(handle), bytes + got, static_cast<DWORD>(count - got), &now, &where)) {
            const DWORD why = GetLastError();
            if (why != ERROR_HANDLE_EOF) {
                error = errorNumber(why);
            }
            break;
        }
        if (now == 0) {
            break;
        }
        got += static_cast<int>(now);
    }
    return got;
}

void closeReadHandle(ReadHandle handle)
{
    if (handle != noReadHandle) {
        CloseHandle(reinterpret_cast<HANDLE>(handle));
    }
}

bool fileState(std::FILE* file, FileState& state)
{
    const intptr_t osHandle = _get_osfhandle(_fileno(file));
    if (osHandle == -1) {
        errno = EBADF;
        return false;
    }
    return fileState(static_cast<ReadHandle>(osHandle), state);
}

bool fileState(ReadHandle file, FileState& state)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(file);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        errno = errorNumber(GetLastError());
        return false;
    }
    state.device = info.dwVolumeSerialNumber;
    state.identity = fileIndex(info);
    state.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                           info.nFileSizeLow);
    splitTime((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                  info.ftLastWriteTime.dwLowDateTime,
              state.modifiedSeconds, state.modifiedNanoseconds);
    // The change time, which the system sets on every change and no user
    // can set back; 0 where the file system keeps none.
    FILE_BASIC_INFO basic;
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        splitTime(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart), state.changedSeconds,
                  state.changedNanoseconds);
    } else {
        state.changedSeconds = 0;
        state.changedNanoseconds = 0;
    }
    return true;
}

bool isSameFile(const char* path, const FileState& state)
{
    const wchar_t* wide = widen(path, 0);
    BY_HANDLE_FILE_INFORMATION info;
    return wide != nullptr && identityOf(wide, info) && info.dwVolumeSerialNumber == state.device &&
           fileIndex(info) == state.identity;
}

bool candidatesForFile(const char*, const FileState&, NameCandidate*, int, int& count)
{
    count = 0;
    return false;
}

NodeKind kindOfName(const char* path)
{
    const wchar_t* wide = widen(path, 0);
    if (wide == nullptr) {
        return NodeKind::other;
    }
    const DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NodeKind::missing : NodeKind::other;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link: what it leads to, if anything.
        BY_HANDLE_FILE_INFORMATION info;
        if (!identityOf(wide, info)) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NodeKind::danglingLink
                                                                                   : NodeKind::other;
        }
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NodeKind::directory : NodeKind::regular;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NodeKind::directory : NodeKind::regular;
}

PathProblem pathProblem(const char* path, const char*& part, int& partLength)
{
    return windows::pathProblem(path, part, partLength);
}

bool absolutePath(const char* path, char* out, int size)
{
    wchar_t full[maxPathUnits];
    const wchar_t* wide = widen(path, 0);
    if (wide == nullptr) {
        return false;
    }
    const DWORD length = GetFullPathNameW(wide, maxPathUnits, full, nullptr);
    if (length == 0 || length >= maxPathUnits) {
        errno = length == 0 ? errorNumber(GetLastError()) : ENAMETOOLONG;
        return false;
    }
    if (WideCharToMultiByte(CP_UTF8, 0, full, -1, out, size, nullptr, nullptr) == 0) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

namespace {

// Removes the made folders, deepest first, that are empty; the path is cut
// at each in turn and not kept.
void letFolderGo()
{
    const HANDLE folder = process.heldFolder;
    process.heldFolder = INVALID_HANDLE_VALUE;
    if (folder != INVALID_HANDLE_VALUE) {
        CloseHandle(folder);
    }
}

// The folder held goes first: a folder open without sharing deletion
// cannot be removed, even by the run that holds it.
void removeMade()
{
    if (process.madeCount.load() > 0) {
        letFolderGo();
    }
    for (int i = process.madeCount.load() - 1; i >= 0; --i) {
        process.madePath[process.madeLengths[i]] = L'\0';
        RemoveDirectoryW(process.madePath);
    }
}

}  // namespace

const char* systemErrorText(int error)
{
    return error < 0 ? systemMessage(static_cast<DWORD>(-error)) : std::strerror(error > 0 ? error : EIO);
}

int makeDirectories(const char* path)
{
    if (path[0] == '\0') {
        return ENOENT;
    }
    wchar_t* wide = widen(path, 0);
    if (wide == nullptr) {
        return errno;
    }
    // Those of an earlier call stay, and are no longer noted.
    holdInterrupts();
    process.madeCount.store(0);
    std::wcscpy(process.madePath, wide);
    releaseInterrupts();
    // Each parent in turn, then the directory itself; one that exists
    // already is fine, whatever made it.
    const int root = rootLength(wide);
    const int length = static_cast<int>(std::wcslen(wide));
    for (int i = root; i <= length; ++i) {
        if (i < length && !isSeparator(wide[i])) {
            continue;
        }
        // Nothing since the root or the last separator.
        if (i == root || isSeparator(wide[i - 1])) {
            continue;
        }
        const wchar_t kept = wide[i];
        wide[i] = L'\0';
        // An interrupt waits while a folder comes into being, so that one
        // made is always noted and one that was there never is.
        holdInterrupts();
        const bool made = CreateDirectoryW(wide, nullptr) != 0;
        const DWORD error = made ? 0 : GetLastError();
        if (made) {
            noteMadeDirectory(i);
        }
        releaseInterrupts();
        if (!made && !isDirectory(wide)) {
            wide[i] = kept;
            return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? ENOTDIR
                                                                               : reportedError(error);
        }
        wide[i] = kept;
    }
    if (!isDirectory(wide)) {
        const DWORD attributes = GetFileAttributesW(wide);
        return attributes != INVALID_FILE_ATTRIBUTES ? ENOTDIR : reportedError(GetLastError());
    }
    return 0;
}

void removeMadeDirectories()
{
    holdInterrupts();
    removeMade();
    process.madeCount.store(0);
    releaseInterrupts();
}

bool isDirectory(const char* path)
{
    const wchar_t* wide = widen(path, 0);
    return wide != nullptr && isDirectory(wide);
}

// A file that is still open can be removed only when it was opened to
// share deletion; an interrupt removes the temporary file being written.
int createExclusive(const char* path)
{
    const wchar_t* wide = widen(path, 0);
    if (wide == nullptr) {
        return -1;
    }
    const HANDLE handle = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errorNumber(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        const int error = errno;
        CloseHandle(handle);
        DeleteFileW(wide);
        errno = error;
    }
    return fd;
}

bool writeOutput(int output, const unsigned char* bytes, std::size_t count)
{
    while (count > 0) {
        const unsigned chunk = count > (1U << 30) ? (1U << 30) : static_cast<unsigned>(count);
        const int wrote = _write(output, bytes, chunk);
        if (wrote <= 0) {
            if (wrote == 0) {
                errno = EIO;
            }
            return false;
        }
        bytes += wrote;
        count -= static_cast<std::size_t>(wrote);
    }
    return true;
}

bool syncOutput(int output)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(output));
    if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) {
        errno = errorNumber(GetLastError());
        return false;
    }
    return true;
}

bool closeOutput(int output)
{
    return _close(output) == 0;
}

// Windows' rename refuses an existing target; MoveFileEx replaces it.
int replaceFile(const char* from, const char* to)
{
    const wchar_t* wideFrom = widen(from, 0);
    const wchar_t* wideTo = wideFrom == nullptr ? nullptr : widen(to, 1);
    if (wideTo == nullptr) {
        return errno;
    }
    if (MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    return reportedError(GetLastError());
}

// Without MOVEFILE_REPLACE_EXISTING, MoveFileEx refuses a name that is
// taken, in one step.
int renameNoReplace(const char* from, const char* to, bool& existed, int& fromLeftError)
{
    existed = false;
    fromLeftError = 0;
    const wchar_t* wideFrom = widen(from, 0);
    const wchar_t* wideTo = wideFrom == nullptr ? nullptr : widen(to, 1);
    if (wideTo == nullptr) {
        return errno;
    }
    if (MoveFileExW(wideFrom, wideTo, MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        existed = true;
        return 0;
    }
    return reportedError(error);
}

bool removeFile(const char* path)
{
    const wchar_t* wide = widen(path, 0);
    return wide != nullptr && _wremove(wide) == 0;
}

int removeMatching(const char* directory, bool (*matches)(const char* name))
{
    wchar_t pattern[maxPathUnits];
    wchar_t file[maxPathUnits];
    const wchar_t* wide = widen(directory, 0);
    const std::size_t length = wide != nullptr ? std::wcslen(wide) : 0;
    if (wide == nullptr || length + 3 > static_cast<std::size_t>(maxPathUnits)) {
        return 0;
    }
    std::wmemcpy(pattern, wide, length);
    const std::size_t base = length > 0 && !isSeparator(wide[length - 1]) ? length + 1 : length;
    pattern[length] = L'\\';
    pattern[base] = L'*';
    pattern[base + 1] = L'\0';
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    int removed = 0;
    do {
        char name[MAX_PATH * 3 + 1];
        const std::size_t nameLength = std::wcslen(found.cFileName);
        const bool named =
            WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, sizeof name, nullptr, nullptr) != 0;
        if (!named || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !matches(name) ||
            base + nameLength + 1 > static_cast<std::size_t>(maxPathUnits)) {
            continue;
        }
        std::wmemcpy(file, pattern, base);
        std::wmemcpy(file + base, found.cFileName, nameLength + 1);
        if (DeleteFileW(file)) {
            ++removed;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}

// A console shows any character written to it as UTF-16; a file or pipe
// gets the UTF-8 bytes as they are.
void bufferStandardOutput()
{
}

void writeErrorLine(const char* line)
{
    wchar_t wide[consoleChunk];
    const HANDLE console = consoleOf(stderr);
    if (console == nullptr) {
        std::fputs(line, stderr);
        return;
    }
    // Whatever went out through the stream before comes first.
    std::fflush(stderr);
    writeConsoleLine(console, line, wide);
}

// A Windows console takes characters, whatever its code page; a file or
// pipe gets UTF-8 throughout, as the names in its lines are.
TextEncoding textEncoding()
{
    return TextEncoding::utf8;
}

bool isConsole(std::FILE* stream)
{
    return consoleOf(stream) != nullptr;
}

bool writeConsoleText(std::FILE* stream, const char* utf8)
{
    wchar_t wide[consoleChunk];
    const HANDLE console = consoleOf(stream);
    if (console == nullptr) {
        return false;
    }
    std::fflush(stream);
    return writeConsoleLine(console, utf8, wide);
}

// --- One writer per directory ------------------------------------------

namespace {


// The folder open, shared for reading and writing but not for deletion:
// while the run writes, it cannot be renamed or removed.
void holdFolder(const wchar_t* path)
{
    process.heldFolder = CreateFileW(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    process.heldError = process.heldFolder == INVALID_HANDLE_VALUE ? errorNumber(GetLastError()) : 0;
}

// "Global\d88cut-SERIAL-INDEX" in hexadecimal, into `name` (48 units).
void lockName(const BY_HANDLE_FILE_INFORMATION& info, wchar_t* name)
{
    static const wchar_t prefix[] = L"Global\\d88cut-";
    static const wchar_t digits[] = L"0123456789abcdef";
    int at = 0;
    for (const wchar_t* ch = prefix; *ch != L'\0'; ++ch) {
        name[at++] = *ch;
    }
    for (int shift = 28; shift >= 0; shift -= 4) {
        name[at++] = digits[(info.dwVolumeSerialNumber >> shift) & 0xf];
    }
    name[at++] = L'-';
    const std::uint64_t index = fileIndex(info);
    for (int shift = 60; shift >= 0; shift -= 4) {
        name[at++] = digits[(index >> shift) & 0xf];
    }
    name[at] = L'\0';
}

}  // namespace

LockResult lockDirectory(const char* path, bool wait)
{
    unlockDirectory();
    const wchar_t* wide = widen(path, 0);
    BY_HANDLE_FILE_INFORMATION info;
    if (wide == nullptr || !identityOf(wide, info)) {
        return LockResult::failed;
    }
    wchar_t name[48];
    lockName(info, name);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) {
        errno = errorNumber(GetLastError());
        holdFolder(wide);
        return LockResult::failed;
    }
    const DWORD waited = WaitForSingleObject(mutex, wait ? INFINITE : 0);
    if (waited == WAIT_TIMEOUT) {
        CloseHandle(mutex);
        return LockResult::busy;
    }
    // An abandoned mutex was held by a run that ended without letting it
    // go: it is this run's now.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        errno = errorNumber(GetLastError());
        CloseHandle(mutex);
        holdFolder(wide);
        return LockResult::failed;
    }
    // The run that held it may have taken the folder away, made for
    // nothing.
    BY_HANDLE_FILE_INFORMATION now;
    if (!identityOf(wide, now) || now.dwVolumeSerialNumber != info.dwVolumeSerialNumber ||
        fileIndex(now) != fileIndex(info)) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return LockResult::gone;
    }
    process.lockMutex = mutex;
    holdFolder(wide);
    return LockResult::taken;
}

// The names stay paths on Windows: the folder held cannot move.
bool holdsDirectory()
{
    return false;
}

int holdError()
{
    return process.heldError;
}

// A folder's entries go to the disk with the files' own.
bool syncDirectory()
{
    return true;
}

void unlockDirectory()
{
    if (process.lockMutex != nullptr) {
        ReleaseMutex(process.lockMutex);
        CloseHandle(process.lockMutex);
        process.lockMutex = nullptr;
    }
    letFolderGo();
    process.heldError = 0;
}

// --- An interrupted run --------------------------------------------------
//
// The console runs its handler on a thread of its own, while the tool goes
// on. What the handler uses is kept twice: the tool fills the copy not in
// use and then switches to it. One word says who may act: the tool while it
// holds interrupts (creating or renaming a file, switching a copy), or the
// handler once it has taken it to end the process; the handler waits for a
// hold to end, and the tool, finding the handler at work, waits for the end.

namespace {

enum : int { nobody = 0, theTool = 1, theHandler = 2 };


[[noreturn]] void waitForTheEnd()
{
    for (;;) {
        Sleep(INFINITE);
    }
}

void writeInterruptLine()
{
    const int line = process.interruptLineSlot.load();
    if (line < 0 || process.interruptLineLengths[line] == 0) {
        return;
    }
    const char* text = process.interruptLines[line];
    const HANDLE console = consoleOf(stderr);
    if (console != nullptr) {
        writeConsoleLine(console, text, process.handlerWide);
        return;
    }
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD left = static_cast<DWORD>(process.interruptLineLengths[line]);
    while (left > 0) {
        DWORD wrote = 0;
        if (!WriteFile(error, text, left, &wrote, nullptr) || wrote == 0) {
            break;
        }
        text += wrote;
        left -= wrote;
    }
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    for (;;) {
        int expected = nobody;
        if (process.actor.compare_exchange_strong(expected, theHandler)) {
            break;
        }
        if (expected == theHandler) {
            // A second event while the first ends the process.
            waitForTheEnd();
        }
        Sleep(1);
    }
    const int path = process.temporarySlot.load();
    if (path >= 0) {
        DeleteFileW(process.temporaryPaths[path]);
    }
    removeMade();
    writeInterruptLine();
    // At once, as a signal ends a process: no exit handlers, no flushing of
    // streams the tool may be in the middle of.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    waitForTheEnd();
}

// A fault (an abort, a bad access, a bad instruction, a division by zero)
// removes the temporary file alone and ends the process by the signal's
// default action.
void onFault(int signalNumber)
{
    const int path = process.temporarySlot.load();
    if (path >= 0) {
        DeleteFileW(process.temporaryPaths[path]);
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// The process ends by the handler's hand when it is at work.
void holdAtExit()
{
    holdInterrupts();
}

}  // namespace

void installInterruptHandling()
{
    if (process.handlingInstalled) {
        return;
    }
    process.handlingInstalled = true;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    // Only a signal in its default setting: a program running the tool
    // inside itself keeps its own.
    static const int faultSignals[] = {SIGABRT, SIGSEGV, SIGILL, SIGFPE};
    for (const int signalNumber : faultSignals) {
        const auto old = std::signal(signalNumber, onFault);
        if (old != SIG_DFL && old != SIG_ERR) {
            std::signal(signalNumber, old);
        }
    }
    std::atexit(holdAtExit);
}

void setTemporaryFile(const char* path)
{
    holdInterrupts();
    if (path == nullptr) {
        process.temporarySlot.store(-1);
    } else {
        const int slot = process.temporarySlot.load() == 0 ? 1 : 0;
        // Not UTF-8, or longer than any path the tool can create: nothing to
        // remove.
        const bool fits = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, process.temporaryPaths[slot],
                                              maxPathUnits) != 0;
        process.temporarySlot.store(fits ? slot : -1);
    }
    releaseInterrupts();
}

void holdInterrupts()
{
    if (process.holdDepth++ > 0) {
        return;
    }
    int expected = nobody;
    if (!process.actor.compare_exchange_strong(expected, theTool)) {
        // The handler is ending the process.
        waitForTheEnd();
    }
}

void releaseInterrupts()
{
    if (process.holdDepth == 0 || --process.holdDepth > 0) {
        return;
    }
    process.actor.store(nobody);
}

}  // namespace platform

#endif
