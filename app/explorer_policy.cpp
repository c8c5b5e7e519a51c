/*
 * Turns facts handed in by the caller into decisions, without asking the system anything. The
 * start test weighs the console and the arguments; the folder is worked out from the path text
 * alone, by finding where the name starts, trimming it and dropping its extension; the summary
 * copies what a run's outcome holds. The functions share no state, so they can be called in any
 * order.
 */
#include "explorer_policy.h"

#include <cstdio>
#include <cstring>

#include "exit_status.h"
#include "verdict_words.h"

namespace explorer {

namespace {

bool isSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

// Windows drops trailing dots and spaces from a name.
int trimmedLength(const char* name, int length)
{
    while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) {
        --length;
    }
    return length;
}

// Where the file name of `path` starts: after the last separator, or after
// the drive of "C:name".
int nameStart(const char* path)
{
    int start = 0;
    for (int i = 0; path[i] != '\0'; ++i) {
        // The colon counts only at index 1: "C:disk.d88" starts at 2, and a later separator moves
        // the start on.
        if (isSeparator(path[i]) || (i == 1 && path[1] == ':')) {
            start = i + 1;
        }
    }
    return start;
}

constexpr char ownNameSuffix[] = "_files";

}  // namespace

bool isExplorerStart(int consoleProcesses, bool onConsole, int argc, const char* const* argv)
{
    if (consoleProcesses != 1 || !onConsole) {
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            return false;
        }
    }
    return true;
}

bool folderForImage(const char* image, char* folder, int size)
{
    const int start = nameStart(image);
    const char* name = image + start;
    const int nameLength = trimmedLength(name, static_cast<int>(std::strlen(name)));
    // Besides a path ending in a separator, this catches names made only of dots and spaces, such
    // as "..".
    if (nameLength == 0) {
        return false;
    }
    int dot = nameLength - 1;
    while (dot > 0 && name[dot] != '.') {
        --dot;
    }
    // A leading dot starts a name, not an extension.
    const int stemLength = dot > 0 ? trimmedLength(name, dot) : 0;
    const bool ownName = stemLength == 0;
    const int length = ownName ? nameLength : stemLength;
    const int suffix = ownName ? static_cast<int>(sizeof ownNameSuffix) - 1 : 0;
    // `>=` keeps a byte for the '\0'; on failure `folder` is left untouched.
    if (start + length + suffix >= size) {
        return false;
    }
    std::memcpy(folder, image, static_cast<std::size_t>(start + length));
    std::memcpy(folder + start + length, ownNameSuffix, static_cast<std::size_t>(suffix));
    folder[start + length + suffix] = '\0';
    return true;
}

void summarise(const RunOutcome* outcome, int status, ImageSummary& summary, const Voice& voice)
{
    summary.status = status;
    summary.why[0] = '\0';
    // Without an outcome, the counts and the kind stay as the caller left them.
    if (outcome == nullptr) {
        summary.headline = Headline::trouble;
        return;
    }
    summary.headline = status == statusTrouble && !outcome->changed ? Headline::trouble : headline(*outcome);
    summary.damaged = outcome->filesWith(FileOutcome::damaged);
    summary.notCut = outcome->filesWith(FileOutcome::notCut);
    summary.disks = outcome->diskCount;
    // The loop can only clear this, so it starts false when no disk was visited.
    summary.cutShort = outcome->visited > 0;
    summary.forced = 0;
    for (int i = 0; i < outcome->visited; ++i) {
        summary.cutShort = summary.cutShort && outcome->disks[i].cutShort();
        summary.forced += outcome->disks[i].forced() ? 1 : 0;
    }
    summary.kind = outcome->verdict.kind;
    describeVerdict(outcome->verdict, summary.why, sizeof summary.why, voice);
}

}  // namespace explorer
