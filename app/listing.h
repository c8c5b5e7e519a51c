// The table --list prints: one line per file of every disk taken as the
// known disk, in the cut order, in fixed columns that a person reads at a
// glance and a script splits on blanks:
//
//   DISK NAME    SIZE TRACK SECTOR STATE    DETAIL
//      1 OPMDRV  5120    65      1 cut
//      1 MA009   2048    50      1 damaged  sector (...) was read with a CRC error in the data field
//      1 MB000   1024    12      2 not-cut  sector (...): its track is absent from the disk
#ifndef D88CUT_APP_LISTING_H
#define D88CUT_APP_LISTING_H

#include "lines.h"
#include "outcome.h"

class Listing {
public:
    explicit Listing(Console& console) : console(console) {}

    // The line of `file` of disk `disk` (1-based); the header comes before
    // the first.
    void row(int disk, const FileOutcome& file);

private:
    Console& console;
    bool headerWritten = false;
};

#endif
