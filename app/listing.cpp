#include "listing.h"

#include <cstdio>

#include "messages.h"

namespace {

const char header[] = "DISK NAME    SIZE TRACK SECTOR STATE    DETAIL\n";

}  // namespace

void Listing::row(int disk, const FileOutcome& file)
{
    if (!headerWritten) {
        console.out(header);
        headerWritten = true;
    }
    char detail[512];
    // The STATE column is for scripts; DETAIL is in the user's words.
    const char* state = describeFileState(file, nullptr, detail, sizeof detail, console.voice(stdout));
    char line[640];
    int used = std::snprintf(line, sizeof line, "%4d %-6s %5d %5d %6d %-8s %s", disk, file.row->name,
                             file.row->size, file.row->track, file.row->sector, state, detail);
    if (used < 0) {
        return;
    }
    if (used >= static_cast<int>(sizeof line)) {
        used = static_cast<int>(sizeof line) - 1;
    }
    // No blanks at the end of a line.
    while (used > 0 && line[used - 1] == ' ') {
        --used;
    }
    line[used] = '\0';
    // Characters on a Windows console, as its detail may be Japanese.
    console.outWords(line);
    console.outWords("\n");
}
