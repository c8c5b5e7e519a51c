#include "explorer_policy.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

bool isSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

// Windows drops trailing dots and spaces from a name.
int trimmedLength(const char* name, int length)
{
    while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) {
        --length;
    }
    return length;
}

// Where the file name of `path` starts: after the last separator, or after
// the drive of "C:name".
int nameStart(const char* path)
{
    int start = 0;
    for (int i = 0; path[i] != '\0'; ++i) {
        if (isSeparator(path[i]) || (i == 1 && path[1] == ':')) {
            start = i + 1;
        }
    }
    return start;
}

constexpr char ownNameSuffix[] = "_files";

// The exit statuses of the tool, by how much they tell: trouble first.
constexpr int statusTrouble = 1;
constexpr int statusSomeNotCut = 2;
constexpr int statusNoneTaken = 3;

int weight(int status)
{
    switch (status) {
    case 0:
        return 0;
    case statusNoneTaken:
        return 1;
    case statusSomeNotCut:
        return 2;
    default:
        return 3;
    }
}

}  // namespace

bool isExplorerStart(int consoleProcesses, bool onConsole, int argc, const char* const* argv)
{
    if (consoleProcesses != 1 || !onConsole) {
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            return false;
        }
    }
    return true;
}

bool folderForImage(const char* image, char* folder, int size)
{
    const int start = nameStart(image);
    const char* name = image + start;
    const int nameLength = trimmedLength(name, static_cast<int>(std::strlen(name)));
    if (nameLength == 0) {
        return false;
    }
    int dot = nameLength - 1;
    while (dot > 0 && name[dot] != '.') {
        --dot;
    }
    // A leading dot starts a name, not an extension.
    const int stemLength = dot > 0 ? trimmedLength(name, dot) : 0;
    const bool ownName = stemLength == 0;
    const int length = ownName ? nameLength : stemLength;
    const int suffix = ownName ? static_cast<int>(sizeof ownNameSuffix) - 1 : 0;
    if (start + length + suffix >= size) {
        return false;
    }
    std::memcpy(folder, image, static_cast<std::size_t>(start + length));
    std::memcpy(folder + start + length, ownNameSuffix, static_cast<std::size_t>(suffix));
    folder[start + length + suffix] = '\0';
    return true;
}

int combinedStatus(int sofar, int status)
{
    const int normal = weight(status) == 3 ? statusTrouble : status;
    return weight(normal) > weight(sofar) ? normal : sofar;
}

void describeOutcome(const char* image, const char* folder, bool folderHolds, int status, char* text, int size)
{
    if (size < 2) {
        return;
    }
    const char* name = image + nameStart(image);
    const std::size_t room = static_cast<std::size_t>(size);
    int used = 0;
    if (folder == nullptr) {
        used = std::snprintf(text, room, "%s: no folder can be named after it; nothing was cut\n", name);
    } else if (status == 0) {
        used = std::snprintf(text, room, "%s: the fifty files are in %s\n", name, folder);
    } else if (status == statusSomeNotCut) {
        used = std::snprintf(text, room, "%s: some files could not be cut, see the lines above; the others are in %s\n",
                             name, folder);
    } else if (status == statusNoneTaken) {
        used = std::snprintf(text, room, "%s: nothing was cut: it is not the known disk, or not a D88 image\n", name);
    } else if (folderHolds) {
        used = std::snprintf(text, room, "%s: not all went well, see the lines above; any files cut are in %s\n", name,
                             folder);
    } else {
        used = std::snprintf(text, room, "%s: not all went well, see the lines above; nothing was cut\n", name);
    }
    // Cut short, it still ends as a line.
    if (used < 0 || used > size - 2) {
        text[size - 2] = '\n';
        text[size - 1] = '\0';
    }
}

}  // namespace platform
