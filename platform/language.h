// Where the user's language is read from, which differs by system: on
// POSIX systems the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); on
// Windows LANGUAGE and LANG when set, then the user's language of the
// system's interface. The choosing among them is the application's.
#ifndef D88CUT_PLATFORM_LANGUAGE_H
#define D88CUT_PLATFORM_LANGUAGE_H

namespace platform {

// Each is nullptr when it says nothing. `system` is the language the system
// gives when no variable names a locale ("ja" from Windows), nullptr where
// the locale then is C (POSIX).
struct LanguageSources {
    const char* language = nullptr;    // LANGUAGE: a list, "ja:en"
    const char* lcAll = nullptr;       // LC_ALL
    const char* lcMessages = nullptr;  // LC_MESSAGES
    const char* lang = nullptr;        // LANG
    const char* system = nullptr;
};

// What this system says of the user's language, read now.
LanguageSources languageSources();

// Whether the tool's manual is README.txt beside the program (Windows)
// rather than a man page.
bool manualIsReadme();

// The program's name as the lines begin with it: on Windows its file name
// without its folder or ".exe" (argv[0] is the whole path there); elsewhere
// `argv0` as it was given.
const char* programName(const char* argv0);

}  // namespace platform

#endif
