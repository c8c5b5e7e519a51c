/*
 * Copies a sentence piece by piece into a fixed buffer, putting an argument's text where its
 * placeholder stands. Numbers become decimal text when the argument is built, so the formatting
 * handles only strings. The first piece that does not fit is cut, ends the loop and makes the
 * result -1.
 */
#include "format_text.h"

#include <cstring>

TextArgument::TextArgument(long number)
{
    char reversed[sizeof digits];
    int count = 0;
    // The magnitude as unsigned, so that the most negative number has one.
    unsigned long magnitude = number < 0 ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
    // Runs at least once, so that 0 gives a digit; 120 is gathered as "021" and turned round
    // below.
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int at = 0;
    if (number < 0) {
        digits[at++] = '-';
    }
    while (count > 0) {
        digits[at++] = reversed[--count];
    }
    digits[at] = '\0';
}

TextArgument::TextArgument(const TextArgument& other) : given(other.given)
{
    // A number's text lives inside its object, so a copy needs digits of its own.
    std::memcpy(digits, other.digits, sizeof digits);
}

int formatText(char* text, int size, const char* sentence, std::initializer_list<TextArgument> arguments)
{
    if (size < 1) {
        return -1;
    }
    int used = 0;
    bool whole = true;
    auto put = [&](const char* from, std::size_t length) {
        // One byte stays free for the '\0'.
        const std::size_t room = static_cast<std::size_t>(size - 1 - used);
        if (length > room) {
            length = room;
            whole = false;
        }
        std::memcpy(text + used, from, length);
        used += static_cast<int>(length);
    };
    const char* at = sentence;
    while (*at != '\0' && whole) {
        const char* brace = std::strchr(at, '{');
        if (brace == nullptr) {
            put(at, std::strlen(at));
            break;
        }
        const int index = brace[1] >= '1' && brace[1] <= '9' && brace[2] == '}' ? brace[1] - '1' : -1;
        // With two arguments, "{3}" is plain text: the brace is copied and the scan goes on behind
        // it.
        if (index < 0 || static_cast<std::size_t>(index) >= arguments.size()) {
            put(at, static_cast<std::size_t>(brace - at) + 1);
            at = brace + 1;
            continue;
        }
        put(at, static_cast<std::size_t>(brace - at));
        const char* argument = arguments.begin()[index].text();
        // Not scanned again, so a "{1}" within a file name stays.
        put(argument, std::strlen(argument));
        at = brace + 3;
    }
    text[used] = '\0';
    return whole ? used : -1;
}
