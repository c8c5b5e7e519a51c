/*
 * Turns archive member paths into folder names that are distinct within one MemberFolders object.
 * Each name is the member's last path part without its extension, with refused bytes replaced and
 * device names altered, then numbered if an earlier member already took it. The names stay in the
 * object's own array, and the pointer handed back points into it.
 */
#include "member_folder.h"

#include <cstdio>
#include <cstring>

namespace {

// Folds ASCII case only, so "GAME" equals "game" while other UTF-8 letters must match byte for
// byte.
bool sameLetters(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) {
            return false;
        }
    }
    // Both must have ended here; a mere prefix is no match.
    return *a == *b;
}

// Bytes from 0x80 up pass, which keeps UTF-8 letters whole.
bool refusedByte(unsigned char c)
{
    return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

// A device name of Windows, with or without an extension.
bool reserved(const char* name)
{
    static const char* const devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    char stem[16];
    std::size_t length = std::strcspn(name, ".");
    if (length >= sizeof stem) {
        return false;
    }
    std::memcpy(stem, name, length);
    stem[length] = '\0';
    for (const char* device : devices) {
        if (sameLetters(stem, device)) {
            return true;
        }
    }
    if (length == 4 && stem[3] >= '1' && stem[3] <= '9') {
        stem[3] = '\0';
        return sameLetters(stem, "com") || sameLetters(stem, "lpt");
    }
    return false;
}

// The last part of `member`, without its extension, made safe, into `out`.
void safeStem(const char* member, char* out, int size)
{
    const char* base = member;
    for (const char* p = member; *p != '\0'; ++p) {
        if ((*p == '/' || *p == '\\') && p[1] != '\0') {
            base = p + 1;
        }
    }
    // Only the last extension goes: "a/Game.v1.d88" gives "Game.v1". A leading dot starts no
    // extension.
    const char* dot = std::strrchr(base, '.');
    std::size_t length = dot != nullptr && dot != base ? static_cast<std::size_t>(dot - base) : std::strlen(base);
    if (length > static_cast<std::size_t>(size - 1)) {
        length = static_cast<std::size_t>(size - 1);
        // Not in the middle of a UTF-8 sequence.
        while (length > 0 && (static_cast<unsigned char>(base[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    for (std::size_t i = 0; i < length; ++i) {
        out[i] = refusedByte(static_cast<unsigned char>(base[i])) ? '_' : base[i];
    }
    // Windows drops trailing spaces and dots, so two different names could otherwise meet in one
    // folder.
    while (length > 0 && (out[length - 1] == ' ' || out[length - 1] == '.')) {
        --length;
    }
    out[length] = '\0';
    if (length == 0) {
        std::snprintf(out, static_cast<std::size_t>(size), "disk");
    } else if (reserved(out) && length + 1 < static_cast<std::size_t>(size)) {
        out[length] = '_';
        out[length + 1] = '\0';
    }
}

}  // namespace

bool MemberFolders::given(const char* name) const
{
    for (int i = 0; i < count; ++i) {
        if (sameLetters(names[i], name)) {
            return true;
        }
    }
    return false;
}

const char* MemberFolders::add(const char* member)
{
    if (count >= maxMemberFolders) {
        return nullptr;
    }
    char* name = names[count];
    char stem[maxMemberFolderName + 1];
    safeStem(member, stem, sizeof stem);
    std::snprintf(name, sizeof names[count], "%s", stem);
    // The new slot is not yet counted, so given() compares it with earlier names only. After
    // "game", "GAME" becomes "GAME (2)".
    for (int number = 2; given(name); ++number) {
        std::snprintf(name, sizeof names[count], "%s (%d)", stem, number);
    }
    ++count;
    return name;
}
