// Windows Explorer's way of starting the tool: a double-click, or files
// dropped onto d88cut.exe, in a console of its own that closes as soon as
// the program ends. Each file is taken as an image and cut into a folder
// beside it named after it (explorer_policy.h), a summary follows, and the
// window waits for Enter; a double-click with no file says how to use the
// tool and waits the same way. From a console the tool runs as anywhere
// else.
#ifndef D88CUT_PLATFORM_EXPLORER_H
#define D88CUT_PLATFORM_EXPLORER_H

#ifdef _WIN32

namespace platform {

// True when Explorer started the process (see isExplorerStart); `argv` as
// utf8Arguments gives it.
bool startedFromExplorer(int argc, char** argv);

// Runs `tool` (the whole tool, as runTool) on every argument as an image
// into its folder, then shows the summary and waits for Enter. `given` is
// the count of process arguments before utf8Arguments kept at most
// maxArguments of them. Returns the combined exit status.
int runForExplorer(int argc, char** argv, int given, int (*tool)(int, char**));

}  // namespace platform

#endif

#endif
