// The state of one run of the tool, in one object that the front end owns
// and passes down: the outcome, the output folder, the console's lines, the
// JSON document and the state of a run on an archive. Far too large for a
// stack, it lives in static storage of the front end's; each run makes its
// parts afresh.
#ifndef D88CUT_APP_RUN_CONTEXT_H
#define D88CUT_APP_RUN_CONTEXT_H

#include "archive_room.h"
#include "json_report.h"
#include "lines.h"
#include "outcome.h"
#include "output_file.h"

struct RunContext {
    // The outcome of the run under way, or of the last one, made afresh
    // for every image. Its members are set as they are declared, and no
    // more: the disks' outcomes are made as the scan reaches them.
    alignas(RunOutcome) unsigned char outcomeStorage[sizeof(RunOutcome)];
    const RunOutcome* lastOutcome;
    bool lastReadArchive;
    // The directory the run writes into, made afresh the same way.
    alignas(OutputFolder) unsigned char folderStorage[sizeof(OutputFolder)];
    ConsoleRoom console;
    JsonRoom json;
    ArchiveRoom archive;
};

// The outcome and the output folder of `context`, made afresh.
RunOutcome& freshOutcome(RunContext& context);
OutputFolder& freshFolder(RunContext& context, const char* directory);

#endif
