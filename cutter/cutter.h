// The extraction side of the tool: the disk scan, the recognition test and
// the fixed list of cuts, all working on one process-wide image reader and
// one transfer buffer.
#ifndef D88CUT_CUTTER_CUTTER_H
#define D88CUT_CUTTER_CUTTER_H

#include "d88_image.h"

// The one image reader of the process.
extern D88Image diskImage;

// Holds the last identification read or the last cut's sector run; every
// user writes into it from its start and nothing clears it.
constexpr int transferBufferSize = 409600;
extern unsigned char transferBuffer[transferBufferSize];

// Bytes 1-17 of the identification sector of the known disk.
constexpr int diskSignatureLength = 17;
extern const unsigned char diskSignature[diskSignatureLength];

// The whole tool behind main: arguments, open, scan, and the check of
// standard output at the end. Returns the exit status.
int runTool(int argc, char** argv);

// The second argument read as a decimal integer: leading white space, an
// optional sign, the digits up to the first other character; no digits give
// 0. Values beyond the int range saturate, so they never come out as 1.
int parseForcedDisk(const char* text);

// Visits every indexed disk, announces each recognised one and runs the cut
// list on it; says so when the image holds no disk or no known disk.
// Returns false when the image could not be read somewhere or an output file
// could not be written.
bool scanDisks(bool forced);

// Reads skip + length bytes of the run from (c, h, r, n) in `track` and, when
// the run delivered all of them, announces the cut and writes `length` bytes
// from offset `skip` to the file `name`. False when the run came up short
// (one line on standard error says why, nothing is written) or the file
// could not be written (one error line, any earlier file left whole).
bool cutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length);

// All cuts of the selected disk, in order; afterwards one line for each file
// not cut, or one line for a disk that gave none. Returns false when the
// image could not be read or an output file could not be written; cuts
// whose sectors are missing are not failures.
bool runCutList();

#endif
