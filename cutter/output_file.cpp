#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// The directory as given (for lines) and as every operation names it.
const char* outputDirectory = nullptr;
const char* workingDirectory = nullptr;
char absoluteDirectory[maxPath];
bool directoryMade = false;
bool wroteAny = false;
const platform::FileState* imageState = nullptr;

char finalPath[maxPath];
char shownPath[maxPath];
char temporaryPath[maxPath];
char shownTemporaryPath[maxPath];
int temporaryError = 0;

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
// "DIR/" of the two directories paths are composed in (as given, and as
// every operation names it), composed once each time the directory is set
// rather than for every path.
struct Prefix {
    bool composed = false;
    const char* directory = nullptr;
    int length = -1;  // -1: too long
    char text[maxPath];
};
Prefix prefixes[2];
int nextPrefix = 0;

void forgetPrefixes()
{
    for (Prefix& prefix : prefixes) {
        prefix.composed = false;
    }
}

const Prefix& prefixOf(const char* directory)
{
    for (const Prefix& prefix : prefixes) {
        if (prefix.composed && prefix.directory == directory) {
            return prefix;
        }
    }
    Prefix& prefix = prefixes[nextPrefix];
    nextPrefix = (nextPrefix + 1) % 2;
    prefix.composed = true;
    prefix.directory = directory;
    prefix.length = 0;
    if (directory != nullptr && *directory != '\0') {
        const int used = std::snprintf(prefix.text, maxPath, "%s%s", directory,
                                       endsWithSeparator(directory) ? "" : separator);
        prefix.length = used >= 0 && used < maxPath ? used : -1;
    }
    return prefix;
}

// DIR/NAME, or NAME alone, into `path` (`format` is "%s" for the name as
// it is, or the temporary file's); false when it does not fit.
bool composePath(char* path, const char* directory, const char* format, const char* name, int attempt)
{
    const Prefix& prefix = prefixOf(directory);
    if (prefix.length < 0) {
        return false;
    }
    const int used = prefix.length;
    std::memcpy(path, prefix.text, static_cast<std::size_t>(used));
    if (format[0] == '%' && format[1] == 's' && format[2] == '\0') {
        const std::size_t length = std::strlen(name);
        if (length >= static_cast<std::size_t>(maxPath - used)) {
            return false;
        }
        std::memcpy(path + used, name, length + 1);
        return true;
    }
    const int wrote = std::snprintf(path + used, static_cast<std::size_t>(maxPath - used), format, name, attempt);
    return wrote >= 0 && wrote < maxPath - used;
}

const char temporaryFormat[] = "%.16s.d88cut-%d.tmp";

const char* systemReason(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

int attemptInUse = 0;

// Removes the temporary file after a failure or a kept file. True when it
// is gone; else false, with temporaryError set.
bool removeTemporary()
{
    errno = 0;
    const bool removed = platform::removeFile(temporaryPath);
    temporaryError = removed ? 0 : (errno != 0 ? errno : EIO);
    platform::setTemporaryFile(nullptr);
    return removed;
}

// Removes the temporary file after a failure; `reason` goes on as the
// reason of the failure, and temporaryError tells when the file stayed.
const char* giveUp(const char* reason)
{
    removeTemporary();
    return reason;
}

// With keepExisting, what the name that was there is.
WriteOutcome heldBy(platform::FileKind kind)
{
    switch (kind) {
    case platform::FileKind::missing:  // gone again since: it was a file
    case platform::FileKind::regular:
        return WriteOutcome::kept;
    case platform::FileKind::danglingLink:
        return WriteOutcome::keptDanglingLink;
    case platform::FileKind::directory:
        return WriteOutcome::heldByDirectory;
    case platform::FileKind::fifo:
        return WriteOutcome::heldByFifo;
    default:
        return WriteOutcome::heldByOther;
    }
}

}  // namespace

void setOutputDirectory(const char* directory)
{
    outputDirectory = directory;
    workingDirectory = directory;
    if (directory != nullptr && *directory != '\0' &&
        platform::absolutePath(directory, absoluteDirectory, sizeof absoluteDirectory)) {
        workingDirectory = absoluteDirectory;
    }
    directoryMade = false;
    wroteAny = false;
    forgetPrefixes();
}

const char* makeOutputDirectory()
{
    if (directoryMade || workingDirectory == nullptr || *workingDirectory == '\0') {
        return nullptr;
    }
    const char* reason = platform::makeDirectories(workingDirectory);
    directoryMade = reason == nullptr;
    return reason;
}

const char* getOutputDirectory()
{
    return outputDirectory != nullptr ? outputDirectory : "";
}

platform::LockResult lockOutputDirectory(bool wait)
{
    const char* directory = workingDirectory != nullptr && *workingDirectory != '\0' ? workingDirectory : ".";
    platform::LockResult result = platform::lockDirectory(directory, wait);
    // Taken away by the run that held it; made again, once, here.
    if (result == platform::LockResult::gone && directory != workingDirectory) {
        return platform::LockResult::failed;
    }
    if (result == platform::LockResult::gone) {
        directoryMade = false;
        if (makeOutputDirectory() != nullptr) {
            return platform::LockResult::failed;
        }
        result = platform::lockDirectory(directory, wait);
    }
    return result;
}

void finishOutputDirectory()
{
    if (wroteAny) {
        platform::forgetMadeDirectories();
    } else {
        platform::removeMadeDirectories();
    }
    platform::unlockDirectory();
}

void setImageState(const platform::FileState* image)
{
    imageState = image;
}

const char* outputPath(const char* name)
{
    if (!composePath(shownPath, outputDirectory, "%s", name, 0)) {
        return name;
    }
    return shownPath;
}

int getTemporaryError()
{
    return temporaryError;
}

int getTemporaryAttempt()
{
    return attemptInUse;
}

const char* temporaryPathOf(const char* name, int attempt)
{
    if (!composePath(shownTemporaryPath, outputDirectory, temporaryFormat, name, attempt)) {
        return name;
    }
    return shownTemporaryPath;
}

WriteOutcome writeOutputFile(const char* name, const unsigned char* data, int length, bool keepExisting,
                             const char*& reason)
{
    reason = nullptr;
    temporaryError = 0;
    attemptInUse = 0;
    if (!composePath(finalPath, workingDirectory, "%s", name, 0)) {
        reason = systemReason(ENAMETOOLONG);
        return WriteOutcome::failed;
    }
    // The image is read through to the end of the run; an output of its
    // name (or a link to it) would put a cut in its place.
    if (imageState != nullptr && platform::isSameFile(finalPath, *imageState)) {
        return WriteOutcome::isImage;
    }
    std::FILE* stream = nullptr;
    for (int attempt = 0; attempt < maxTemporaryNames && stream == nullptr; ++attempt) {
        if (!composePath(temporaryPath, workingDirectory, temporaryFormat, name, attempt)) {
            reason = systemReason(ENAMETOOLONG);
            return WriteOutcome::failed;
        }
        attemptInUse = attempt;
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
        return WriteOutcome::noFreeName;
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
    int fromLeftError = 0;
    const char* failure = keepExisting ? platform::renameNoReplace(temporaryPath, finalPath, existed, fromLeftError)
                                       : platform::replaceFile(temporaryPath, finalPath);
    WriteOutcome outcome = WriteOutcome::written;
    if (failure != nullptr) {
        reason = giveUp(failure);
        outcome = WriteOutcome::failed;
    } else if (existed) {
        outcome = heldBy(platform::kindOfName(finalPath));
        removeTemporary();
    } else if (fromLeftError != 0) {
        // The file has its name; the temporary name it was linked from
        // stays.
        temporaryError = fromLeftError;
        platform::setTemporaryFile(nullptr);
        outcome = WriteOutcome::writtenTemporaryLeft;
    } else {
        platform::setTemporaryFile(nullptr);
    }
    platform::releaseInterrupts();
    if (outcome == WriteOutcome::written || outcome == WriteOutcome::writtenTemporaryLeft) {
        wroteAny = true;
    }
    return outcome;
}
