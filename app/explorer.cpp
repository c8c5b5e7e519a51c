#ifdef _WIN32

#include "explorer.h"

#include <cstdio>

#include <windows.h>

#include "explorer_policy.h"
#include "platform.h"

namespace platform {

namespace {

const char usageText[] =
    "d88cut cuts the fifty files of the known disk out of a D88 disk image.\n"
    "\n"
    "To use it, drop a D88 image (a .d88 file) onto d88cut.exe: its files go\n"
    "into a folder beside the image, named after it. Several images may be\n"
    "dropped at once.\n"
    "\n"
    "Or run it from a console (cmd or PowerShell), in the folder the files\n"
    "are to go to:\n"
    "\n"
    "    d88cut.exe IMAGE\n"
    "\n"
    "There, d88cut.exe --help tells more.\n";

const char promptText[] = "\nPress Enter to close this window.";

// Room for a folder made of any argument, and for a line naming it twice.
constexpr int maxPath = 3 * 32768;
char folder[maxPath];
char line[2 * maxPath + 256];

// Text with paths in UTF-8: as characters on a console, else as bytes.
void show(const char* text)
{
    if (!writeConsoleText(stdout, text)) {
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
}

bool isConsoleHandle(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Waits for Enter, so that the window closes only once it has been read.
// Keys pressed while the tool ran do not count.
void waitForEnter()
{
    // An interrupt now has nothing to say.
    setInterruptLine("");
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
        show(promptText);
        int ch = 0;
        while ((ch = std::getchar()) != EOF && ch != '\n') {
        }
        return;
    }
    FlushConsoleInputBuffer(input);
    show(promptText);
    wchar_t typed[64];
    for (;;) {
        DWORD count = 0;
        if (!ReadConsoleW(input, typed, sizeof typed / sizeof typed[0], &count, nullptr) || count == 0) {
            return;
        }
        for (DWORD i = 0; i < count; ++i) {
            if (typed[i] == L'\r' || typed[i] == L'\n') {
                return;
            }
        }
    }
}

}  // namespace

bool startedFromExplorer(int argc, char** argv)
{
    DWORD processes[2];
    const DWORD count = GetConsoleProcessList(processes, 2);
    const bool onConsole = isConsoleHandle(STD_INPUT_HANDLE) && isConsoleHandle(STD_OUTPUT_HANDLE);
    return isExplorerStart(static_cast<int>(count), onConsole, argc, argv);
}

int runForExplorer(int argc, char** argv, int given, int (*tool)(int, char**))
{
    if (argc < 2) {
        show(usageText);
        waitForEnter();
        return 0;
    }
    static char directoryOption[] = "-C";
    static char endOfOptions[] = "--";
    static int statuses[maxArguments];
    static bool holds[maxArguments];
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        char* image = argv[i];
        if (!folderForImage(image, folder, sizeof folder)) {
            statuses[i] = 1;
            status = combinedStatus(status, 1);
            continue;
        }
        std::snprintf(line, sizeof line, "%sCutting %s into %s\n", i > 1 ? "\n" : "", image, folder);
        show(line);
        const bool existed = isDirectory(folder);
        char* arguments[] = {argv[0], directoryOption, folder, endOfOptions, image, nullptr};
        statuses[i] = tool(5, arguments);
        std::fflush(stdout);
        std::fflush(stderr);
        // The folder made for an image that went wrong goes again if it
        // stayed empty.
        if (statuses[i] != 0 && !existed) {
            removeEmptyDirectory(folder);
        }
        holds[i] = isDirectory(folder);
        status = combinedStatus(status, statuses[i]);
    }

    show("\n");
    for (int i = 1; i < argc; ++i) {
        const bool named = folderForImage(argv[i], folder, sizeof folder);
        describeOutcome(argv[i], named ? folder : nullptr, named && holds[i], statuses[i], line, sizeof line);
        show(line);
    }
    if (given > argc) {
        const int left = given - argc;
        std::snprintf(line, sizeof line, "%d more file%s dropped; at most %d are taken at a time\n", left,
                      left == 1 ? " was" : "s were", argc - 1);
        show(line);
        status = combinedStatus(status, 1);
    }
    waitForEnter();
    return status;
}

}  // namespace platform

#endif
