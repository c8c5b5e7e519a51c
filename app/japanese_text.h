// The tool's two Japanese texts, "DISK 1 を認識しました." and
// "ファイルをオープンできません.", with their line ends, as the bytes of
// each encoding the tool writes them in.
#ifndef D88CUT_APP_JAPANESE_TEXT_H
#define D88CUT_APP_JAPANESE_TEXT_H

#include "platform.h"

enum class JapaneseLine {
    recognition,  // "DISK 1 を認識しました.\n": a disk is taken
    openFailure,  // "ファイルをオープンできません.\n": the image cannot be opened
};

// The bytes of `text` in `encoding`.
const char* japaneseText(JapaneseLine text, platform::TextEncoding encoding);

#endif
