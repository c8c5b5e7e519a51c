// The catalogue's sentences with their arguments: {1} to {9} in a sentence
// stand for its arguments, in any order a translation puts them; any other
// brace is itself. Written into the caller's buffer, with no allocation.
#ifndef D88CUT_APP_FORMAT_TEXT_H
#define D88CUT_APP_FORMAT_TEXT_H

#include <initializer_list>

// One argument: a text, or a number written in decimal.
class TextArgument {
public:
    TextArgument(const char* text) : given(text != nullptr ? text : "") {}
    TextArgument(long number);
    TextArgument(int number) : TextArgument(static_cast<long>(number)) {}
    TextArgument(const TextArgument& other);
    TextArgument& operator=(const TextArgument&) = delete;

    const char* text() const { return given != nullptr ? given : digits; }

private:
    const char* given = nullptr;
    char digits[24] = {};
};

// `sentence` with its arguments into `text` (`size` bytes, at least 1),
// always ended with '\0'. Returns the length written, or -1 when the whole
// did not fit: `text` then holds as much as fitted.
int formatText(char* text, int size, const char* sentence, std::initializer_list<TextArgument> arguments);

#endif
