#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#endif

namespace {

// Temporary names tried per output before giving up.
constexpr int maxTemporaryNames = 100;

#ifdef _WIN32

std::FILE* createExclusive(const char* path)
{
    const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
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
    static char message[256];
    const DWORD error = GetLastError();
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  message, sizeof message, nullptr);
    while (length > 0 && (message[length - 1] == '\r' || message[length - 1] == '\n' || message[length - 1] == '.')) {
        message[--length] = '\0';
    }
    if (length == 0) {
        std::snprintf(message, sizeof message, "error %lu", static_cast<unsigned long>(error));
    }
    return message;
}

#else

std::FILE* createExclusive(const char* path)
{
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

#endif

}  // namespace

const char* writeOutputFile(const char* name, const unsigned char* data, int length)
{
    char temporaryName[64];
    std::FILE* stream = nullptr;
    for (int attempt = 0; attempt < maxTemporaryNames && stream == nullptr; ++attempt) {
        std::snprintf(temporaryName, sizeof temporaryName, "%.16s.d88cut-%d.tmp", name, attempt);
        errno = 0;
        stream = createExclusive(temporaryName);
        if (stream == nullptr && errno != EEXIST) {
            return std::strerror(errno != 0 ? errno : EIO);
        }
    }
    if (stream == nullptr) {
        return "no free temporary file name";
    }

    // The data goes out in one write; a stream buffer would only split it.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    const std::size_t size = static_cast<std::size_t>(length);
    errno = 0;
    if (std::fwrite(data, 1, size, stream) != size) {
        const int error = errno;
        std::fclose(stream);
        std::remove(temporaryName);
        return std::strerror(error != 0 ? error : EIO);
    }
    errno = 0;
    if (std::fclose(stream) != 0) {
        const int error = errno;
        std::remove(temporaryName);
        return std::strerror(error != 0 ? error : EIO);
    }
    const char* reason = replaceFile(temporaryName, name);
    if (reason != nullptr) {
        std::remove(temporaryName);
    }
    return reason;
}
