// Everything in the tool that differs between Linux and Windows: opening the
// image, creating, replacing and removing output files, the process
// arguments and writing a diagnostic line to the console. This is the tool's
// one piece of platform-specific code.
//
// Paths are narrow strings throughout the tool: bytes as given on POSIX
// systems, UTF-8 on Windows, where they are turned into UTF-16 here, at the
// edge, and the wide file API is used.
#ifndef D88CUT_PLATFORM_PLATFORM_H
#define D88CUT_PLATFORM_PLATFORM_H

#include <cstdio>

namespace platform {

#ifdef _WIN32
// The process arguments as Windows hands them to wmain, in UTF-16, turned
// into UTF-8 in static storage. Only the first four are kept, which is all
// the tool looks at; `argc` is set to their count.
char** utf8Arguments(int& argc, wchar_t** argv);
#endif

// Opens `path` for binary reading; nullptr with errno set on failure.
std::FILE* openForReading(const char* path);

// Creates `path` for binary writing, never over an existing file (errno
// EEXIST when the name is taken); nullptr with errno set on failure.
std::FILE* createExclusive(const char* path);

// Renames `from` over `to`, replacing an existing `to` in one step. Returns
// nullptr on success, else the reason as text.
const char* replaceFile(const char* from, const char* to);

// Removes the file `path`; false when it could not be removed.
bool removeFile(const char* path);

// Writes `line` (ASCII text, with paths and the program name in UTF-8 on
// Windows) to standard error in a form the console can show. The caller
// ends it with a line feed.
void writeErrorLine(const char* line);

}  // namespace platform

#endif
