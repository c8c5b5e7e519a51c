/*
 * Builds JSON by appending text to fixed static buffers, with no allocation. An image's document
 * is written top down into one buffer: run, then disks, then files, each helper adding a complete
 * object through the same writer. An archive's parts go into a second buffer that the next part
 * overwrites, so each must be printed before the next is composed: the head, the members, then the
 * end. The buffers are separate so that a finished image document can be copied into its member.
 * Being shared by every call, they serve one composition at a time.
 */
#include "json_report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cut_table.h"
#include "d88_format.h"
#include "exit_status.h"
#include "lines.h"
#include "messages.h"
#include "utf8.h"
#include "verdict_words.h"

namespace {

// Room for every disk the reader indexes, each with every file of the cut
// table, at the most their entries take with their longest words (a
// file's detail, the words of where it stopped and of its damage), and for
// the image's name and kind. A document that does not fit is not composed.
constexpr int fileRoom = 1280;
constexpr int diskRoom = 256;
constexpr int imageRoom = 8 * 1024;
// Grows with maxDisks and cutCount; a longer detail or a new field in a file's entry has to fit
// within fileRoom.
constexpr int documentSize = imageRoom + maxDisks * (diskRoom + cutCount * fileRoom);
char document[documentSize];
// Whether `document` holds a whole document; a composition that overflowed sets it back to false.
bool composed = false;

// A part of an archive's document: a member, with an image's document.
char part[documentSize + 64 * 1024];

// Appends JSON text to a buffer, keeping it ended with '\0' after each piece. It does not track
// nesting: callers write the brackets themselves and say which member comes first.
class Writer {
public:
    Writer() = default;
    Writer(char* into, int room) : target(into), size(room) {}

    void raw(const char* text)
    {
        const std::size_t length = std::strlen(text);
        // A piece goes in whole or not at all. After one is dropped a shorter one may still fit,
        // so the text can have gaps, and only `full` tells that it is unusable.
        if (length < static_cast<std::size_t>(size - 1 - used)) {
            std::memcpy(target + used, text, length);
            used += static_cast<int>(length);
        } else {
            full = true;
        }
        target[used] = '\0';
    }
    // Something did not fit: the text is not the whole document.
    bool overflowed() const
    {
        return full;
    }
    void number(long long value)
    {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%lld", value);
        raw(digits);
    }
    // A JSON string: control characters escaped, bytes that are not UTF-8
    // as U+FFFD.
    void string(const char* text)
    {
        raw("\"");
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        char piece[8];
        while (*p != 0) {
            const unsigned char c = *p;
            if (c == '"' || c == '\\') {
                piece[0] = '\\';
                piece[1] = static_cast<char>(c);
                piece[2] = '\0';
                raw(piece);
                ++p;
            } else if (c < 0x20 || c == 0x7F) {
                std::snprintf(piece, sizeof piece, "\\u%04x", c);
                raw(piece);
                ++p;
            } else if (c < 0x80) {
                piece[0] = static_cast<char>(c);
                piece[1] = '\0';
                raw(piece);
                ++p;
            } else {
                const int length = utf8SequenceLength(p, 4);  // the string's NUL ends any sequence
                if (length == 0) {
                    // Only one byte is skipped, so a valid character right after a bad byte is
                    // still read.
                    raw("\xEF\xBF\xBD");
                    ++p;
                } else {
                    std::memcpy(piece, p, static_cast<std::size_t>(length));
                    piece[length] = '\0';
                    raw(piece);
                    p += length;
                }
            }
        }
        raw("\"");
    }
    void key(const char* name)
    {
        string(name);
        raw(": ");
    }
    // `"name": value`, after a comma unless it is the first of its object.
    void member(const char* name, long long value, bool first = false)
    {
        raw(first ? "" : ", ");
        key(name);
        number(value);
    }
    void member(const char* name, const char* value, bool first = false)
    {
        raw(first ? "" : ", ");
        key(name);
        string(value);
    }
    void flag(const char* name, bool value, bool first = false)
    {
        raw(first ? "" : ", ");
        key(name);
        raw(value ? "true" : "false");
    }

private:
    char* target = document;
    int size = documentSize;
    int used = 0;
    bool full = false;
};

// Indexed by the value of Headline, so the words must keep the order of that enumeration.
const char* const headlineWords[] = {
    "trouble", "changed", "not-d88", "none-known", "some-not-cut", "damaged", "complete",
};

// Indexed by ReadReport's stop. The assertion below checks the number of words, not their order,
// so a new stop needs its word at the same position.
const char* const stopWords[] = {
    "complete",          "refused",          "no-disk",      "track-absent",      "track-outside",
    "not-found",         "image-ends-before", "sector-short", "image-ends-inside", "read-error",
};
static_assert(sizeof stopWords / sizeof stopWords[0] == ReadReport::readError + 1, "a word for every stop");

void sector(Writer& w, const SectorAddress& at)
{
    w.raw("{");
    w.member("track", at.track, true);
    w.member("c", at.c);
    w.member("h", at.h);
    w.member("r", at.r);
    w.member("n", at.n);
    w.raw("}");
}

// Describes the one damaged sector the report keeps, so callers check first that damagedCount is
// above 0. `withMore` adds how many others there were: a count of 3 gives "more": 2.
void damage(Writer& w, const ReadReport& report, bool withMore)
{
    char status[32];
    w.raw("{");
    w.key("sector");
    sector(w, report.damaged);
    w.member("status", report.damagedStatus);
    w.member("words", describeDriveStatus(report.damagedStatus, status, sizeof status));
    if (withMore) {
        w.member("more", report.damagedCount - 1);
    }
    w.raw("}");
}

void file(Writer& w, const FileOutcome& f, OutputFolder* folder)
{
    char detail[512];
    // Has to run before the members are written, as it fills `detail` as well as giving the
    // state's word.
    const char* state = describeFileState(f, folder, detail, sizeof detail);
    w.raw("{");
    w.member("name", f.row->name, true);
    w.member("size", f.row->size);
    w.member("track", f.row->track);
    w.member("sector", f.row->sector);
    w.member("state", state);
    w.member("detail", detail);
    // A file has "damage" or "stop" but not both: one that was not cut tells where reading
    // stopped, even if damaged sectors were met on the way.
    if (f.read.damagedCount > 0 && f.state != FileOutcome::notCut) {
        w.raw(", ");
        w.key("damage");
        damage(w, f.read, true);
    }
    if (f.state == FileOutcome::notCut) {
        char words[160];
        describeStop(f.read, words, sizeof words);
        w.raw(", ");
        w.key("stop");
        w.raw("{");
        w.key("sector");
        sector(w, f.read.sector);
        w.member("why", stopWords[f.read.stop]);
        w.member("words", words);
        w.raw("}");
    }
    w.raw("}");
}

void disk(Writer& w, const DiskOutcome& d, OutputFolder* folder)
{
    w.raw("    {");
    // Disks are indexed from 0 but numbered from 1 for the reader.
    w.member("disk", d.index + 1, true);
    w.flag("recognised", d.signature);
    w.raw(", ");
    w.key("idDamage");
    if (d.signature && d.id.damagedCount > 0) {
        damage(w, d.id, false);
    } else {
        w.raw("null");
    }
    w.raw(", ");
    w.key("files");
    w.raw("[\n");
    // Follows what was written, not the loop: pending files are skipped, and a comma set by
    // position would then come before the first entry.
    bool first = true;
    for (const FileOutcome& f : d.files) {
        if (f.state == FileOutcome::pending) {
            continue;
        }
        w.raw(first ? "      " : ",\n      ");
        first = false;
        file(w, f, folder);
    }
    w.raw("\n    ]}");
}

}  // namespace

// Lays out the top level, one member to a line. The commas between members are in the raw pieces,
// which is why each member is passed as the first. The result is the shared buffer, so the next
// call overwrites it.
const char* composeOutcomeJson(const RunOutcome& outcome, const char* image, int status)
{
    Writer w;
    w.raw("{\n  ");
    w.member("image", image != nullptr ? image : "", true);
    w.raw(",\n  ");
    w.member("status", status, true);
    w.raw(",\n  ");
    w.member("outcome", headlineWords[static_cast<int>(headline(outcome))], true);
    w.raw(",\n  ");
    w.flag("d88", outcome.plausible(), true);
    w.raw(",\n  ");
    w.key("kind");
    // Null also when the file was never opened, since there is then no content to name.
    if (outcome.plausible() || !outcome.opened) {
        w.raw("null");
    } else {
        char reason[512];
        describeVerdict(outcome.verdict, reason, sizeof reason);
        w.raw("{");
        w.member("name", kindName(outcome.verdict.kind), true);
        w.member("words", kindWords(outcome.verdict.kind));
        w.member("advice", kindAdvice(outcome.verdict.kind));
        w.member("reason", reason);
        w.raw("}");
    }
    w.raw(",\n  ");
    w.member("disks", outcome.diskCount, true);
    w.raw(",\n  ");
    w.flag("moreDisks", outcome.moreDisks, true);
    w.raw(",\n  ");
    w.flag("changed", outcome.changed, true);
    w.raw(",\n  ");
    w.key("taken");
    w.raw("[");
    bool first = true;
    for (int i = 0; i < outcome.visited; ++i) {
        if (!outcome.disks[i].taken) {
            continue;
        }
        w.raw(first ? "\n" : ",\n");
        first = false;
        disk(w, outcome.disks[i], outcome.folder);
    }
    // `first` is still true when no disk was taken, and the array then closes on its own line as
    // "[]".
    w.raw(first ? "]\n}\n" : "\n  ]\n}\n");
    composed = !w.overflowed();
    if (!composed) {
        // Empties the buffer so that no broken document remains in it.
        document[0] = '\0';
        return nullptr;
    }
    return document;
}

void putJson(Console& console, const char* text)
{
    // The console keeps the first error it was given, so an earlier write error is the one
    // reported.
    if (text == nullptr) {
        console.failOutput(ENOBUFS);
        return;
    }
    console.out(text);
}

// Points into the live buffer, so the text changes with the next composition.
const char* lastOutcomeJson()
{
    return composed ? document : "";
}

// Leaves the "members" array open; the text becomes valid JSON only once the end part has
// followed.
const char* composeArchiveHeadJson(const char* archive, const char* kind)
{
    Writer w(part, sizeof part);
    w.raw("{\n  ");
    w.key("archive");
    w.raw("{");
    w.member("name", archive != nullptr ? archive : "", true);
    w.member("kind", kind);
    w.raw("},\n  ");
    w.key("members");
    w.raw("[");
    return part;
}

// Gives one member with the comma that parts it from the one before, so `first` must be true for
// exactly the first one printed. `imageDocument` must not lie in `part`, which is overwritten at
// once.
const char* composeMemberJson(bool first, const char* name, const char* kind, const char* problem,
                              const char* imageDocument)
{
    Writer w(part, sizeof part);
    w.raw(first ? "\n    {" : ",\n    {");
    w.member("name", name, true);
    w.member("kind", kind);
    if (problem != nullptr) {
        w.member("problem", problem);
    }
    if (imageDocument != nullptr) {
        w.raw(", ");
        w.key("document");
        // The image's document as it is, without its last line feed.
        const std::size_t used = std::strlen(part);
        std::size_t length = std::strlen(imageDocument);
        // The check keeps an empty document from wrapping the unsigned length round to a huge
        // number.
        length = length > 0 ? length - 1 : 0;
        // Keeps 16 bytes back, enough for the closing brace and the '\0' added below.
        if (length >= sizeof part - 16 - used) {
            return nullptr;
        }
        // Copied past the writer, whose own position does not move; a further raw() would write
        // over the document.
        std::memcpy(part + used, imageDocument, length);
        part[used + length] = '\0';
    }
    // After the document, which the writer did not write.
    const std::size_t end = std::strlen(part);
    part[end] = '}';
    part[end + 1] = '\0';
    return part;
}

// Closes what the head opened. `empty` must say whether any member was printed, as it only chooses
// the layout: with none, "]" follows the head's "[" directly.
const char* composeArchiveEndJson(bool empty, int status)
{
    Writer w(part, sizeof part);
    w.raw(empty ? "],\n  " : "\n  ],\n  ");
    w.member("status", status, true);
    w.raw("\n}\n");
    return part;
}
