// The user's language, chosen among the catalogue's by gettext's rules: the
// first of LC_ALL, LC_MESSAGES and LANG that is set names the locale (on
// Windows, LANG or the interface's language); in the C or POSIX locale the
// words are English. Otherwise LANGUAGE, a list such as "ja:en", names the
// languages wanted first to last, and the first the catalogue has is
// taken (English when it has none of them); without LANGUAGE the locale's
// own language is. "ja_JP.UTF-8", "ja-JP" and "ja" all name Japanese.
#ifndef D88CUT_APP_LANGUAGE_CHOICE_H
#define D88CUT_APP_LANGUAGE_CHOICE_H

#include <cstdio>

#include "catalogue.h"
#include "language.h"

// The index into catalogueLanguages of the language `sources` choose.
int chooseLanguage(const platform::LanguageSources& sources);

// The user's language (chosen when `language` is still -1, and kept
// there), in the encoding text written to `stream` (stdout or stderr)
// takes: UTF-8 on a Windows console, else the locale's
// (platform::textEncoding).
Voice userVoice(std::FILE* stream, int& language);

#endif
