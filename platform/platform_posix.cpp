// The POSIX side of the platform layer: Linux and other Unix systems, and
// the browser build, whose files live in the page's memory.
#ifndef _WIN32

#include "platform.h"
#include "process_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

namespace platform {

namespace {

int heldOrCurrent()
{
    const int fd = process.heldDescriptor;
    return fd >= 0 ? fd : AT_FDCWD;
}

// One entry of a directory, as a pass over it meets it.
struct DirectoryEntry {
    const char* name;
    std::uint64_t inode;
    unsigned char type;  // DT_REG, DT_LNK, DT_UNKNOWN, ...
};

// Calls `take` with each entry of the directory open on `fd`, from where
// its descriptor stands, until `take` returns false; then closes `fd`
// when `owned`. False with errno set when the directory cannot be read
// through. On Linux the entries are read into a buffer on the stack, with
// none of the C library's set-up of a directory stream and its heap.
template <typename Take>
bool readEntries(int fd, bool owned, Take take)
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    alignas(8) unsigned char buffer[32 * 1024];
    bool readAll = true;
    for (bool more = true; more;) {
        const ssize_t got = getdents64(fd, buffer, sizeof buffer);
        readAll = got >= 0;
        more = got > 0;
        for (ssize_t at = 0; more && at < got;) {
            const struct dirent64* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            more = take(DirectoryEntry{entry->d_name, static_cast<std::uint64_t>(entry->d_ino), entry->d_type});
        }
    }
    const int error = errno;
    if (owned) {
        close(fd);
    }
    errno = error;
    return readAll;
#else
    DIR* entries = fdopendir(owned ? fd : dup(fd));
    if (entries == nullptr) {
        const int error = errno;
        if (owned) {
            close(fd);
        }
        errno = error;
        return false;
    }
    errno = 0;
    for (const dirent* entry = readdir(entries); entry != nullptr; entry = readdir(entries)) {
        if (!take(DirectoryEntry{entry->d_name, static_cast<std::uint64_t>(entry->d_ino), entry->d_type})) {
            errno = 0;
            break;
        }
    }
    const int error = errno;
    closedir(entries);
    errno = error;
    return error == 0;
#endif
}

NodeKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode)) {
        return NodeKind::regular;
    }
    if (S_ISDIR(mode)) {
        return NodeKind::directory;
    }
    if (S_ISFIFO(mode)) {
        return NodeKind::fifo;
    }
    if (S_ISSOCK(mode)) {
        return NodeKind::socket;
    }
    if (S_ISCHR(mode)) {
        return NodeKind::characterDevice;
    }
    if (S_ISBLK(mode)) {
        return NodeKind::blockDevice;
    }
    return NodeKind::other;
}

// Writes all `count` bytes to `fd`; false with errno set when it cannot.
bool writeAll(int fd, const unsigned char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t wrote = write(fd, bytes, count);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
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

// Standard input read through to its end into an unnamed temporary file,
// which comes back open at its start. The copy goes through the file's
// descriptor, not the stream, which has buffered nothing.
std::FILE* readStandardInput()
{
    if (isatty(STDIN_FILENO)) {
        return refuse(NodeKind::terminal);
    }
    // A file on standard input is known by its identity before it is read,
    // so that no output takes its place.
    struct stat input;
    if (fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode)) {
        process.inputFile = FileState{static_cast<std::uint64_t>(input.st_dev),
                                      static_cast<std::uint64_t>(input.st_ino), 0, 0, 0, 0, 0};
        process.inputWasFile = true;
    }
    std::FILE* spool = std::tmpfile();
    if (spool == nullptr) {
        return nullptr;
    }
    const int to = fileno(spool);
    unsigned char chunk[64 * 1024];
    std::int64_t total = 0;
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Standard input was left without blocking: wait for more.
                struct pollfd wanted = {STDIN_FILENO, POLLIN, 0};
                poll(&wanted, 1, -1);
                continue;
            }
            const int error = errno;
            std::fclose(spool);
            errno = error;
            return nullptr;
        }
        if (total + got > maxStandardInput) {
            std::fclose(spool);
            errno = EFBIG;
            return nullptr;
        }
        if (!writeAll(to, chunk, static_cast<std::size_t>(got))) {
            const int error = errno;
            std::fclose(spool);
            errno = error;
            return nullptr;
        }
        total += got;
    }
    if (lseek(to, 0, SEEK_SET) != 0) {
        const int error = errno;
        std::fclose(spool);
        errno = error;
        return nullptr;
    }
    return spool;
}

}  // namespace

namespace {

// The descriptor of `path` opened for reading, when it is a file (or a block
// device); -1 with errno set, and the kind refused noted when it is refused
// for not being one. `info` is its state as it was opened.
int openFileDescriptor(const char* path, struct stat& info)
{
    // Without blocking: a FIFO with no writer would hold open() forever.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is.
        if ((error == ENXIO || error == EOPNOTSUPP) && stat(path, &info) == 0 && S_ISSOCK(info.st_mode)) {
            refuse(NodeKind::socket);
            return -1;
        }
        errno = error;
        return -1;
    }
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    const NodeKind kind = kindOfMode(info.st_mode);
    if (kind == NodeKind::directory) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    if (kind == NodeKind::fifo || kind == NodeKind::socket || kind == NodeKind::characterDevice) {
        close(fd);
        refuse(kind);
        return -1;
    }
    // A file (or a block device) from here on: reads wait as reads of a
    // file do. Of the status flags only O_NONBLOCK was set, so setting none
    // clears it without asking for them first.
    fcntl(fd, F_SETFL, 0);
    return fd;
}

void stateOf(const struct stat& info, FileState& state)
{
    state.device = static_cast<std::uint64_t>(info.st_dev);
    state.identity = static_cast<std::uint64_t>(info.st_ino);
    state.size = static_cast<std::int64_t>(info.st_size);
#if defined(__APPLE__)
    state.modifiedSeconds = static_cast<std::int64_t>(info.st_mtimespec.tv_sec);
    state.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtimespec.tv_nsec);
    state.changedSeconds = static_cast<std::int64_t>(info.st_ctimespec.tv_sec);
    state.changedNanoseconds = static_cast<std::int64_t>(info.st_ctimespec.tv_nsec);
#else
    state.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    state.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    state.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    state.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
#endif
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
    struct stat info;
    const int fd = openFileDescriptor(path, info);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

ReadHandle openImageFile(const char* path, FileState& state, bool& stateKnown)
{
    process.lastRefused = NodeKind::regular;
    process.inputWasFile = false;
    stateKnown = false;
    struct stat info;
    const int fd = openFileDescriptor(path, info);
    if (fd < 0) {
        return noReadHandle;
    }
    stateOf(info, state);
    stateKnown = true;
    return fd;
}

ReadHandle readHandleOf(std::FILE* file)
{
    const int fd = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    return fd >= 0 ? fd : noReadHandle;
}

ReadHandle readHandleIn(std::FILE* file)
{
    const int fd = fileno(file);
    return fd >= 0 ? fd : noReadHandle;
}

std::FILE* streamOfReadHandle(ReadHandle handle)
{
    std::FILE* stream = fdopen(static_cast<int>(handle), "rb");
    if (stream == nullptr) {
        const int error = errno;
        close(static_cast<int>(handle));
        errno = error;
    }
    return stream;
}

int readFileAt(ReadHandle handle, std::int64_t position, unsigned char* bytes, int count, int& error)
{
    error = 0;
    int got = 0;
    while (got < count) {
        const ssize_t now = pread(static_cast<int>(handle), bytes + got, static_cast<std::size_t>(count - got),
                                  static_cast<off_t>(position + got));
        if (now < 0 && errno == EINTR) {
            continue;
        }
        if (now < 0) {
            error = errno != 0 ? errno : EIO;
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
        close(static_cast<int>(handle));
    }
}

bool fileState(ReadHandle handle, FileState& state)
{
    struct stat info;
    if (fstat(static_cast<int>(handle), &info) != 0) {
        return false;
    }
    stateOf(info, state);
    return true;
}

bool fileState(std::FILE* file, FileState& state)
{
    return fileState(static_cast<ReadHandle>(fileno(file)), state);
}

bool isSameFile(const char* path, const FileState& state)
{
    struct stat info;
    return fstatat(heldOrCurrent(), path, &info, 0) == 0 && static_cast<std::uint64_t>(info.st_dev) == state.device &&
           static_cast<std::uint64_t>(info.st_ino) == state.identity;
}

namespace {

// Whether an entry may be the file of `state` under another name: one of
// the very file (`same`), or a link or an entry of no told kind, which
// only isSameFile can settle.
bool addCandidate(const char* name, bool same, bool unsure, NameCandidate* candidates, int room, int& count,
                  bool& complete)
{
    const std::size_t length = std::strlen(name);
    if (length > static_cast<std::size_t>(maxCandidateName) || (!same && !unsure)) {
        return true;
    }
    if (count == room) {
        complete = false;
        return false;
    }
    std::memcpy(candidates[count].name, name, length + 1);
    candidates[count].same = same;
    ++count;
    return true;
}

bool isUnsure(unsigned char type)
{
    return type == DT_LNK || type == DT_UNKNOWN;
}

}  // namespace

bool candidatesForFile(const char* directory, const FileState& state, NameCandidate* candidates, int room,
                       int& count)
{
    count = 0;
    bool complete = true;
    // The held directory was read through once already, as its leftovers
    // were removed, and nothing of the tool's has been named in it since
    // but its temporary files, which are longer than any candidate.
    if (process.heldDescriptor >= 0 && process.listedValid && std::strcmp(directory, ".") == 0) {
        const bool sameDevice = process.heldDevice == state.device;
        for (int i = 0; i < process.listedCount && complete; ++i) {
            const ProcessState::ListedName& listed = process.listed[i];
            addCandidate(listed.name, sameDevice && listed.inode == state.identity, listed.unsure, candidates, room,
                         count, complete);
        }
        return complete;
    }
    const int fd = openat(heldOrCurrent(), directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // An entry of the directory is on the directory's own device (a mount
    // point is a directory, never the file).
    struct stat info;
    const bool sameDevice = fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == state.device;
    const bool readAll = readEntries(fd, true, [&](const DirectoryEntry& entry) {
        return addCandidate(entry.name, sameDevice && entry.inode == state.identity, isUnsure(entry.type), candidates,
                            room, count, complete);
    });
    return complete && readAll;
}

NodeKind kindOfName(const char* path)
{
    struct stat info;
    if (fstatat(heldOrCurrent(), path, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? NodeKind::missing : NodeKind::other;
    }
    if (S_ISLNK(info.st_mode) && fstatat(heldOrCurrent(), path, &info, 0) != 0) {
        return errno == ENOENT ? NodeKind::danglingLink : NodeKind::other;
    }
    return kindOfMode(info.st_mode);
}

PathProblem pathProblem(const char*, const char*& part, int& partLength)
{
    part = nullptr;
    partLength = 0;
    return PathProblem::none;
}

bool absolutePath(const char* path, char* out, int size)
{
    const std::size_t length = std::strlen(path);
    if (size <= 0 || length >= static_cast<std::size_t>(size)) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(out, path, length + 1);
    return true;
}

namespace {

// Removes the made directories, deepest first, that are empty. Async-signal
// safe; the path is cut at each in turn and not kept.
void removeMade()
{
    for (int i = process.madeCount - 1; i >= 0; --i) {
        process.madePath[process.madeLengths[i]] = '\0';
        rmdir(process.madePath);
    }
}

}  // namespace

bool isDirectory(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

const char* systemErrorText(int error)
{
    return std::strerror(error > 0 ? error : EIO);
}

int makeDirectories(const char* path)
{
    char partial[maxPathUnits];
    const std::size_t length = std::strlen(path);
    if (length == 0) {
        return ENOENT;
    }
    if (length >= sizeof partial) {
        return ENAMETOOLONG;
    }
    std::memcpy(partial, path, length + 1);
    // Those of an earlier call stay, and are no longer noted.
    holdInterrupts();
    process.madeCount = 0;
    std::memcpy(process.madePath, path, length + 1);
    releaseInterrupts();
    // Each parent in turn, then the directory itself; one that exists
    // already is fine, whatever made it.
    for (std::size_t i = 1; i <= length; ++i) {
        if (partial[i] != '/' && partial[i] != '\0') {
            continue;
        }
        if (partial[i - 1] == '/') {
            continue;
        }
        const char kept = partial[i];
        partial[i] = '\0';
        // An interrupt waits while a directory comes into being, so that
        // one it made is always noted and one it did not make never is.
        holdInterrupts();
        const bool made = mkdir(partial, 0777) == 0;
        const int error = errno;
        if (made) {
            noteMadeDirectory(static_cast<int>(i));
        }
        releaseInterrupts();
        if (!made && error != EEXIST) {
            partial[i] = kept;
            return error;
        }
        partial[i] = kept;
    }
    if (!isDirectory(path)) {
        return errno == 0 || errno == EEXIST ? ENOTDIR : errno;
    }
    return 0;
}

void removeMadeDirectories()
{
    holdInterrupts();
    removeMade();
    process.madeCount = 0;
    releaseInterrupts();
}

int createExclusive(const char* path)
{
    return openat(heldOrCurrent(), path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
}

bool writeOutput(int output, const unsigned char* bytes, std::size_t count)
{
    return writeAll(output, bytes, count);
}

bool syncOutput(int output)
{
    return fsync(output) == 0;
}

// A close interrupted by a signal has closed the file all the same.
bool closeOutput(int output)
{
    return close(output) == 0 || errno == EINTR;
}

// rename replaces an existing target in one step.
int replaceFile(const char* from, const char* to)
{
    if (renameat(heldOrCurrent(), from, heldOrCurrent(), to) == 0) {
        return 0;
    }
    return errno;
}

int renameNoReplace(const char* from, const char* to, bool& existed, int& fromLeftError)
{
    existed = false;
    fromLeftError = 0;
#if defined(__EMSCRIPTEN__)
    // The page's files live in its own memory and nothing else writes
    // them: a look and a rename cannot race.
    struct stat info;
    if (fstatat(heldOrCurrent(), to, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        existed = true;
        return 0;
    }
    return replaceFile(from, to);
#else
    // A hard link never replaces a file; the temporary name goes after.
    const int at = heldOrCurrent();
    if (linkat(at, from, at, to, 0) == 0) {
        if (unlinkat(at, from, 0) != 0) {
            fromLeftError = errno != 0 ? errno : EIO;
        }
        return 0;
    }
    if (errno == EEXIST) {
        existed = true;
        return 0;
    }
    const int linkError = errno;
#if defined(__linux__) && defined(SYS_renameat2)
    // File systems without hard links (FAT, some network ones) may still
    // rename without replacing.
    constexpr unsigned renameNoReplaceFlag = 1;  // RENAME_NOREPLACE
    if (syscall(SYS_renameat2, at, from, at, to, renameNoReplaceFlag) == 0) {
        return 0;
    }
    if (errno == EEXIST) {
        existed = true;
        return 0;
    }
#endif
    return linkError;
#endif
}

bool removeFile(const char* path)
{
    return unlinkat(heldOrCurrent(), path, 0) == 0;
}

namespace {

// Keeps `entry` of the held directory for candidatesForFile when it may be
// a file under another name; false when there is no more room.
bool keepListed(const DirectoryEntry& entry)
{
    const std::size_t length = std::strlen(entry.name);
    const bool mayBeFile = entry.type == DT_REG || isUnsure(entry.type);
    if (length > static_cast<std::size_t>(maxCandidateName) || !mayBeFile) {
        return true;
    }
    if (process.listedCount == ProcessState::maxListed) {
        return false;
    }
    ProcessState::ListedName& listed = process.listed[process.listedCount++];
    std::memcpy(listed.name, entry.name, length + 1);
    listed.unsure = isUnsure(entry.type);
    listed.inode = entry.inode;
    return true;
}

}  // namespace

int removeMatching(const char* directory, bool (*matches)(const char* name))
{
    // The directory held, read through its own descriptor when nothing
    // has read it yet; else (the page, which holds none) the one named.
    const bool held = process.heldDescriptor >= 0;
    const bool direct = held && process.heldUnread;
    const int fd = direct ? static_cast<int>(process.heldDescriptor)
                          : openat(heldOrCurrent(), held ? "." : directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    process.heldUnread = false;
    process.listedCount = 0;
    bool listedAll = held;
    int removed = 0;
    const bool readAll = readEntries(fd, !direct, [&](const DirectoryEntry& entry) {
        if (matches(entry.name)) {
            removed += unlinkat(fd, entry.name, 0) == 0 ? 1 : 0;
        } else if (listedAll) {
            listedAll = keepListed(entry);
        }
        return true;
    });
    process.listedValid = listedAll && readAll;
    return removed;
}

void bufferStandardOutput()
{
#if !defined(__EMSCRIPTEN__)
    if (process.outputBuffered) {
        return;
    }
    process.outputBuffered = true;
    const int mode = isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF;
    std::setvbuf(stdout, process.outputBuffer, mode, sizeof process.outputBuffer);
#endif
}

void writeErrorLine(const char* line)
{
    std::fputs(line, stderr);
}

#if !defined(__EMSCRIPTEN__)
namespace {

// The encoding a codeset name stands for, in any of its spellings
// ("UTF-8", "utf8", "EUC-JP", "eucJP", "ujis"), up to a modifier ("@...").
TextEncoding encodingOfCodeset(const char* codeset)
{
    char name[16];
    int length = 0;
    for (; *codeset != '\0' && *codeset != '@' && length < static_cast<int>(sizeof name) - 1; ++codeset) {
        const char ch = *codeset;
        if (ch != '-' && ch != '_') {
            name[length++] = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        }
    }
    name[length] = '\0';
    if (std::strcmp(name, "utf8") == 0) {
        return TextEncoding::utf8;
    }
    if (std::strncmp(name, "eucjp", 5) == 0 || std::strcmp(name, "ujis") == 0) {
        return TextEncoding::eucJp;
    }
    return TextEncoding::shiftJis;
}

// The codeset the locale's name gives ("language_TERRITORY.codeset"), from
// the variable that decides the character set; `named` tells whether the
// name gives one at all.
TextEncoding encodingOfEnvironment(bool& named)
{
    static const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    named = false;
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            const char* dot = std::strchr(value, '.');
            named = dot != nullptr;
            return named ? encodingOfCodeset(dot + 1) : TextEncoding::shiftJis;
        }
    }
    return TextEncoding::shiftJis;
}

}  // namespace
#endif

TextEncoding textEncoding()
{
#if defined(__EMSCRIPTEN__)
    return TextEncoding::utf8;
#else
    TextEncoding& encoding = process.encoding;
    if (!process.encodingKnown) {
        // The user's character set, read once. A locale whose name says
        // UTF-8 or EUC-JP is taken at its word, without reading its files;
        // any other is set, to ask it, and the tool goes on in the C
        // locale, so that nothing else it prints changes with it.
        bool named = false;
        const TextEncoding byName = encodingOfEnvironment(named);
        if (named && byName != TextEncoding::shiftJis) {
            encoding = byName;
        } else if (std::setlocale(LC_CTYPE, "") != nullptr) {
            const char* set = nl_langinfo(CODESET);
            encoding = set != nullptr ? encodingOfCodeset(set) : TextEncoding::shiftJis;
            std::setlocale(LC_CTYPE, "C");
        } else {
            encoding = byName;
        }
        process.encodingKnown = true;
    }
    return encoding;
#endif
}

bool isConsole(std::FILE*)
{
    return false;
}

bool writeConsoleText(std::FILE*, const char*)
{
    return false;
}

// --- One writer per directory ------------------------------------------

namespace {

#if !defined(__EMSCRIPTEN__)
// Opens the directory `path` to hold it: for reading, so that it can be
// locked; else, where it may be searched but not read, for its path alone
// (`readable` false), which the *at calls take all the same. -1 with errno
// set when neither can be had.
int openDirectory(const char* path, bool& readable)
{
    readable = true;
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#if defined(O_PATH) || defined(O_SEARCH)
#if defined(O_PATH)
    constexpr int pathOnly = O_PATH;
#else
    constexpr int pathOnly = O_SEARCH;
#endif
    if (fd < 0 && errno == EACCES) {
        readable = false;
        fd = open(path, pathOnly | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            errno = EACCES;
        }
    }
#endif
    return fd;
}
#endif

// Holds `fd` as the run's directory; interrupts wait, as they reach it.
void hold(int fd, bool readable)
{
    holdInterrupts();
    process.heldDescriptor = fd;
    process.heldReadable = readable;
    process.heldUnread = readable;
    process.listedValid = false;
    releaseInterrupts();
}

}  // namespace

LockResult lockDirectory(const char* path, bool wait)
{
    unlockDirectory();
#if defined(__EMSCRIPTEN__)
    // The page runs one cut at a time.
    (void)path;
    (void)wait;
    return LockResult::taken;
#else
    bool readable = true;
    const int fd = openDirectory(path, readable);
    if (fd < 0) {
        return LockResult::failed;
    }
    if (!readable) {
        hold(fd, false);
        errno = EACCES;
        return LockResult::unreadable;
    }
    for (;;) {
        if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) {
            break;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error == EWOULDBLOCK && !wait) {
            close(fd);
            errno = error;
            return LockResult::busy;
        }
        // No lock on this file system: the directory is held all the same.
        hold(fd, true);
        errno = error;
        return LockResult::failed;
    }
    // The run that held it may have taken the directory away, made for
    // nothing: the lock of a directory that is gone is no lock of `path`.
    struct stat locked;
    struct stat named;
    if (fstat(fd, &locked) != 0 || locked.st_nlink == 0 || stat(path, &named) != 0 ||
        named.st_dev != locked.st_dev || named.st_ino != locked.st_ino) {
        close(fd);
        return LockResult::gone;
    }
    hold(fd, true);
    process.heldDevice = static_cast<std::uint64_t>(locked.st_dev);
    return LockResult::taken;
#endif
}

bool holdsDirectory()
{
    return process.heldDescriptor >= 0;
}

int holdError()
{
    return 0;
}

bool syncDirectory()
{
    const int fd = process.heldDescriptor;
    if (fd < 0 || !process.heldReadable) {
        return true;
    }
    return fsync(fd) == 0 || errno == EINVAL;
}

void unlockDirectory()
{
    const int fd = process.heldDescriptor;
    if (fd >= 0) {
        hold(-1, false);
        close(fd);
    }
}

// --- An interrupted run --------------------------------------------------
//
// The handler may run between any two steps of the tool, so what it uses
// is kept twice: the tool fills the copy not in use and then switches to
// it, and the handler only ever reads the copy in use.

namespace {


// Async-signal-safe calls only from here on.
void removeTemporaryFile()
{
    const int path = process.temporarySlot;
    if (path >= 0) {
        unlinkat(heldOrCurrent(), process.temporaryPaths[path], 0);
    }
}

// The signal's default action, unblocked: sent again, it ends the process.
void restoreDefault(int signalNumber)
{
    struct sigaction byDefault;
    std::memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signalNumber, &byDefault, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

[[noreturn]] void actOnInterrupt(int signalNumber)
{
    removeTemporaryFile();
    removeMade();
    const int line = process.interruptLineSlot;
    if (line >= 0) {
        const char* text = process.interruptLines[line];
        int left = process.interruptLineLengths[line];
        while (left > 0) {
            const ssize_t wrote = write(STDERR_FILENO, text, static_cast<std::size_t>(left));
            if (wrote <= 0) {
                break;
            }
            text += wrote;
            left -= static_cast<int>(wrote);
        }
    }
    restoreDefault(signalNumber);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

#if !defined(__EMSCRIPTEN__)
// The page in a browser gets no signals.
// Every signal whose default ends the process and that a user or the
// system sends to stop a run, but SIGKILL and SIGSTOP, which cannot be
// caught, and SIGPIPE and SIGXFSZ, which are ignored: the terminal's keys,
// kill's default, a lost terminal, the user signals, timers, the CPU
// limit, asynchronous input, power failure, the coprocessor's stack, and
// the real-time signals (added as the system numbers them).
const int interruptSignals[] = {
    SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#if defined(SIGIO)
    SIGIO,
#endif
#if defined(SIGPWR)
    SIGPWR,
#endif
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
};

// The signals of a fault: raised by the tool's own instruction (or its
// abort), or sent as if it were. The handler removes the temporary file
// alone and lets the default action end the process, with its core.
const int faultSignals[] = {SIGABRT, SIGBUS, SIGSEGV, SIGTRAP, SIGFPE, SIGILL,
#if defined(SIGSYS)
                            SIGSYS
#endif
};

void onInterrupt(int signalNumber)
{
    if (process.holding) {
        process.pendingSignal = signalNumber;
        return;
    }
    actOnInterrupt(signalNumber);
}

// Returning from it, a fault comes again from its instruction and now ends
// the process; a fault sent from outside ends it at the raise.
void onFault(int signalNumber)
{
    removeTemporaryFile();
    restoreDefault(signalNumber);
    raise(signalNumber);
}

// Calls `take` with each signal the tool handles, and whether it is a fault.
template <typename Take>
void forEachSignal(Take take)
{
    for (const int signalNumber : interruptSignals) {
        take(signalNumber, false);
    }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
        take(signalNumber, false);
    }
#endif
    for (const int signalNumber : faultSignals) {
        take(signalNumber, true);
    }
}

// Sets the handler of one signal with its old action returned, and puts
// back an old action that was not the default: a signal ignored when the
// tool started (nohup, a background job) stays ignored, and one that a
// program running the tool inside itself handles (a fuzzer's timer) stays
// with that program.
void takeSignal(int signalNumber, const struct sigaction& ours)
{
    struct sigaction old;
    if (sigaction(signalNumber, &ours, &old) != 0) {
        return;
    }
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) {
        sigaction(signalNumber, &old, nullptr);
    }
}
#endif

}  // namespace

// All the signals are blocked while their handlers are set, so that none
// comes to a handler half set or to one that is put back.
void installInterruptHandling()
{
#if !defined(__EMSCRIPTEN__)
    sigset_t all;
    sigemptyset(&all);
    forEachSignal([&all](int signalNumber, bool) { sigaddset(&all, signalNumber); });
    sigset_t before;
    sigprocmask(SIG_BLOCK, &all, &before);
    struct sigaction interrupt;
    std::memset(&interrupt, 0, sizeof interrupt);
    interrupt.sa_handler = onInterrupt;
    interrupt.sa_mask = all;
    struct sigaction fault = interrupt;
    fault.sa_handler = onFault;
    forEachSignal([&](int signalNumber, bool isFault) { takeSignal(signalNumber, isFault ? fault : interrupt); });
    // A reader of standard output that has gone, and a file-size limit,
    // make writes fail; the tool says so and goes on.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    sigprocmask(SIG_SETMASK, &before, nullptr);
#endif
}

void setTemporaryFile(const char* path)
{
    if (path == nullptr) {
        process.temporarySlot = -1;
        return;
    }
    const int slot = process.temporarySlot == 0 ? 1 : 0;
    std::size_t length = std::strlen(path);
    if (length >= sizeof process.temporaryPaths[slot]) {
        // Longer than any path the tool can create: nothing to remove.
        process.temporarySlot = -1;
        return;
    }
    std::memcpy(process.temporaryPaths[slot], path, length + 1);
    process.temporarySlot = slot;
}

void holdInterrupts()
{
    process.holding = process.holding + 1;
}

void releaseInterrupts()
{
    if (process.holding > 0) {
        process.holding = process.holding - 1;
    }
    const int signalNumber = process.pendingSignal;
    if (process.holding == 0 && signalNumber != 0) {
        actOnInterrupt(signalNumber);
    }
}

}  // namespace platform

#endif
