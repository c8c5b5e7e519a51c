// The run's outcome as one JSON document: what `--json` prints and what the
// browser page draws from. Its shape is in the README.
#ifndef D88CUT_APP_JSON_REPORT_H
#define D88CUT_APP_JSON_REPORT_H

#include "cut_table.h"
#include "d88_format.h"
#include "outcome.h"

// The storage the documents are composed in: part of the run's context.
struct JsonRoom {
    // Room for every disk the reader indexes, each with every file of the
    // cut table, at the most their entries take with their longest words (a
    // file's detail, the words of where it stopped and of its damage), and
    // for the image's name and kind. A document that does not fit is not
    // composed.
    static constexpr int fileRoom = 1280;
    static constexpr int diskRoom = 256;
    static constexpr int imageRoom = 8 * 1024;
    static constexpr int documentSize = imageRoom + maxDisks * (diskRoom + cutCount * fileRoom);
    char document[documentSize];
    bool composed;
    // A part of an archive's document: a member, with an image's document.
    char part[documentSize + 64 * 1024];
};

// Composes the document of `outcome` (of the image `image`, written into
// `folder` (nullptr: none), ended with `status`) into `room` and returns
// it, ended by a line feed; nullptr when it does not fit there, and the
// run must fail.
const char* composeOutcomeJson(JsonRoom& room, const RunOutcome& outcome, OutputFolder* folder, const char* image,
                               int status);

// The document of an archive, in parts printed one after another:
// {"archive": {"name", "kind"}, "members": [MEMBER, ...], "status": N}. A
// member has its "name", its "kind" (an image's "d88", a file's kind as the
// image check names it, or "protected", "damaged", "too-large",
// "unreadable"), its "problem" in words when it has one, and an image's
// "document" as composeOutcomeJson makes it. Each returns storage of its
// in `room`, good until the next call; composeMemberJson gives nullptr
// when the image's document does not fit in it.
const char* composeArchiveHeadJson(JsonRoom& room, const char* archive, const char* kind);
const char* composeMemberJson(JsonRoom& room, bool first, const char* name, const char* kind, const char* problem,
                              const char* imageDocument);
const char* composeArchiveEndJson(JsonRoom& room, bool empty, int status);

// The document last composed in `room`, or "" before any.
const char* lastOutcomeJson(const JsonRoom& room);

class Console;

// Writes a document, or a part of one, to standard output; nullptr, one
// that did not fit, fails the output instead (ENOBUFS), so that the run
// ends with status 1 and says so.
void putJson(Console& console, const char* text);

// The document of the last run of the process composed, or "" before any.
const char* lastOutcomeJson();

#endif
