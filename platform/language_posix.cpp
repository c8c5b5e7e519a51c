// The user's language on POSIX systems and in the browser: the environment
// alone.
#ifndef _WIN32

#include "language.h"

#include <cstdlib>

namespace platform {

LanguageSources languageSources()
{
    LanguageSources sources;
    sources.language = std::getenv("LANGUAGE");
    sources.lcAll = std::getenv("LC_ALL");
    sources.lcMessages = std::getenv("LC_MESSAGES");
    sources.lang = std::getenv("LANG");
    return sources;
}

const char* programName(const char* argv0)
{
    return argv0;
}

bool manualIsReadme()
{
    return false;
}

}  // namespace platform

#endif
