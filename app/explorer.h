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

namespace explorer {

// True when Explorer started the process (see isExplorerStart); `argv` as
// utf8Arguments gives it.
bool startedFromExplorer(int argc, char** argv);

// Runs the tool on every argument as an image into its folder, then shows
// the summary and waits for Enter. `given` is the count of process
// arguments, `wide` all of them as Windows handed them over, of which
// utf8Arguments kept at most maxArguments in `argv`. Returns the combined
// exit status.
int runForExplorer(int argc, char** argv, int given, wchar_t** wide);

}  // namespace explorer

#endif

#endif
