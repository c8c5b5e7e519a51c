// A run on an archive: every member the image check takes for a D88 image is
// cut (or listed, or tested) as an image of its own, each line naming the
// archive and the member; the other members are named by --list, --test and
// --json, and pass silently in a cut.
#ifndef D88CUT_APP_ARCHIVE_RUN_H
#define D88CUT_APP_ARCHIVE_RUN_H

#include <cstdio>

#include "console_report.h"
#include "run_policy.h"

struct RunContext;

// What a run on an archive needs of the tool: fresh storage for the
// outcome and the output folder of each image.
struct ArchiveRunSetting {
    RunContext& context;
    ConsoleStyle style;
    bool json = false;
};

// Reads `file` (the image as given, open at its start) as an archive.
// Returns the run's exit status; -1 when it is no archive libarchive reads,
// with `file` given back at its start, open.
int runArchive(std::FILE* file, const RunPolicy& policy, Console& console, const ArchiveRunSetting& setting);

#endif
