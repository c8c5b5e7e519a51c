// The run's outcome as one JSON document: what `--json` prints and what the
// browser page draws from. Its shape is in the README.
#ifndef D88CUT_APP_JSON_REPORT_H
#define D88CUT_APP_JSON_REPORT_H

#include "outcome.h"

// Composes the document of `outcome` (of the image `image`, ended with
// `status`) into the tool's own buffer and returns it, ended by a line
// feed; nullptr when it does not fit there, and the run must fail.
const char* composeOutcomeJson(const RunOutcome& outcome, const char* image, int status);

// The document of an archive, in parts printed one after another:
// {"archive": {"name", "kind"}, "members": [MEMBER, ...], "status": N}. A
// member has its "name", its "kind" (an image's "d88", a file's kind as the
// image check names it, or "protected", "damaged", "too-large",
// "unreadable"), its "problem" in words when it has one, and an image's
// "document" as composeOutcomeJson makes it. Each returns storage of its
// own, good until the next call; composeMemberJson gives nullptr when the
// image's document does not fit in it.
const char* composeArchiveHeadJson(const char* archive, const char* kind);
const char* composeMemberJson(bool first, const char* name, const char* kind, const char* problem,
                              const char* imageDocument);
const char* composeArchiveEndJson(bool empty, int status);

class Console;

// Writes a document, or a part of one, to standard output; nullptr, one
// that did not fit, fails the output instead (ENOBUFS), so that the run
// ends with status 1 and says so.
void putJson(Console& console, const char* text);

// The document of the last run composed, or "" before any.
const char* lastOutcomeJson();

#endif
