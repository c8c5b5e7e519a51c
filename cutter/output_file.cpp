#include "output_file.h"

#include "cut_table.h"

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

const char temporaryFormat[] = "%.16s.d88cut-%d.tmp";
const char temporaryInfix[] = ".d88cut-";
const char temporarySuffix[] = ".tmp";

const char* systemReason(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

// With keepExisting, what the name that was there is.
WriteOutcome heldBy(platform::NodeKind kind)
{
    switch (kind) {
    case platform::NodeKind::missing:  // gone again since: it was a file
    case platform::NodeKind::regular:
        return WriteOutcome::kept;
    case platform::NodeKind::danglingLink:
        return WriteOutcome::keptDanglingLink;
    case platform::NodeKind::directory:
        return WriteOutcome::heldByDirectory;
    case platform::NodeKind::fifo:
        return WriteOutcome::heldByFifo;
    default:
        return WriteOutcome::heldByOther;
    }
}

}  // namespace

OutputFolder::OutputFolder(const char* given) : directory(given), working(given)
{
    if (given != nullptr && *given != '\0' && platform::absolutePath(given, absolute, sizeof absolute)) {
        working = absolute;
    }
    composePrefix(shownPrefix, directory);
    composePrefix(workingPrefix, working);
    finalPath[0] = shownPath[0] = temporaryPath[0] = shownTemporaryPath[0] = '\0';
}

void OutputFolder::composePrefix(Prefix& prefix, const char* directory)
{
    prefix.length = 0;
    if (directory != nullptr && *directory != '\0') {
        const int used =
            std::snprintf(prefix.text, maxPath, "%s%s", directory, endsWithSeparator(directory) ? "" : separator);
        prefix.length = used >= 0 && used < maxPath ? used : -1;
    }
}

bool OutputFolder::compose(char* path, const Prefix& prefix, const char* format, const char* name, int attempt)
{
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

// Removes the temporary file after a failure or a kept file. True when it
// is gone; else false, with lastTemporaryError set.
bool OutputFolder::removeTemporary()
{
    errno = 0;
    const bool removed = platform::removeFile(temporaryPath);
    lastTemporaryError = removed ? 0 : (errno != 0 ? errno : EIO);
    platform::setTemporaryFile(nullptr);
    return removed;
}

// Removes the temporary file after a failure; `reason` goes on as the
// reason of the failure, and lastTemporaryError tells when the file stayed.
const char* OutputFolder::giveUp(const char* reason)
{
    removeTemporary();
    return reason;
}

void OutputFolder::setImage(const platform::FileState* image)
{
    imageState = image;
    // The spool of standard input is named nowhere; the file it came from
    // may be.
    if (image != nullptr && platform::standardInputFile(inputState)) {
        imageState = &inputState;
    }
}

// NAME.d88cut-N.tmp of one of the fifty names, N as the temporary names
// are numbered.
bool OutputFolder::isLeftover(const char* name)
{
    const char* infix = std::strstr(name, temporaryInfix);
    if (infix == nullptr) {
        return false;
    }
    const std::size_t nameLength = static_cast<std::size_t>(infix - name);
    bool known = false;
    for (const CutRow& row : cutTable) {
        known = known || (std::strlen(row.name) == nameLength && std::strncmp(row.name, name, nameLength) == 0);
    }
    const char* digits = infix + sizeof temporaryInfix - 1;
    int attempt = 0;
    const char* at = digits;
    for (; *at >= '0' && *at <= '9' && at - digits < 3; ++at) {
        attempt = attempt * 10 + (*at - '0');
    }
    const bool numbered = at > digits && (at - digits == 1 || *digits != '0') && attempt < maxTemporaryNames;
    return known && numbered && std::strcmp(at, temporarySuffix) == 0;
}

bool OutputFolder::mayBeImage(const char* name)
{
    if (!looked) {
        looked = true;
        const char* at = working != nullptr && *working != '\0' && workingPrefix.length != 0 ? working : ".";
        lookUsable = platform::candidatesForFile(at, *imageState, candidates, maxCandidates, candidateCount);
    }
    if (!lookUsable) {
        return true;
    }
    // Letters of either case: on a file system that does not tell them
    // apart, another case is the same name.
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    for (int i = 0; i < candidateCount; ++i) {
        const char* a = candidates[i].name;
        const char* b = name;
        while (*a != '\0' && lower(*a) == lower(*b)) {
            ++a;
            ++b;
        }
        if (*a == '\0' && *b == '\0') {
            return true;
        }
    }
    return false;
}

const char* OutputFolder::make()
{
    if (made || working == nullptr || *working == '\0') {
        return nullptr;
    }
    const char* reason = platform::makeDirectories(working);
    made = reason == nullptr;
    return reason;
}

platform::LockResult OutputFolder::lock(bool wait)
{
    const char* at = working != nullptr && *working != '\0' ? working : ".";
    platform::LockResult result = platform::lockDirectory(at, wait);
    // Taken away by the run that held it; made again, once, here.
    if (result == platform::LockResult::gone && at != working) {
        return platform::LockResult::failed;
    }
    if (result == platform::LockResult::gone) {
        made = false;
        if (make() != nullptr) {
            return platform::LockResult::failed;
        }
        result = platform::lockDirectory(at, wait);
    }
    // Names alone from here on, in the directory held.
    if (platform::holdsDirectory()) {
        workingPrefix.length = 0;
    }
    if (result == platform::LockResult::taken) {
        leftovers = platform::removeMatching(at, isLeftover);
    }
    return result;
}

void OutputFolder::finish()
{
    if (syncing && wroteAny) {
        platform::syncDirectory();
    }
    if (wroteAny) {
        platform::forgetMadeDirectories();
    } else {
        platform::removeMadeDirectories();
    }
    platform::unlockDirectory();
    composePrefix(workingPrefix, working);
}

const char* OutputFolder::pathOf(const char* name)
{
    if (!compose(shownPath, shownPrefix, "%s", name, 0)) {
        return name;
    }
    return shownPath;
}

const char* OutputFolder::temporaryPathOf(const char* name, int attempt)
{
    if (!compose(shownTemporaryPath, shownPrefix, temporaryFormat, name, attempt)) {
        return name;
    }
    return shownTemporaryPath;
}

// Writes the bytes in one write and closes the file, synced first when
// asked; the reason of a failure, else nullptr.
const char* OutputFolder::put(int output, const unsigned char* data, int length)
{
    errno = 0;
    if (!platform::writeOutput(output, data, static_cast<std::size_t>(length)) ||
        (syncing && !platform::syncOutput(output))) {
        const int error = errno;
        platform::closeOutput(output);
        return systemReason(error);
    }
    errno = 0;
    if (!platform::closeOutput(output)) {
        return systemReason(errno);
    }
    return nullptr;
}

int OutputFolder::createTemporary(const char* name, WriteOutcome& outcome, const char*& reason)
{
    outcome = WriteOutcome::failed;
    int output = -1;
    for (int attempt = 0; attempt < maxTemporaryNames && output < 0; ++attempt) {
        if (!compose(temporaryPath, workingPrefix, temporaryFormat, name, attempt)) {
            reason = systemReason(ENAMETOOLONG);
            return -1;
        }
        attemptInUse = attempt;
        // An interrupt waits while the file comes into being, so that it
        // is never left behind, nor another's file of that name removed:
        // it is named to the interrupt only once interrupts are held.
        platform::holdInterrupts();
        platform::setTemporaryFile(temporaryPath);
        errno = 0;
        output = platform::createExclusive(temporaryPath);
        const int error = errno;
        if (output < 0) {
            platform::setTemporaryFile(nullptr);
        }
        platform::releaseInterrupts();
        if (output < 0 && error != EEXIST) {
            reason = systemReason(error);
            return -1;
        }
    }
    if (output < 0) {
        outcome = WriteOutcome::noFreeName;
    }
    return output;
}

WriteOutcome OutputFolder::giveName(bool keepExisting, const char*& reason)
{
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
        lastTemporaryError = fromLeftError;
        platform::setTemporaryFile(nullptr);
        outcome = WriteOutcome::writtenTemporaryLeft;
    } else {
        platform::setTemporaryFile(nullptr);
    }
    platform::releaseInterrupts();
    return outcome;
}

WriteOutcome OutputFolder::write(const char* name, const unsigned char* data, int length, bool keepExisting,
                                 const char*& reason)
{
    reason = nullptr;
    lastTemporaryError = 0;
    attemptInUse = 0;
    if (!compose(finalPath, workingPrefix, "%s", name, 0)) {
        reason = systemReason(ENAMETOOLONG);
        return WriteOutcome::failed;
    }
    // The image is read through to the end of the run; an output of its
    // name (or a link to it) would put a cut in its place.
    if (imageState != nullptr && mayBeImage(name) && platform::isSameFile(finalPath, *imageState)) {
        return WriteOutcome::isImage;
    }
    WriteOutcome outcome = WriteOutcome::failed;
    const int output = createTemporary(name, outcome, reason);
    if (output < 0) {
        return outcome;
    }

    reason = put(output, data, length);
    if (reason != nullptr) {
        reason = giveUp(reason);
        return WriteOutcome::failed;
    }

    outcome = giveName(keepExisting, reason);
    if (outcome == WriteOutcome::written || outcome == WriteOutcome::writtenTemporaryLeft) {
        wroteAny = true;
    }
    return outcome;
}
