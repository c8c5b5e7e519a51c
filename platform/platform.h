// Everything in the tool that differs between systems: opening the image and
// noting its identity, making directories, creating, replacing, linking and
// removing output files, the process arguments, the console and the
// encoding of text, and what an interrupted run must undo. The POSIX side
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
// into UTF-8 in static storage. At most maxArguments are kept; `argc` is set
// to their count.
constexpr int maxArguments = 64;
char** utf8Arguments(int& argc, wchar_t** argv);
#endif

// Opens `path` for binary reading; nullptr with errno set on failure. A
// directory fails with EISDIR on every system.
std::FILE* openForReading(const char* path);

// What identifies an open file and its state: when any of it differs later,
// the file was changed (or replaced under the same handle's name).
struct FileState {
    std::uint64_t device;
    std::uint64_t identity;  // inode; on Windows the file index
    std::int64_t size;
    std::int64_t modifiedSeconds;
    std::int64_t modifiedNanoseconds;
};

// The state of the open file `file`; false with errno set when it cannot be
// read.
bool fileState(std::FILE* file, FileState& state);

// Makes the directory `path` and any missing parents. Returns nullptr when
// `path` is a directory afterwards, else the reason as text.
const char* makeDirectories(const char* path);

// Whether `path` names a directory.
bool isDirectory(const char* path);

// Removes the directory `path` when it is empty; one that holds anything
// stays as it is.
void removeEmptyDirectory(const char* path);

// Creates `path` for binary writing, never over an existing file (errno
// EEXIST when the name is taken); nullptr with errno set on failure.
std::FILE* createExclusive(const char* path);

// Renames `from` over `to`, replacing an existing `to` in one step. Returns
// nullptr on success, else the reason as text.
const char* replaceFile(const char* from, const char* to);

// Gives the file `from` the name `to` only if no file of that name exists,
// in one step (a hard link, a rename that never replaces); `from` is gone
// afterwards on success. Returns nullptr on success; sets `existed` when
// `to` was there, leaving it and `from` as they were; else the reason as
// text.
const char* renameNoReplace(const char* from, const char* to, bool& existed);

// Removes the file `path`; false with errno set when it could not be
// removed.
bool removeFile(const char* path);

// Writes `line` (ASCII text, with paths and the program name in UTF-8 on
// Windows) to standard error in a form the console can show. The caller
// ends it with a line feed.
void writeErrorLine(const char* line);

// The encodings the two Japanese texts are written in.
enum class TextEncoding { shiftJis, utf8, eucJp };

// The user's encoding for the two Japanese texts: UTF-8 in a UTF-8 locale
// (and in the browser), EUC-JP in an EUC-JP locale, else (C, POSIX, a
// Shift_JIS locale, Windows) the Shift_JIS bytes. A locale that cannot be
// set (one that is not installed) is taken by the codeset its name gives
// in the first of LC_ALL, LC_CTYPE and LANG that is set. Reads the locale
// once.
TextEncoding textEncoding();

// True when `stream` (stdout or stderr) is a console that takes text as
// characters rather than bytes (a Windows console); writeConsoleText then
// writes UTF-8 text there.
bool isConsole(std::FILE* stream);
bool writeConsoleText(std::FILE* stream, const char* utf8);

// --- An interrupted run --------------------------------------------------
// SIGINT, SIGTERM and SIGHUP (on Windows a console Ctrl-C, Ctrl-Break or
// close) remove the temporary file being written, write the interrupt line
// and end the process by the same signal. SIGPIPE and SIGXFSZ are ignored,
// so that a lost standard output and a file-size limit are write errors.
void installInterruptHandling();

// The line (with its line feed) an interrupt writes to standard error; kept
// in a copy of its own.
void setInterruptLine(const char* line);

// The temporary file an interrupt must remove: called with the path before
// it is created and with nullptr once it is renamed or removed. Between
// holdInterrupts and releaseInterrupts an interrupt waits, so that a file
// is never left half made or half renamed; releaseInterrupts acts on one
// that came in the meantime.
void setTemporaryFile(const char* path);
void holdInterrupts();
void releaseInterrupts();

}  // namespace platform

#endif
