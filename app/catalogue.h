// The catalogue of words: each sentence of po/d88cut.pot in every language
// of po/, in each encoding the tool writes, compiled into the tool's tables
// (catalogue_tables.cpp, made by cmake/catalogue.cmake). A sentence that
// says a number has a form for each plural of its language.
#ifndef D88CUT_APP_CATALOGUE_H
#define D88CUT_APP_CATALOGUE_H

#include "catalogue_keys.h"
#include "platform.h"

// Which form of a sentence a number takes, by the Plural-Forms of a PO
// file's header: plural=0, plural=(n != 1), plural=(n > 1).
enum class PluralRule { none, notOne, moreThanOne };

struct CatalogueLanguage {
    const char* name;  // the language's code, "en", "ja"
    PluralRule plural;
    // By platform::TextEncoding: two forms of each sentence, in the order
    // of Text.
    const char* const* texts[3];
};

// English first, then the translations.
extern const CatalogueLanguage catalogueLanguages[];
extern const int catalogueLanguageCount;

// In whose words and in which encoding a text goes out.
struct Voice {
    int language = 0;  // index into catalogueLanguages
    platform::TextEncoding encoding = platform::TextEncoding::utf8;
};

// English in UTF-8: for what is read as UTF-8 whatever the locale (the
// JSON document); its sentences are ASCII but for the two fixed Japanese
// texts (japanese_text.h).
constexpr Voice englishVoice{};

// The sentence `text` as `voice` says it, in the form for `count`.
const char* words(const Voice& voice, Text text, long count = 1);

#endif
