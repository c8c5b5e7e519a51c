// Everything in the tool that differs between systems: opening the image and
// noting its identity, making directories, creating, replacing, linking and
// removing output files, what holds a name, one writer per directory, the
// process arguments, the console and the encoding of text, and what an
// interrupted run must undo. The POSIX side
// (Linux, other Unix systems and the browser build) is platform_posix.cpp,
// Windows' is platform_windows.cpp.
//
// Paths are narrow strings throughout the tool: bytes as given on POSIX
// systems, UTF-8 on Windows, where they are turned into UTF-16 at the edge
// and the wide file API is used.
#ifndef D88CUT_PLATFORM_PLATFORM_H
#define D88CUT_PLATFORM_PLATFORM_H

#include <cstdint>
#include <cstdio>

namespace platform {

#ifdef _WIN32
// The process arguments as Windows hands them to wmain, in UTF-16, turned
// into UTF-8: the first `most` of them, into `text` (`size` bytes), each
// pointed at from `arguments` (room for `most` + 1, the last a null
// pointer). `argc` is set to the count kept; an argument that does not fit
// is kept as "".
char** utf8Arguments(int& argc, wchar_t** argv, char** arguments, int most, char* text, int size);
#endif

// What holds a name, or what an open file is.
enum class NodeKind {
    missing,          // nothing of that name
    regular,          // a file (or a symbolic link to one)
    directory,        // a directory (or a link to one)
    fifo,             // a FIFO (named pipe); on Windows a pipe
    socket,           // a socket
    characterDevice,  // a character device (a terminal, /dev/null; a Windows device)
    blockDevice,      // a block device
    terminal,         // standard input at a terminal
    danglingLink,     // a symbolic link to nothing
    other,            // anything else, or a name that cannot be looked at
};

// Opens `path` for binary reading, without waiting for anything; nullptr
// with errno set on failure. A directory fails with EISDIR on every system.
// Only a file that can be read as one is opened: a FIFO, a socket or a
// character device is refused at once (errno ESPIPE) and refusedKind()
// says which it was.
std::FILE* openForReading(const char* path);

// Standard input, whatever it is, read through to its end into an unnamed
// temporary file, which is then opened; standard input at a terminal is
// refused (refusedKind() gives NodeKind::terminal), and more than
// maxStandardInput bytes fail with EFBIG.
std::FILE* openStandardInput();

// The most of standard input that openStandardInput takes: the most the
// reader can address.
constexpr std::int64_t maxStandardInput = 2147483647;

// The kind of file the last open (of a path or of standard input) refused
// for not being one that can be read as a file; NodeKind::regular when it refused none.
NodeKind refusedKind();

// What identifies an open file and its state: when any of it differs later,
// the file was changed (or replaced under the same handle's name). The
// status change time is set by the system on every change and by no user,
// so a rewrite that puts the modification time back still shows in it.
struct FileState {
    std::uint64_t device;    // on Windows the volume serial number
    std::uint64_t identity;  // inode; on Windows the file index
    std::int64_t size;
    std::int64_t modifiedSeconds;
    std::int64_t modifiedNanoseconds;
    std::int64_t changedSeconds;  // st_ctime; on Windows the change time
    std::int64_t changedNanoseconds;
};

// When the last open read standard input from a file (not a pipe), that
// file's identity (device and identity alone), taken before it was read:
// the spool holds its bytes, but an output of the file's name would
// replace the image itself.
bool standardInputFile(FileState& state);

// The state of the open file `file`; false with errno set when it cannot be
// read.
bool fileState(std::FILE* file, FileState& state);

// A file opened for reads at a position, with no stream and no file
// position of its own: a descriptor; on Windows a handle.
using ReadHandle = std::intptr_t;
constexpr ReadHandle noReadHandle = -1;

// Opens `path` as openForReading does (the same refusals), for positioned
// reads. `state` is the file's state as it was opened when `stateKnown`.
// noReadHandle with errno set on failure.
ReadHandle openImageFile(const char* path, FileState& state, bool& stateKnown);

// Standard input as openStandardInput spools it, for positioned reads, the
// same way.
ReadHandle openStandardInputImage(FileState& state, bool& stateKnown);

// A handle of its own on the file `file` is open on (an unnamed temporary
// file, say), which stays open when the stream is closed; noReadHandle with
// errno set when none can be had.
ReadHandle readHandleOf(std::FILE* file);

// The handle the stream `file` reads through, which stays the stream's
// (closing the stream closes it); noReadHandle when it has none.
ReadHandle readHandleIn(std::FILE* file);

// A stream for reading on the handle `handle`, which it owns from then on
// (closing the stream closes the handle); nullptr with errno set, and the
// handle closed, when none can be made.
std::FILE* streamOfReadHandle(ReadHandle handle);

// Reads up to `count` bytes at `position` without moving any file position;
// returns the bytes that arrived. Fewer arrive only at the file's end (error
// 0) or at a read error (error is its errno).
int readFileAt(ReadHandle handle, std::int64_t position, unsigned char* bytes, int count, int& error);

void closeReadHandle(ReadHandle handle);

// The state of the file open on `handle`, as fileState of a stream.
bool fileState(ReadHandle handle, FileState& state);

// True when the two states are of the same file, unchanged.
bool sameFileState(const FileState& a, const FileState& b);

// True when `path`, followed through symbolic links, is the file `state`
// was taken of (the same device and inode; on Windows the same volume
// serial and file index), whatever name or link it is reached by.
bool isSameFile(const char* path, const FileState& state);

// A name in a directory that may be the file of a FileState under another
// name: an entry of that very file (`same`), or a symbolic link or an entry
// of a kind the directory does not tell, which only isSameFile can settle.
constexpr int maxCandidateName = 16;
struct NameCandidate {
    char name[maxCandidateName + 1];
    bool same;
};

// The names (of at most maxCandidateName bytes) in `directory` that may be
// the file of `state`, read from the directory in one pass, so that the
// names found nowhere in it need no isSameFile of their own. For the held
// directory ("."), that pass is the one removeMatching made, when it could
// keep every such name; else the directory is read again. False when the
// directory cannot be read so, or holds more than `room` such names (and
// always on Windows): then every name must be asked with isSameFile.
bool candidatesForFile(const char* directory, const FileState& state, NameCandidate* candidates, int room,
                       int& count);

// What holds the name `path` (not followed when it is a symbolic link to
// nothing).
NodeKind kindOfName(const char* path);

// Where a path cannot be used on this system as it is written: on Windows
// a part that ends in a space or a dot (Windows drops them, so the name
// made differs from the name given) or that is a reserved device name
// (NUL, CON, PRN, AUX, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$, with or
// without an extension: Windows opens the device instead of a file). The
// drive, share or \\?\ prefix is not looked at, nor "." and "..". Nothing
// is refused on other systems.
enum class PathProblem { none, trailingSpace, trailingDot, reservedName };

// The first problem of `path`; `part` and `partLength` give the part of
// the path it is in.
PathProblem pathProblem(const char* path, const char*& part, int& partLength);

// `path` as every later use of it should name it: on Windows made absolute
// once (GetFullPathNameW), so that a folder made and the files written into
// it are one path whatever the current directory does; elsewhere as it is.
// Writes into `out` (`size` bytes); false with errno set when it does not
// fit or cannot be made.
bool absolutePath(const char* path, char* out, int size);

// A system error as one number: an errno value, or on Windows a
// GetLastError code negated (one that has an errno of its own comes as
// that errno). Its text in the system's words (strerror, or
// FormatMessageW on Windows), for an error the catalogue does not word.
const char* systemErrorText(int error);

// Makes the directory `path` and any missing parents. Returns 0 when `path`
// is a directory afterwards, else the system's error. The directories it made (not those that were there) are noted, for
// removeMadeDirectories and for an interrupt, which removes them too.
int makeDirectories(const char* path);

// How many directories makeDirectories has made and noted since the last
// removeMadeDirectories or forgetMadeDirectories.
int madeDirectoryCount();

// Removes the directories makeDirectories made, deepest first, each only
// when it is empty, and forgets them: for a run that wrote nothing into
// them.
void removeMadeDirectories();

// Forgets the directories made, leaving them: for a run that wrote files.
void forgetMadeDirectories();

// Whether `path` names a directory.
bool isDirectory(const char* path);

// While a run holds its output directory (lockDirectory, on POSIX
// systems), a relative path given to createExclusive, replaceFile,
// renameNoReplace, removeFile, removeMatching, isSameFile, kindOfName and
// candidatesForFile is taken in that directory, whatever its path names
// now; elsewhere, and on Windows, in the current directory. The one held
// is the tool's output directory only: nothing else is opened by a
// relative name while it is held.

// Creates `path` for binary writing, never over an existing file (errno
// EEXIST when the name is taken): a descriptor for writeOutput, syncOutput
// and closeOutput, with no stream to buffer it (on Windows the C library's
// descriptor of the file); -1 with errno set on failure.
int createExclusive(const char* path);

// Writes all `count` bytes to the file `output`; false with errno set when
// it cannot.
bool writeOutput(int output, const unsigned char* bytes, std::size_t count);

// Has the system put what was written to `output` on the disk (fsync,
// FlushFileBuffers); false with errno set when it cannot.
bool syncOutput(int output);

// Closes `output`; false with errno set when the system reports an error.
bool closeOutput(int output);

// Renames `from` over `to`, replacing an existing `to` in one step. Returns
// 0 on success, else the system's error.
int replaceFile(const char* from, const char* to);

// Gives the file `from` the name `to` only if no file of that name exists,
// in one step (a hard link, a rename that never replaces); `from` is gone
// afterwards on success. Returns 0 on success; sets `existed` when `to`
// was there, leaving it and `from` as they were; else the system's error. When `to` was linked but `from` could not be removed after it,
// that is success with `fromLeftError` set to the errno of the removal
// (else 0).
int renameNoReplace(const char* from, const char* to, bool& existed, int& fromLeftError);

// Removes the file `path`; false with errno set when it could not be
// removed.
bool removeFile(const char* path);

// Removes every file of the held directory (where none is held, and on
// Windows, of `directory`) whose name `matches`; the count removed. Of the
// held directory it keeps, from the same pass, the names candidatesForFile
// looks for.
int removeMatching(const char* directory, bool (*matches)(const char* name));

// Gives standard output, before the process writes anything to it, a
// buffer of fixed storage: line by line to a terminal, else in blocks, as
// the C library would set it up itself, without the look at the file and
// the heap it takes for that. Once a process; nothing on Windows and in
// the browser, whose libraries set up their own.
void bufferStandardOutput();

// Writes `line` (ASCII text, with paths and the program name in UTF-8 on
// Windows) to standard error in a form the console can show. The caller
// ends it with a line feed.
void writeErrorLine(const char* line);

// The encodings the two Japanese texts are written in.
enum class TextEncoding { shiftJis, utf8, eucJp };

// The user's encoding for the tool's text: UTF-8 in a UTF-8 locale (and in
// the browser, and on Windows, where names are UTF-8 too), EUC-JP in an
// EUC-JP locale, else (C, POSIX, a Shift_JIS locale) the Shift_JIS bytes. A locale that cannot be
// set (one that is not installed) is taken by the codeset its name gives
// in the first of LC_ALL, LC_CTYPE and LANG that is set. Reads the locale
// once.
TextEncoding textEncoding();

// True when `stream` (stdout or stderr) is a console that takes text as
// characters rather than bytes (a Windows console); writeConsoleText then
// writes UTF-8 text there.
bool isConsole(std::FILE* stream);
bool writeConsoleText(std::FILE* stream, const char* utf8);

// --- One writer per directory ------------------------------------------
// A run that writes files holds the lock of its output directory while it
// writes, so that two runs into one directory never mix their sets. On
// POSIX systems it is flock on the directory's own descriptor, which leaves
// nothing behind; on Windows a named mutex made of the directory's volume
// serial and file index. The lock goes with the process.
enum class LockResult {
    taken,   // this process holds the lock
    busy,    // another holds it (only when not waiting)
    failed,  // no lock can be had here (errno): the run goes on without
    gone,    // `path` is no longer the directory locked (the run that held
             // it took it away): make it again and lock it anew
    unreadable,  // the directory may be written but not read (EACCES): it
                 // is held for its path alone, which takes no lock
};

// Opens the directory `path` once and holds it for the run, then takes
// its lock; with `wait` false it returns busy at once when another holds
// it, with `wait` true it waits. On POSIX systems the files are then
// written relative to the descriptor held, so that a directory renamed or
// a link swapped under the run changes nothing (`taken`, `failed` and
// `unreadable` hold it); on Windows the folder is held open without
// sharing deletion, so that it cannot be renamed or removed under the run
// (holdError() says when it could not be). One directory is held at a
// time: taking another lets the first go.
LockResult lockDirectory(const char* path, bool wait);

// Whether a directory is held so that relative names are taken in it
// (POSIX systems); always false on Windows, where the names stay paths.
bool holdsDirectory();

// Windows: errno of the failure to hold the folder open, else 0; always 0
// elsewhere.
int holdError();

// Has the system put the held directory's entries on the disk; true where
// there is nothing to do (no directory held, or one held for its path
// alone, or a system that keeps no such thing apart).
bool syncDirectory();

// Lets the lock and the directory go, if one is held.
void unlockDirectory();

// --- An interrupted run --------------------------------------------------
// Every signal whose default ends the process, but SIGKILL and SIGSTOP:
// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT (where the system has them)
// and the real-time signals (on Windows a console Ctrl-C, Ctrl-Break or
// close) remove the temporary file being written and the directories made
// for the run that are still empty, write the interrupt line and end the
// process by the same signal. The fault signals, SIGABRT, SIGBUS, SIGSEGV,
// SIGTRAP, SIGFPE, SIGILL and SIGSYS, remove the temporary file alone and
// end the process by the signal's default action, so that a real fault
// leaves its core. Only a signal in its default setting is taken: one
// ignored when the tool started stays ignored, and one that a program
// running the tool inside itself handles stays with it. SIGPIPE and
// SIGXFSZ are ignored, so that a lost standard output and a file-size
// limit are write errors.
void installInterruptHandling();

// The line (with its line feed) an interrupt writes to standard error; kept
// in a copy of its own.
void setInterruptLine(const char* line);

// The temporary file an interrupt must remove: called with the path before
// it is created and with nullptr once it is renamed or removed. Between
// holdInterrupts and releaseInterrupts (which nest) an interrupt waits, so
// that a file is never left half made or half renamed; the last
// releaseInterrupts acts on one that came in the meantime.
void setTemporaryFile(const char* path);
void holdInterrupts();
void releaseInterrupts();

}  // namespace platform

#endif
