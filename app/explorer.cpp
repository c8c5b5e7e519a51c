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

bool startedFromExplorer(int argc, char** argv)
{
    return isExplorerStart(platform::consoleProcessCount(), platform::standardStreamsOnConsole(), argc, argv);
}

int runForExplorer(FrontRoom& room, int argc, char** argv, int given, wchar_t** wide)
{
    char* const folder = room.folder;
    char* const line = room.line;
    ImageSummary* const summaries = room.summaries;
    constexpr int maxPath = static_cast<int>(sizeof FrontRoom::folder);
    // The window shows characters, whatever the streams' encoding.
    int language = -1;
    Voice voice = userVoice(stdout, language);
    voice.encoding = platform::TextEncoding::utf8;
    if (argc < 2) {
        platform::show(explorerUsage(voice));
        platform::waitForEnter(explorerPrompt(voice));
        return statusComplete;
    }
    char directoryOption[] = "-C";
    char endOfOptions[] = "--";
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
        describeExplorerStart(argv[i], folder, i == 1, line, sizeof room.line, voice);
        platform::show(line);
        char* arguments[] = {argv[0], directoryOption, folder, endOfOptions, argv[i], nullptr};
        const int ran = runToolWith(5, arguments, front);
        std::fflush(stdout);
        std::fflush(stderr);
        // A folder the run made and wrote nothing into is gone again.
        summary.folderHolds = platform::isDirectory(folder);
        summarise(lastRunOutcome(), ran, summary, voice);
        summary.archive = lastRunReadArchive();
        status = combinedStatus(status, ran);
    }

    platform::show("\n");
    for (int i = 1; i < argc; ++i) {
        ImageSummary& summary = summaries[i];
        summary.folder = folderForImage(argv[i], folder, maxPath) ? folder : nullptr;
        describeExplorerImage(summary, line, sizeof room.line, voice);
        platform::show(line);
    }
    if (given > argc) {
        describeExplorerLeftOver(given - argc, argc - 1, line, sizeof room.line, voice);
        platform::show(line);
        for (int i = argc; i < given; ++i) {
            describeExplorerNotTaken(platform::utf8Argument(wide[i], folder, maxPath), line, sizeof room.line);
            platform::show(line);
        }
        status = combinedStatus(status, statusTrouble);
    }
    platform::waitForEnter(explorerPrompt(voice));
    return status;
}

}  // namespace explorer

#endif
