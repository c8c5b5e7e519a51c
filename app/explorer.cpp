/*
 * Runs the tool on files dropped on it in Windows Explorer. Each file gets its own run with its
 * own output folder, and its result is kept in a summary. Only after the last run are the
 * summaries printed together, followed by arguments that were not taken, and the window waits for
 * Enter.
 */
#ifdef _WIN32

#include "explorer.h"

#include <cstdio>

#include "explorer_console.h"
#include "explorer_policy.h"
#include "language_choice.h"
#include "messages.h"
#include "platform.h"
#include "tool.h"

namespace explorer {

namespace {

// Room for a folder made of any argument, and for a line naming it twice.
constexpr int maxPath = 3 * 32768;
// One buffer serves all images, so a summary's folder pointer holds only until the next
// folderForImage call. The closing loop therefore works the path out again.
char folder[maxPath];
char line[2 * maxPath + 1024];
// Indexed like argv, with slot 0 unused; argc must not exceed maxArguments.
ImageSummary summaries[platform::maxArguments];

}  // namespace

bool startedFromExplorer(int argc, char** argv)
{
    return isExplorerStart(platform::consoleProcessCount(), platform::standardStreamsOnConsole(), argc, argv);
}

int runForExplorer(int argc, char** argv, int given, wchar_t** wide)
{
    if (argc < 2) {
        platform::show(explorerUsageText);
        platform::waitForEnter(explorerPromptText);
        return statusComplete;
    }
    static char directoryOption[] = "-C";
    static char endOfOptions[] = "--";
    // Someone who dropped a file has no command line to add -f to.
    ToolFront front;
    front.offerForce = false;
    int status = statusComplete;
    for (int i = 1; i < argc; ++i) {
        ImageSummary& summary = summaries[i];
        summary = ImageSummary();
        summary.image = argv[i];
        if (!folderForImage(argv[i], folder, maxPath)) {
            status = combinedStatus(status, statusTrouble);
            continue;
        }
        describeExplorerStart(argv[i], folder, i == 1, line, sizeof line);
        platform::show(line);
        // The "--" lets a file name that begins with a dash pass as a file. The count of 5 leaves
        // out the closing null.
        char* arguments[] = {argv[0], directoryOption, folder, endOfOptions, argv[i], nullptr};
        const int ran = runToolWith(5, arguments, front);
        std::fflush(stdout);
        std::fflush(stderr);
        // A folder the run made and wrote nothing into is gone again.
        summary.folderHolds = platform::isDirectory(folder);
        // Copied now, since the next run replaces the last run's outcome.
        summarise(lastRunOutcome(), ran, summary);
        summary.archive = lastRunReadArchive();
        status = combinedStatus(status, ran);
    }

    platform::show("\n");
    // The window shows characters, whatever the streams' encoding.
    Voice voice = userVoice(stdout);
    voice.encoding = platform::TextEncoding::utf8;
    for (int i = 1; i < argc; ++i) {
        ImageSummary& summary = summaries[i];
        summary.folder = folderForImage(argv[i], folder, maxPath) ? folder : nullptr;
        describeExplorerImage(summary, line, sizeof line, voice);
        platform::show(line);
    }
    if (given > argc) {
        // With given 5 and argc 3, two files were run and two are left over: wide[3] and wide[4].
        describeExplorerLeftOver(given - argc, argc - 1, line, sizeof line, voice);
        platform::show(line);
        for (int i = argc; i < given; ++i) {
            describeExplorerNotTaken(platform::utf8Argument(wide[i]), line, sizeof line);
            platform::show(line);
        }
        status = combinedStatus(status, statusTrouble);
    }
    platform::waitForEnter(explorerPromptText);
    return status;
}

}  // namespace explorer

#endif
