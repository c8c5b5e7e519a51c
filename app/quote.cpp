#include "quote.h"

#include <cstring>

#include "platform.h"
#include "utf8.h"

namespace {

bool isControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7f;
}

// The length of the valid UTF-8 sequence at `text`; 0 when there is none.
// The C1 controls U+0080 to U+009F count as none: a terminal may take them
// as commands.
int sequenceLength(const unsigned char* text)
{
    const int length = utf8SequenceLength(text, 4);  // the name's NUL ends any sequence
    return length == 2 && text[0] == 0xc2 && text[1] < 0xa0 ? 0 : length;
}

// How many bytes from `text` on go out as they are (0: the byte there is
// escaped).
int plainLength(const unsigned char* text, bool utf8)
{
    if (isControl(text[0])) {
        return 0;
    }
    if (!utf8 || text[0] < 0x80) {
        return 1;
    }
    return sequenceLength(text);
}

// Appends to a bounded buffer, keeping room for the closing quote and the
// NUL; once something does not fit, nothing more goes in.
struct Writer {
    char* out;
    int size;
    int used;
    bool full;

    bool put(const char* text, int length)
    {
        if (full || used + length > size - 2) {
            full = true;
            return false;
        }
        std::memcpy(out + used, text, static_cast<std::size_t>(length));
        used += length;
        return true;
    }
};

// The escape of `byte` inside $'...': \n and its like, else three octal
// digits.
int escape(unsigned char byte, char* text)
{
    static const char letters[] = {'a', 'b', 't', 'n', 'v', 'f', 'r'};
    text[0] = '\\';
    if (byte >= 0x07 && byte <= 0x0d) {
        text[1] = letters[byte - 0x07];
        return 2;
    }
    text[1] = static_cast<char>('0' + ((byte >> 6) & 7));
    text[2] = static_cast<char>('0' + ((byte >> 3) & 7));
    text[3] = static_cast<char>('0' + (byte & 7));
    return 4;
}

}  // namespace

bool needsQuoting(const char* name, bool utf8)
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(name);
    while (*text != 0) {
        const int length = plainLength(text, utf8);
        if (length == 0) {
            return true;
        }
        text += length;
    }
    return false;
}

const char* quoteName(const char* name, bool utf8, char* out, int size)
{
    if (!needsQuoting(name, utf8) || size < 3) {
        return name;
    }
    Writer writer{out, size, 0, false};
    // Plain bytes stand in '...', escaped ones in $'...'; a quote in the
    // name is '\'' between the two.
    writer.put("'", 1);
    bool escaping = false;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(name);
    while (*text != 0 && !writer.full) {
        const int length = plainLength(text, utf8);
        if (length == 0) {
            char code[4];
            const int codeLength = escape(*text, code);
            if (!escaping && !writer.put("'$'", 3)) {
                break;
            }
            escaping = true;
            if (!writer.put(code, codeLength)) {
                break;
            }
            ++text;
            continue;
        }
        if (*text == '\'') {
            if (!writer.put("'\\''", 4)) {
                break;
            }
            escaping = false;
        } else {
            if (escaping && !writer.put("''", 2)) {
                break;
            }
            escaping = false;
            if (!writer.put(reinterpret_cast<const char*>(text), length)) {
                break;
            }
        }
        text += length;
    }
    out[writer.used++] = '\'';
    out[writer.used] = '\0';
    return out;
}

const char* quoted(const char* name)
{
    // A line names at most three paths.
    constexpr int slots = 4;
    constexpr int slotSize = 64 * 1024;
    static char storage[slots][slotSize];
    static int next = 0;
    char* out = storage[next];
    next = (next + 1) % slots;
    return quoteName(name, localeIsUtf8(), out, slotSize);
}

bool localeIsUtf8()
{
    return platform::textEncoding() == platform::TextEncoding::utf8;
}
