// The system's errors in words: the common ones from the catalogue, in the
// user's language; any other in the system's own words.
#ifndef D88CUT_APP_ERROR_WORDS_H
#define D88CUT_APP_ERROR_WORDS_H

#include "catalogue.h"
#include "outcome.h"

// `error` (an errno value, or a Windows error negated: platform.h) as
// `voice` says it.
const char* systemErrorWords(int error, const Voice& voice);

// Why `file` could not be written.
const char* writeFailureWords(const FileOutcome& file, const Voice& voice);

#endif
