// The tool's two fixed Japanese texts, "DISK 1 を認識しました." and
// "ファイルをオープンできません.", with their line ends: sentences of the
// catalogue that every language says alike, so that in the C locale they
// stay the Shift_JIS bytes they have always been.
#ifndef D88CUT_APP_JAPANESE_TEXT_H
#define D88CUT_APP_JAPANESE_TEXT_H

#include "catalogue.h"

enum class JapaneseLine {
    recognition,  // "DISK 1 を認識しました.\n": a disk is taken
    openFailure,  // "ファイルをオープンできません.\n": the image cannot be opened
};

// The bytes of `text` as `voice` says it, in its encoding.
const char* japaneseText(JapaneseLine text, const Voice& voice);

#endif
