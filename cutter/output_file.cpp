#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform.h"

namespace {

// Temporary names tried per output before giving up.
constexpr int maxTemporaryNames = 100;

}  // namespace

const char* writeOutputFile(const char* name, const unsigned char* data, int length)
{
    char temporaryName[64];
    std::FILE* stream = nullptr;
    for (int attempt = 0; attempt < maxTemporaryNames && stream == nullptr; ++attempt) {
        std::snprintf(temporaryName, sizeof temporaryName, "%.16s.d88cut-%d.tmp", name, attempt);
        errno = 0;
        stream = platform::createExclusive(temporaryName);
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
        platform::removeFile(temporaryName);
        return std::strerror(error != 0 ? error : EIO);
    }
    errno = 0;
    if (std::fclose(stream) != 0) {
        const int error = errno;
        platform::removeFile(temporaryName);
        return std::strerror(error != 0 ? error : EIO);
    }
    const char* reason = platform::replaceFile(temporaryName, name);
    if (reason != nullptr) {
        platform::removeFile(temporaryName);
    }
    return reason;
}
