// What a start from Windows Explorer means for the tool, as plain functions
// of what the system tells: whether this is such a start, the folder each
// image is cut into, and what the summary at the end says of each image.
// Portable, so that the decisions are tested on any system; app/explorer.cpp
// acts on them on Windows.
#ifndef D88CUT_APP_EXPLORER_POLICY_H
#define D88CUT_APP_EXPLORER_POLICY_H

#include "exit_status.h"
#include "outcome.h"

namespace explorer {

// Explorer starts a console program in a console of its own (its process
// is the only one attached to it) and hands it the full paths of the files
// dropped onto it, or nothing for a double-click. A program started from a
// console shares that console with the shell; a program whose standard
// input or output goes elsewhere is run by another program, which waits for
// no key. An argument starting with '-' is an option someone typed, never a
// full path from Explorer.
//
// `consoleProcesses` is the count of processes on the console (0 when there
// is none), `onConsole` whether standard input and output are that console,
// `argv` the arguments (argv[0] the program).
bool isExplorerStart(int consoleProcesses, bool onConsole, int argc, const char* const* argv);

// The folder beside `image` that its files are cut into, named after it:
// "C:\Disks\Songs.d88" gives "C:\Disks\Songs". The last extension goes;
// trailing dots and spaces go too, as Windows drops them from a name. A
// name with no extension left (or nothing before it) would be the image's
// own name, so "_files" is added to it: "C:\Disks\disk" gives
// "C:\Disks\disk_files". Both separators, drive letters ("C:disk.d88") and
// UNC paths are taken as they are. False when `image` names no file (it
// ends in a separator, or is empty) or the folder does not fit in `size`
// bytes.
bool folderForImage(const char* image, char* folder, int size);

// What the summary says of one image dropped: how its run ended, from the
// run's outcome.
struct ImageSummary {
    const char* image = "";      // as dropped
    const char* folder = nullptr;  // where its files went; nullptr when no folder could be named after it
    bool folderHolds = false;    // the folder is there after the run (one left empty is taken away)
    int status = statusTrouble;
    Headline headline = Headline::trouble;
    int damaged = 0;             // files read from sectors the drive reported damaged
    int notCut = 0;              // files that could not be cut
    int disks = 0;               // disks in the image
    bool cutShort = false;       // every disk ends before its identification sector
    ContentKind kind = ContentKind::d88;  // what the file is
    bool archive = false;        // it was read as an archive
    char why[512] = "";          // not a D88 image: what it is, and what to do
};

// Fills `summary` (all but image, folder and folderHolds) from the outcome
// of the run and its exit status; `outcome` is nullptr when the run read no
// image.
void summarise(const RunOutcome* outcome, int status, ImageSummary& summary);

}  // namespace explorer

#endif
