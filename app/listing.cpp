#include "listing.h"

#include <cstdio>

#include "messages.h"

namespace {

const char header[] = "DISK NAME    SIZE TRACK SECTOR STATE    DETAIL\n";

bool headerWritten = false;
int listedDisk = 1;

}  // namespace

void resetListing()
{
    headerWritten = false;
    listedDisk = 1;
}

void setListingDisk(int disk)
{
    listedDisk = disk;
}

void listFile(const char* name, int size, int track, int r, bool delivered, const ReadReport& report)
{
    if (!headerWritten) {
        writeOutput(header);
        headerWritten = true;
    }
    const char* state = "cut";
    char detail[512] = "";
    if (!delivered) {
        state = "not-cut";
        describeReadFailure(report, detail, sizeof detail);
    } else if (report.damagedCount > 0) {
        state = "damaged";
        describeDamage(report, detail, sizeof detail);
    }
    char line[640];
    int used = std::snprintf(line, sizeof line, "%4d %-6s %5d %5d %6d %-8s %s", listedDisk, name, size, track, r,
                             state, detail);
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
    writeOutput(line);
    writeOutput("\n");
}
