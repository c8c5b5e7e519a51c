#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform.h"

namespace {

// Temporary names tried per output before giving up.
constexpr int maxTemporaryNames = 100;

#ifdef _WIN32
const char separator[] = "\\";
#else
const char separator[] = "/";
#endif

// A directory as long as any argument can be, and a file name in it.
constexpr int maxPath = 3 * 32768 + 64;

const char* outputDirectory = nullptr;
bool directoryMade = false;
char finalPath[maxPath];
char temporaryPath[maxPath];
char reasonText[2 * maxPath];

bool endsWithSeparator(const char* path)
{
    const std::size_t length = std::strlen(path);
    if (length == 0) {
        return true;
    }
    const char last = path[length - 1];
#ifdef _WIN32
    return last == '/' || last == '\\' || last == ':';
#else
    return last == '/';
#endif
}

// DIR/NAME, or NAME alone, into `path`; false when it does not fit.
bool composePath(char* path, const char* format, const char* name, int attempt)
{
    int used = 0;
    if (outputDirectory != nullptr && *outputDirectory != '\0') {
        used = std::snprintf(path, maxPath, "%s%s", outputDirectory,
                             endsWithSeparator(outputDirectory) ? "" : separator);
        if (used < 0 || used >= maxPath) {
            return false;
        }
    }
    const int wrote = std::snprintf(path + used, static_cast<std::size_t>(maxPath - used), format, name, attempt);
    return wrote >= 0 && wrote < maxPath - used;
}

const char* systemReason(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

// Removes the temporary file after a failure or a kept file. True when it
// is gone; else false, and `reason` goes on to say that it could not be
// removed, and names it.
bool removeTemporary(const char*& reason)
{
    errno = 0;
    const bool removed = platform::removeFile(temporaryPath);
    const int error = errno;
    platform::setTemporaryFile(nullptr);
    if (removed) {
        return true;
    }
    char first[512];
    std::snprintf(first, sizeof first, "%s", reason);
    std::snprintf(reasonText, sizeof reasonText, "%s; its temporary file %s could not be removed: %s", first,
                  temporaryPath, systemReason(error));
    reason = reasonText;
    return false;
}

// The reason of a failure, with the temporary file removed.
const char* giveUp(const char* reason)
{
    removeTemporary(reason);
    return reason;
}

const char keptText[] = "a file of that name exists and was kept";

}  // namespace

void setOutputDirectory(const char* directory)
{
    outputDirectory = directory;
    directoryMade = false;
}

const char* makeOutputDirectory()
{
    if (directoryMade || outputDirectory == nullptr || *outputDirectory == '\0') {
        return nullptr;
    }
    const char* reason = platform::makeDirectories(outputDirectory);
    directoryMade = reason == nullptr;
    return reason;
}

const char* getOutputDirectory()
{
    return outputDirectory != nullptr ? outputDirectory : "";
}

const char* outputPath(const char* name)
{
    if (!composePath(finalPath, "%s", name, 0)) {
        return name;
    }
    return finalPath;
}

WriteOutcome writeOutputFile(const char* name, const unsigned char* data, int length, bool keepExisting,
                             const char*& reason)
{
    reason = nullptr;
    if (!composePath(finalPath, "%s", name, 0)) {
        reason = systemReason(ENAMETOOLONG);
        return WriteOutcome::failed;
    }
    std::FILE* stream = nullptr;
    for (int attempt = 0; attempt < maxTemporaryNames && stream == nullptr; ++attempt) {
        if (!composePath(temporaryPath, "%.16s.d88cut-%d.tmp", name, attempt)) {
            reason = systemReason(ENAMETOOLONG);
            return WriteOutcome::failed;
        }
        // An interrupt waits while the file comes into being, so that it
        // is never left behind, nor another's file of that name removed.
        platform::setTemporaryFile(temporaryPath);
        platform::holdInterrupts();
        errno = 0;
        stream = platform::createExclusive(temporaryPath);
        const int error = errno;
        if (stream == nullptr) {
            platform::setTemporaryFile(nullptr);
        }
        platform::releaseInterrupts();
        if (stream == nullptr && error != EEXIST) {
            reason = systemReason(error);
            return WriteOutcome::failed;
        }
    }
    if (stream == nullptr) {
        reason = "no free temporary file name";
        return WriteOutcome::failed;
    }

    // The data goes out in one write; a stream buffer would only split it.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    const std::size_t size = static_cast<std::size_t>(length);
    errno = 0;
    if (std::fwrite(data, 1, size, stream) != size) {
        const int error = errno;
        std::fclose(stream);
        reason = giveUp(systemReason(error));
        return WriteOutcome::failed;
    }
    errno = 0;
    if (std::fclose(stream) != 0) {
        reason = giveUp(systemReason(errno));
        return WriteOutcome::failed;
    }

    platform::holdInterrupts();
    bool existed = false;
    const char* failure = keepExisting ? platform::renameNoReplace(temporaryPath, finalPath, existed)
                                       : platform::replaceFile(temporaryPath, finalPath);
    WriteOutcome outcome = WriteOutcome::written;
    if (failure != nullptr) {
        reason = giveUp(failure);
        outcome = WriteOutcome::failed;
    } else if (existed) {
        // Kept; a temporary file that stays is a failure to tell.
        const char* why = keptText;
        if (removeTemporary(why)) {
            outcome = WriteOutcome::kept;
        } else {
            reason = why;
            outcome = WriteOutcome::failed;
        }
    } else {
        platform::setTemporaryFile(nullptr);
    }
    platform::releaseInterrupts();
    return outcome;
}
