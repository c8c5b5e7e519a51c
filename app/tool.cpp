#include "tool.h"

#include <cstdio>
#include <new>

#include "archive_run.h"
#include "console_report.h"
#include "cutter.h"
#include "exit_status.h"
#include "json_report.h"
#include "messages.h"
#include "options.h"
#include "platform.h"

namespace {

// Used when the process was started without even a program name.
const char fallbackProgramName[] = "d88cut";

// The outcome of the run under way, or of the last one: made afresh for
// every run in storage of its own (it is far too large for a stack). Its
// members are set as they are declared, and no more: the disks' outcomes
// are made as the scan reaches them.
alignas(RunOutcome) unsigned char outcomeStorage[sizeof(RunOutcome)];
const RunOutcome* lastOutcome = nullptr;
bool lastReadArchive = false;

RunOutcome& freshOutcome()
{
    RunOutcome* outcome = new (outcomeStorage) RunOutcome;
    lastOutcome = outcome;
    return *outcome;
}

// The directory the run writes into, made afresh the same way.
alignas(OutputFolder) unsigned char folderStorage[sizeof(OutputFolder)];

OutputFolder& freshFolder(const char* directory)
{
    return *new (folderStorage) OutputFolder(directory);
}

RunPolicy policyOf(const Options& options)
{
    RunPolicy policy;
    // The JSON document, like the table, comes of reading every file and
    // writing none.
    policy.mode = options.list || options.json ? RunPolicy::list : options.test ? RunPolicy::test : RunPolicy::write;
    policy.image = options.image;
    policy.directory = options.directory;
    policy.keep = options.keep;
    policy.forced = options.forced;
    policy.sync = options.sync;
    policy.disks = options.disks;
    return policy;
}

// How the console says the run: as the options and the front end ask.
ConsoleStyle styleOf(const Options& options, const ToolFront& front)
{
    ConsoleStyle style;
    style.quiet = options.quiet;
    style.table = options.list;
    style.offerForce = front.offerForce;
    return style;
}

}  // namespace

int runTool(int argc, char** argv)
{
    return runToolWith(argc, argv, ToolFront());
}

int runToolWith(int argc, char** argv, const ToolFront& front)
{
    const char* programName = argc > 0 && argv[0] != nullptr ? argv[0] : fallbackProgramName;
    Console console(programName);
    lastOutcome = nullptr;
    lastReadArchive = false;
    if (argc < 1 || argv[0] == nullptr) {
        say::usage(console);
        return statusTrouble;
    }
    const Options options = parseOptions(argc, argv);
    switch (options.action) {
    case Options::help:
        say::help(console);
        return console.finish(statusComplete);
    case Options::version:
        console.out(say::versionText);
        return console.finish(statusComplete);
    case Options::usage:
        say::usage(console);
        return statusTrouble;
    case Options::wrong:
        say::wrongCommandLine(console, options.problem);
        return statusTrouble;
    case Options::cut:
        break;
    }
    const RunPolicy policy = policyOf(options);
    console.setImage(options.image);
    platform::installInterruptHandling();
    say::interruptBeforeAnyFile(console, policy.writes());
    RunOutcome& outcome = freshOutcome();
    OutputFolder& folder = freshFolder(policy.writes() ? policy.directory : nullptr);
    const ConsoleStyle style = styleOf(options, front);
    // A file of another kind may be an archive that holds images.
    if (openImage(policy, outcome, nullptr) && !outcome.plausible()) {
        ArchiveRunSetting setting{freshOutcome, freshFolder, style, options.json};
        std::FILE* file = diskImage.releaseFile();
        const int status = runArchive(file, policy, console, setting);
        if (status >= 0) {
            lastReadArchive = true;
            return console.finish(status);
        }
        openImage(policy, outcome, file);
    }
    ConsoleReporter reporter(console, policy, style, folder);
    // The image stays open until the next run or the reader is destroyed
    // at process exit.
    runOpenedImage(policy, outcome, reporter, folder);
    if (options.json) {
        putJson(console, composeOutcomeJson(outcome, options.image, exitStatus(outcome)));
        return console.finish(exitStatus(outcome));
    }
    // The document carries the status the run ends with, a write error on
    // standard output included.
    const int status = console.finish(exitStatus(outcome));
    if (front.keepDocument) {
        composeOutcomeJson(outcome, options.image, status);
    }
    return status;
}

const RunOutcome* lastRunOutcome()
{
    return lastOutcome;
}

bool lastRunReadArchive()
{
    return lastReadArchive;
}
