// How Windows reads the parts of a path: where its root (a drive, a share,
// a \\?\ prefix) ends, and the names it changes or takes for a device.
// Portable code, so that the rules are tested on every system; only the
// Windows side of the platform layer uses them.
#ifndef D88CUT_PLATFORM_WINDOWS_PATHS_H
#define D88CUT_PLATFORM_WINDOWS_PATHS_H

#include "platform.h"

namespace platform {
namespace windows {

template <typename Char>
bool isSeparator(Char ch)
{
    return ch == '\\' || ch == '/';
}

// The part of `path` no directory can be made of: a drive ("C:", "C:\"),
// the root of the current drive, a UNC share ("\\server\share\") and the
// "\\?\" and "\\.\" forms of these. For UTF-16 and UTF-8 paths alike.
template <typename Char>
int rootLength(const Char* path)
{
    int at = 0;
    // Skips one component and the separator after it.
    auto skipComponent = [&]() {
        while (path[at] != '\0' && !isSeparator(path[at])) {
            ++at;
        }
        if (path[at] != '\0') {
            ++at;
        }
    };
    if (isSeparator(path[0]) && isSeparator(path[1])) {
        if ((path[2] == '?' || path[2] == '.') && isSeparator(path[3])) {
            at = 4;
            if ((path[4] == 'U' || path[4] == 'u') && (path[5] == 'N' || path[5] == 'n') &&
                (path[6] == 'C' || path[6] == 'c') && isSeparator(path[7])) {
                at = 8;
                skipComponent();
                skipComponent();
            } else {
                skipComponent();
            }
        } else {
            at = 2;
            skipComponent();
            skipComponent();
        }
        return at;
    }
    if (path[0] != '\0' && path[1] == ':') {
        return isSeparator(path[2]) ? 3 : 2;
    }
    return isSeparator(path[0]) ? 1 : 0;
}

// The first part of the UTF-8 `path` that Windows would not take as
// written (see platform::pathProblem); `part` and `partLength` give it.
PathProblem pathProblem(const char* path, const char*& part, int& partLength);

}  // namespace windows
}  // namespace platform

#endif
