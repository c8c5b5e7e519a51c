// The extraction side of the tool: the disk scan, the recognition test and
// the fixed list of cuts, all working on one process-wide image reader and
// one transfer buffer.
#ifndef D88CUT_CUTTER_CUTTER_H
#define D88CUT_CUTTER_CUTTER_H

#include "d88_image.h"
#include "options.h"

// The one image reader of the process.
extern D88Image diskImage;

// Holds the last identification read or the last cut's sector run; every
// user writes into it from its start and nothing clears it.
constexpr int transferBufferSize = 409600;
extern unsigned char transferBuffer[transferBufferSize];

// Bytes 1-17 of the identification sector of the known disk.
constexpr int diskSignatureLength = 17;
extern const unsigned char diskSignature[diskSignatureLength];

// The whole tool behind main: options, open, scan, and the check of
// standard output at the end. Returns the exit status: 0 when every disk
// taken as the known disk gave all fifty files, 2 when some file of such a
// disk could not be cut, 3 when no disk was taken, 1 for trouble (the
// command line, reading the image, writing a file or standard output, an
// image that changed while it was read). May run more than once in one
// process.
int runTool(int argc, char** argv);

// What this run does with the files; set by runTool before the scan.
extern Options toolOptions;

// How the scan of an image went.
struct ScanOutcome {
    int taken;       // disks taken as the known disk (recognised or forced)
    bool someNotCut; // a file of such a disk could not be cut
    bool trouble;    // a read error, or a file that could not be written
};

// Visits every indexed disk, announces each one it takes as the known disk
// and runs the cut list on it (or lists or tests the cuts, as toolOptions
// say).
ScanOutcome scanDisks();

// Reads skip + length bytes of the run from (c, h, r, n) in `track` and, when
// the run delivered all of them, announces the cut and writes `length` bytes
// from offset `skip` to the file `name`. False when the run came up short
// (one line on standard error says why, nothing is written) or the file
// could not be written (one error line, any earlier file left whole).
bool cutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length);

// How the cut list of one disk went.
struct CutListOutcome {
    int notCut;    // files whose sectors did not give them
    bool trouble;  // a read error, or a file that could not be written
};

// All cuts of the selected disk, in order; afterwards one line for each file
// not cut, or one line for a disk that gave none. With --list, one line of
// the table for each file instead, and nothing written.
CutListOutcome runCutList();

#endif
