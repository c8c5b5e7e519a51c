#include "language_choice.h"

#include <cstring>

namespace {

bool isSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

// The length of the language code at the start of a locale's name: up to
// its territory, codeset or modifier.
int codeLength(const char* name, int length)
{
    int at = 0;
    while (at < length && name[at] != '_' && name[at] != '-' && name[at] != '.' && name[at] != '@') {
        ++at;
    }
    return at;
}

bool sameLetters(const char* a, const char* b, int length)
{
    for (int i = 0; i < length; ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (x != b[i]) {
            return false;
        }
    }
    return b[length] == '\0';
}

// Whether a name whose code is `code` bytes names the C locale, by any of
// its names: C, POSIX, C.UTF-8.
bool namesC(const char* name, int code)
{
    return (code == 1 && name[0] == 'C') || (code == 5 && std::strncmp(name, "POSIX", 5) == 0);
}

// The catalogue's language that `name` (`length` bytes) names; C and
// POSIX name English; -1 when the catalogue has no such language.
int languageNamed(const char* name, int length)
{
    const int code = codeLength(name, length);
    if (namesC(name, code)) {
        return 0;
    }
    for (int i = 0; i < catalogueLanguageCount; ++i) {
        if (code > 0 && sameLetters(name, catalogueLanguages[i].name, code)) {
            return i;
        }
    }
    return -1;
}

}  // namespace

int chooseLanguage(const platform::LanguageSources& sources)
{
    const char* const named[] = {sources.lcAll, sources.lcMessages, sources.lang, sources.system};
    const char* locale = nullptr;
    for (const char* candidate : named) {
        if (isSet(candidate)) {
            locale = candidate;
            break;
        }
    }
    if (locale == nullptr || namesC(locale, codeLength(locale, static_cast<int>(std::strlen(locale))))) {
        return 0;
    }
    if (isSet(sources.language)) {
        for (const char* entry = sources.language; *entry != '\0';) {
            const char* end = std::strchr(entry, ':');
            const int length = end != nullptr ? static_cast<int>(end - entry) : static_cast<int>(std::strlen(entry));
            const int language = languageNamed(entry, length);
            if (language >= 0) {
                return language;
            }
            entry += end != nullptr ? length + 1 : length;
        }
        return 0;
    }
    const int language = languageNamed(locale, static_cast<int>(std::strlen(locale)));
    return language >= 0 ? language : 0;
}

Voice userVoice(std::FILE* stream, int& language)
{
    if (language < 0) {
        language = chooseLanguage(platform::languageSources());
    }
    Voice voice;
    voice.language = language;
    voice.encoding = platform::isConsole(stream) ? platform::TextEncoding::utf8 : platform::textEncoding();
    return voice;
}
