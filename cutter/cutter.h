// The extraction side of the tool: the scan over the disks with the
// recognition test, and the fixed list of cuts, all working on one
// process-wide image reader and one transfer buffer. Nothing here prints:
// what a run does goes into its outcome and to its observer.
#ifndef D88CUT_CUTTER_CUTTER_H
#define D88CUT_CUTTER_CUTTER_H

#include "d88_image.h"
#include "outcome.h"
#include "output_file.h"
#include "run_policy.h"

// The one image reader of the process.
extern D88Image diskImage;

// Holds the last identification read or the last cut's sector run; every
// user writes into it from its start and nothing clears it.
constexpr int transferBufferSize = 409600;
extern unsigned char transferBuffer[transferBufferSize];

// Bytes 1-17 of the identification sector of the known disk.
constexpr int diskSignatureLength = 17;
extern const unsigned char diskSignature[diskSignatureLength];

// The whole run on the image `policy` names: open and index it, judge it,
// visit its disks, cut (or read) the files of each disk taken, and note
// whether it changed meanwhile. `outcome` must be fresh, and `folder` made
// for this run, for the directory the policy names when the run writes.
void runImage(const RunPolicy& policy, RunOutcome& outcome, RunObserver& observer, OutputFolder& folder);

// The two halves of runImage. openImage opens the image the policy names
// (or takes `opened`, an open file such as a spooled member of an archive,
// which the reader then owns), indexes and judges it, and says nothing;
// false when it could not be opened. runOpenedImage tells the observer and
// scans the disks, unless the file is no D88 image and the run not forced.
bool openImage(const RunPolicy& policy, RunOutcome& outcome, std::FILE* opened);
void runOpenedImage(const RunPolicy& policy, RunOutcome& outcome, RunObserver& observer, OutputFolder& folder);

// Visits every indexed disk of the open image, takes those that carry the
// signature (every one, when forced) and runs the cut list on each.
void scanDisks(const RunPolicy& policy, RunOutcome& outcome, RunObserver& observer, OutputFolder& folder);

// Reads the file of `row` from the selected disk and, when its run delivered
// every byte and the run writes, writes it. The read is refused, and the
// file not cut, for a run the transfer buffer cannot take.
void cutFile(const CutRow& row, const RunPolicy& policy, FileOutcome& file, const DiskOutcome& disk,
             RunObserver& observer, OutputFolder& folder);

// Writes into `wanted` (room for `room`) every sector the cut list reads,
// run by run; returns how many.
int cutListSectors(SectorAddress* wanted, int room);

// Every file of the selected disk, in the order of the cut table.
void runCutList(const RunPolicy& policy, DiskOutcome& disk, RunObserver& observer, OutputFolder& folder);

#endif
