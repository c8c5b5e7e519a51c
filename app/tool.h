// The whole tool behind main: the options, the run over the image, and the
// check of standard output at the end.
#ifndef D88CUT_APP_TOOL_H
#define D88CUT_APP_TOOL_H

#include "outcome.h"

// Returns the exit status: 0 when every disk taken as the known disk gave
// all fifty files, 2 when some file of such a disk could not be cut, 3 when
// no disk was taken, 1 for trouble (the command line, reading the image,
// writing a file or standard output, an image that changed while it was
// read). Runs as often as it is called in one process, each run starting
// afresh.
int runTool(int argc, char** argv);

// Who the run speaks to, where it is not the command line's user.
struct ToolFront {
    // An image without the known disk is told that -f cuts it anyway.
    bool offerForce = true;
    // The run's outcome is kept as its JSON document (lastOutcomeJson), for
    // a front end that draws from it.
    bool keepDocument = false;
};
int runToolWith(int argc, char** argv, const ToolFront& front);

// The outcome of the last run that read an image; nullptr when the last run
// read none (help, a wrong command line).
const RunOutcome* lastRunOutcome();

// Whether the last run read its file as an archive; its outcome is then
// that of the archive's last image, or of the archive itself when it held
// none.
bool lastRunReadArchive();

#endif
