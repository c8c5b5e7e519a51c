// The run's outcome as one JSON document: what `--json` prints and what the
// browser page draws from. Its shape is in the README.
#ifndef D88CUT_APP_JSON_REPORT_H
#define D88CUT_APP_JSON_REPORT_H

#include "outcome.h"

// Composes the document of `outcome` (of the image `image`, ended with
// `status`) into the tool's own buffer and returns it, ended by a line
// feed.
const char* composeOutcomeJson(const RunOutcome& outcome, const char* image, int status);

// The document of the last run composed, or "" before any.
const char* lastOutcomeJson();

#endif
