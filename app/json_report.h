// The run's outcome as one JSON document: what `--json` prints and what the
// browser page draws from. Its shape is in the README.
#ifndef D88CUT_APP_JSON_REPORT_H
#define D88CUT_APP_JSON_REPORT_H

#include "outcome.h"

// The storage the documents are composed in: part of the run's context.
struct JsonRoom {
    // Room for 64 disks of fifty files each with their details, and long
    // names.
    static constexpr int documentSize = 4 * 1024 * 1024;
    char document[documentSize];
    bool composed;
    // A part of an archive's document: a member, with an image's document.
    char part[documentSize + 64 * 1024];
};

// Composes the document of `outcome` (of the image `image`, written into
// `folder` (nullptr: none), ended with `status`) into `room` and returns
// it, ended by a line feed.
const char* composeOutcomeJson(JsonRoom& room, const RunOutcome& outcome, OutputFolder* folder, const char* image,
                               int status);

// The document of an archive, in parts printed one after another:
// {"archive": {"name", "kind"}, "members": [MEMBER, ...], "status": N}. A
// member has its "name", its "kind" (an image's "d88", a file's kind as the
// image check names it, or "protected", "damaged", "too-large",
// "unreadable"), its "problem" in words when it has one, and an image's
// "document" as composeOutcomeJson makes it. Each returns storage of its
// in `room`, good until the next call.
const char* composeArchiveHeadJson(JsonRoom& room, const char* archive, const char* kind);
const char* composeMemberJson(JsonRoom& room, bool first, const char* name, const char* kind, const char* problem,
                              const char* imageDocument);
const char* composeArchiveEndJson(JsonRoom& room, bool empty, int status);

// The document last composed in `room`, or "" before any.
const char* lastOutcomeJson(const JsonRoom& room);

// The document of the last run of the process composed, or "" before any.
const char* lastOutcomeJson();

#endif
