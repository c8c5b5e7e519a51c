// Names as the diagnostics print them: a name that holds a control
// character (a byte below 0x20, or 0x7F), or in a UTF-8 locale a byte that
// is no part of a valid UTF-8 sequence, is printed quoted the way a shell
// reads it back, 'x'$'\n''y', so that a line stays one line and nothing
// in a name reaches the terminal as a command. Every other name is printed
// as it is.
#ifndef D88CUT_APP_QUOTE_H
#define D88CUT_APP_QUOTE_H

// Whether `name` must be quoted; `utf8` says whether the user's locale is
// UTF-8 (otherwise bytes from 0x80 on are taken as they are).
bool needsQuoting(const char* name, bool utf8);

// `name` quoted into `out` (`size` bytes, always NUL-ended) when it needs
// it; a quoted form too long for `out` is cut short, still closed. Returns
// `name` itself when it needs no quoting, else `out`.
const char* quoteName(const char* name, bool utf8, char* out, int size);

// Whether names are taken as UTF-8: the user's locale is a UTF-8 one.
bool localeIsUtf8();

// The storage quoted names are kept in, in turn: a line names at most
// three paths.
struct QuoteRing {
    static constexpr int slots = 4;
    static constexpr int slotSize = 64 * 1024;
    char storage[slots][slotSize];
    int next;
};

// `name` as a line prints it, in the user's locale; in a slot of `ring`
// that stays valid for the next three calls.
const char* quoted(QuoteRing& ring, const char* name);

#endif
