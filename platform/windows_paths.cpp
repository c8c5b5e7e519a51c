/*
 * Finds the first component of a UTF-8 path that Windows would alter or treat as a device.
 * pathProblem passes over the root with rootLength, splits the rest at either slash and tests
 * components from left to right, stopping at the first problem. The trailing space and dot are
 * tested before isReservedName, so "NUL " is a trailingSpace. Nothing is kept between calls.
 */
#include "windows_paths.h"

namespace platform {
namespace windows {

namespace {

// `upper` must be in capitals, as only `text` is folded, and only in ASCII. The last check rejects
// a mere beginning, such as "CO" against "CON".
bool sameLetters(const char* text, int length, const char* upper)
{
    for (int i = 0; i < length; ++i) {
        const char ch = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (upper[i] == '\0' || ch != upper[i]) {
            return false;
        }
    }
    return upper[length] == '\0';
}

// Whether the part `text` (`length` bytes of UTF-8) is a name Windows keeps
// for a device: the part before its first dot, less trailing spaces, is
// one of them.
bool isReservedName(const char* text, int length)
{
    int base = 0;
    while (base < length && text[base] != '.') {
        ++base;
    }
    // "nul .txt" has a base of 4 bytes at the dot and 3 after this, so it matches NUL.
    while (base > 0 && text[base - 1] == ' ') {
        --base;
    }
    static const char* const names[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* name : names) {
        if (sameLetters(text, base, name)) {
            return true;
        }
    }
    // COM1-COM9 and LPT1-LPT9, and with the superscript digits 1, 2 and 3
    // (U+00B9, U+00B2, U+00B3).
    if (base < 4 || !(sameLetters(text, 3, "COM") || sameLetters(text, 3, "LPT"))) {
        return false;
    }
    if (base == 4) {
        return text[3] >= '1' && text[3] <= '9';
    }
    // A superscript digit is two bytes in UTF-8, which makes the base 3 + 2 = 5.
    return base == 5 && static_cast<unsigned char>(text[3]) == 0xc2 &&
           (static_cast<unsigned char>(text[4]) == 0xb9 || static_cast<unsigned char>(text[4]) == 0xb2 ||
            static_cast<unsigned char>(text[4]) == 0xb3);
}

}  // namespace

// `part` points into `path` and is not terminated; with no problem it stays null and `partLength`
// 0.
PathProblem pathProblem(const char* path, const char*& part, int& partLength)
{
    part = nullptr;
    partLength = 0;
    int at = rootLength(path);
    while (path[at] != '\0') {
        while (isSeparator(path[at])) {
            ++at;
        }
        const int start = at;
        while (path[at] != '\0' && !isSeparator(path[at])) {
            ++at;
        }
        const int length = at - start;
        const char* text = path + start;
        // A separator at the end leaves an empty part; skipping it keeps text[length - 1] in
        // range. "..." is not exempt and counts as trailingDot.
        if (length == 0 || (length == 1 && text[0] == '.') || (length == 2 && text[0] == '.' && text[1] == '.')) {
            continue;
        }
        PathProblem problem = PathProblem::none;
        if (text[length - 1] == ' ') {
            problem = PathProblem::trailingSpace;
        } else if (text[length - 1] == '.') {
            problem = PathProblem::trailingDot;
        } else if (isReservedName(text, length)) {
            problem = PathProblem::reservedName;
        }
        if (problem != PathProblem::none) {
            part = text;
            partLength = length;
            return problem;
        }
    }
    return PathProblem::none;
}

}  // namespace windows
}  // namespace platform
