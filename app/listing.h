// The table --list prints: one line per file of every disk taken as the
// known disk, in the cut order, in fixed columns that a person reads at a
// glance and a script splits on blanks:
//
//   DISK NAME    SIZE TRACK SECTOR STATE    DETAIL
//      1 OPMDRV  5120    65      1 cut
//      1 MA009   2048    50      1 damaged  sector (...) was read with a CRC error in the data field
//      1 MB000   1024    12      2 not-cut  sector (...): its track is absent from the disk
#ifndef D88CUT_CUTTER_LISTING_H
#define D88CUT_CUTTER_LISTING_H

#include "d88_image.h"

// Starts a new table (the header comes before its first line).
void resetListing();

// The disk (1-based) the lines that follow belong to.
void setListingDisk(int disk);

// One line: the file `name` of `size` bytes from sector r of `track`, as the
// read reported in `report` went; `delivered` when the run gave every byte.
void listFile(const char* name, int size, int track, int r, bool delivered, const ReadReport& report);

#endif
