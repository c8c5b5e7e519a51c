#include "japanese_text.h"

namespace {

// One text in every encoding, by platform::TextEncoding. The Shift_JIS
// bytes (code page 932) are the texts themselves; the others say the same
// characters.
struct Encoded {
    const char* shiftJis;
    const char* utf8;
    const char* eucJp;
};

const Encoded texts[] = {
    // "DISK 1 を認識しました.\n"
    {
        "DISK 1 \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n",
        "DISK 1 \xe3\x82\x92\xe8\xaa\x8d\xe8\xad\x98\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f.\n",
        "DISK 1 \xa4\xf2\xc7\xa7\xbc\xb1\xa4\xb7\xa4\xde\xa4\xb7\xa4\xbf.\n",
    },
    // "ファイルをオープンできません.\n"
    {
        "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76"
        "\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n",
        "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\x92\xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x97"
        "\xe3\x83\xb3\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93.\n",
        "\xa5\xd5\xa5\xa1\xa5\xa4\xa5\xeb\xa4\xf2\xa5\xaa\xa1\xbc\xa5\xd7"
        "\xa5\xf3\xa4\xc7\xa4\xad\xa4\xde\xa4\xbb\xa4\xf3.\n",
    },
};
static_assert(sizeof texts / sizeof texts[0] == static_cast<int>(JapaneseLine::openFailure) + 1,
              "every text in every encoding");

}  // namespace

const char* japaneseText(JapaneseLine text, platform::TextEncoding encoding)
{
    const Encoded& encoded = texts[static_cast<int>(text)];
    switch (encoding) {
    case platform::TextEncoding::utf8:
        return encoded.utf8;
    case platform::TextEncoding::eucJp:
        return encoded.eucJp;
    case platform::TextEncoding::shiftJis:
        break;
    }
    return encoded.shiftJis;
}
