/*
 * Wraps the C library and system file calls in two sets of the same functions, one of which _WIN32
 * selects. Failure is told in different ways: the opening functions return nullptr and leave the
 * reason in errno, while replaceFile returns nullptr on success and a message on failure.
 */
#include "platform.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#endif

namespace platform {

#ifdef _WIN32

std::FILE* openForReading(const char* path)
{
    return std::fopen(path, "rb");
}

std::FILE* createExclusive(const char* path)
{
    const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
        // Closing and removing may change errno, so the reason _fdopen failed is kept across them.
        // The file removed is the one _open just created, since _O_EXCL refuses an existing name.
        const int error = errno;
        _close(fd);
        std::remove(path);
        errno = error;
    }
    return stream;
}

// Windows' rename refuses an existing target; MoveFileEx replaces it.
const char* replaceFile(const char* from, const char* to)
{
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return nullptr;
    }
    // Static, so the returned text outlives the call; the next failure overwrites it.
    static char message[256];
    const DWORD error = GetLastError();
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  message, sizeof message, nullptr);
    // System messages usually end in a full stop and line break: "Access is denied.\r\n" becomes
    // "Access is denied".
    while (length > 0 && (message[length - 1] == '\r' || message[length - 1] == '\n' || message[length - 1] == '.')) {
        message[--length] = '\0';
    }
    if (length == 0) {
        std::snprintf(message, sizeof message, "error %lu", static_cast<unsigned long>(error));
    }
    return message;
}

bool removeFile(const char* path)
{
    return std::remove(path) == 0;
}

void writeErrorLine(const char* line)
{
    std::fputs(line, stderr);
}

#else

std::FILE* openForReading(const char* path)
{
    return std::fopen(path, "rb");
}

std::FILE* createExclusive(const char* path)
{
    // The "x" makes fopen fail when the name is taken.
    return std::fopen(path, "wbx");
}

// rename replaces an existing target in one step.
const char* replaceFile(const char* from, const char* to)
{
    if (std::rename(from, to) == 0) {
        return nullptr;
    }
    return std::strerror(errno);
}

bool removeFile(const char* path)
{
    return std::remove(path) == 0;
}

void writeErrorLine(const char* line)
{
    std::fputs(line, stderr);
}

#endif

}  // namespace platform
