// Windows Explorer's way of starting the tool: a double-click, or files
// dropped onto d88cut.exe, in a console of its own that closes as soon as
// the program ends. Each file is taken as an image and cut into a folder
// beside it named after it (explorer_policy.h), a summary of each image's
// outcome follows, and the window waits for Enter; a double-click with no
// file says how to use the tool and waits the same way. From a console the
// tool runs as anywhere else.
#ifndef D88CUT_APP_EXPLORER_H
#define D88CUT_APP_EXPLORER_H

#ifdef _WIN32

#include "explorer_policy.h"

namespace explorer {

// The most process arguments a run keeps: options and several images.
constexpr int maxArguments = 64;
// Windows limits a command line to 32,767 UTF-16 units; a unit takes at
// most three bytes of UTF-8.
constexpr int maxArgumentText = 3 * 32768;

// What the Windows front end keeps while it runs: the arguments in UTF-8
// and, for a start from Explorer, the folder of an image, the line naming
// it, and the summaries of the images. Far too large for a stack; main
// holds it in static storage.
struct FrontRoom {
    char* arguments[maxArguments + 1];
    char text[maxArgumentText + maxArguments + 1];
    // Room for a folder made of any argument, and for a line naming it
    // twice.
    char folder[maxArgumentText];
    char line[2 * maxArgumentText + 1024];
    ImageSummary summaries[maxArguments];
};

// True when Explorer started the process (see isExplorerStart); `argv` as
// utf8Arguments gives it.
bool startedFromExplorer(int argc, char** argv);

// Runs the tool on every argument as an image into its folder, then shows
// the summary and waits for Enter. `given` is the count of process
// arguments, `wide` all of them as Windows handed them over, of which
// utf8Arguments kept at most maxArguments in `argv`; `room` holds what the
// runs are summed up in. Returns the combined exit status.
int runForExplorer(FrontRoom& room, int argc, char** argv, int given, wchar_t** wide);

}  // namespace explorer

#endif

#endif
