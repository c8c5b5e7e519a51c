#include "utf8.h"

namespace {

// The bytes a sequence's second byte may be, by its lead byte: narrower
// than a continuation byte's where the lead alone would allow an overlong
// form (E0, F0), a surrogate (ED) or a code point past U+10FFFF (F4).
struct SecondByte {
    unsigned char low;
    unsigned char high;
};

SecondByte secondByteOf(unsigned char lead)
{
    switch (lead) {
    case 0xE0: return {0xA0, 0xBF};
    case 0xED: return {0x80, 0x9F};
    case 0xF0: return {0x90, 0xBF};
    case 0xF4: return {0x80, 0x8F};
    default: return {0x80, 0xBF};
    }
}

int lengthOf(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;  // a continuation byte, an overlong pair's lead, or past U+10FFFF
}

}  // namespace

int utf8SequenceLength(const unsigned char* p, int left)
{
    const int length = left > 0 ? lengthOf(p[0]) : 0;
    if (length <= 1 || left < 2) {
        return length;
    }
    const SecondByte second = secondByteOf(p[0]);
    if (p[1] < second.low || p[1] > second.high) {
        return 0;
    }
    for (int i = 2; i < length && i < left; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}
