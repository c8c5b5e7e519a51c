// What a start from Windows Explorer means for the tool, as plain functions
// of what the system tells: whether this is such a start, the folder each
// image is cut into, and the words of the summary at the end. Portable, so
// that the decisions are tested on any system; app/explorer.cpp acts
// on them on Windows.
#ifndef D88CUT_PLATFORM_EXPLORER_POLICY_H
#define D88CUT_PLATFORM_EXPLORER_POLICY_H

namespace platform {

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

// The exit status of several runs of the tool: trouble (1) before some
// files not cut (2) before nothing cut (3) before all cut (0); any other
// status counts as trouble.
int combinedStatus(int sofar, int status);

// One line of the summary (with its line feed) for `image` and the tool's
// exit `status` for it; `folder` is where its files went, nullptr when no
// folder could be named after it, and `folderHolds` whether that folder is
// there after the run (one left empty is taken away again). The image is
// named by its file name.
void describeOutcome(const char* image, const char* folder, bool folderHolds, int status, char* text, int size);

}  // namespace platform

#endif
