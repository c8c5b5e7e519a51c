// The one rule for UTF-8 that the JSON document, the quoting of names and
// the look at a file's first bytes share.
#include <gtest/gtest.h>

#include <cstring>

#include "utf8.h"

namespace {

struct Case {
    const char* what;
    const char* bytes;
    int left;    // the bytes looked at; -1 for the whole string and its NUL
    int length;  // what the rule gives
};

TEST(Utf8Test, WellFormedSequencesAndNothingElse)
{
    const Case cases[] = {
        {"ASCII", "A", -1, 1},
        {"two bytes, lowest", "\xC2\x80", -1, 2},
        {"three bytes", "\xE3\x81\x82", -1, 3},
        {"four bytes, highest", "\xF4\x8F\xBF\xBF", -1, 4},
        {"a continuation byte alone", "\x80", -1, 0},
        {"overlong pair", "\xC1\xBF", -1, 0},
        {"overlong three bytes", "\xE0\x9F\xBF", -1, 0},
        {"lowest three bytes", "\xE0\xA0\x80", -1, 3},
        {"surrogate", "\xED\xA0\x80", -1, 0},
        {"last before the surrogates", "\xED\x9F\xBF", -1, 3},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", -1, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", -1, 0},
        {"lead past F4", "\xF5\x80\x80\x80", -1, 0},
        {"ended by the NUL", "\xE3\x81", -1, 0},
        {"a bad third byte", "\xE3\x81\x41", -1, 0},
        {"cut short by the sample", "\xE3\x81", 2, 3},
        {"cut after its lead", "\xF0", 1, 4},
        {"cut short, second byte out of range", "\xE0\x80", 2, 0},
        {"nothing to look at", "A", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int left = c.left < 0 ? static_cast<int>(std::strlen(c.bytes)) + 1 : c.left;
        EXPECT_EQ(utf8SequenceLength(reinterpret_cast<const unsigned char*>(c.bytes), left), c.length);
    }
}

}  // namespace
