// The user's language on Windows: LANGUAGE and LANG when set, else the
// language of the user's interface.
#ifdef _WIN32

#include "language.h"
#include "process_state.h"

#include <cstdlib>
#include <cstring>

#include <windows.h>

namespace platform {

LanguageSources languageSources()
{
    char* const code = process.languageCode;
    constexpr int codeSize = sizeof process.languageCode;
    // Windows is asked once per process; a failure is remembered too, as an empty code, which is
    // reported as nullptr below. The pointer handed out is into `process`, not a copy.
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

const char* programName(const char* argv0)
{
    static char name[256];
    const char* start = argv0;
    for (const char* at = argv0; *at != '\0'; ++at) {
        if (*at == '\\' || *at == '/' || *at == ':') {
            start = at + 1;
        }
    }
    std::size_t length = std::strlen(start);
    // A name that does not fit is returned whole, still with its extension, as a pointer into
    // `argv0`.
    if (length >= sizeof name) {
        return start;
    }
    std::memcpy(name, start, length + 1);
    // "C:\bin\tool.EXE" gives "tool"; a file named just ".exe" keeps its name, being no longer
    // than 4.
    if (length > 4 && _stricmp(name + length - 4, ".exe") == 0) {
        name[length - 4] = '\0';
    }
    // A path that ends in a separator leaves no name, so `argv0` is returned.
    return name[0] != '\0' ? name : argv0;
}

bool manualIsReadme()
{
    return true;
}

}  // namespace platform

#endif
