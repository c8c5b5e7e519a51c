// The user's language on Windows: LANGUAGE and LANG when set, else the
// language of the user's interface.
#ifdef _WIN32

#include "language.h"

#include <cstdlib>

#include <windows.h>

namespace platform {

LanguageSources languageSources()
{
    // The interface's language by its ISO 639 code ("ja"), read once.
    static char code[16] = "";
    static bool known = false;
    if (!known) {
        const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
        if (GetLocaleInfoA(locale, LOCALE_SISO639LANGNAME, code, sizeof code) == 0) {
            code[0] = '\0';
        }
        known = true;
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
