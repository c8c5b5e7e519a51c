// The user's language on Windows: LANGUAGE and LANG when set, else the
// language of the user's interface.
#ifdef _WIN32

#include "language.h"
#include "process_state.h"

#include <cstdlib>

#include <windows.h>

namespace platform {

LanguageSources languageSources()
{
    char* const code = process.languageCode;
    constexpr int codeSize = sizeof process.languageCode;
    if (!process.languageKnown) {
        const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
        if (GetLocaleInfoA(locale, LOCALE_SISO639LANGNAME, code, codeSize) == 0) {
            code[0] = '\0';
        }
        process.languageKnown = true;
    }
    LanguageSources sources;
    sources.language = std::getenv("LANGUAGE");
    sources.lang = std::getenv("LANG");
    sources.system = code[0] != '\0' ? code : nullptr;
    return sources;
}

bool manualIsReadme()
{
    return true;
}

}  // namespace platform

#endif
