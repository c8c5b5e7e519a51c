// The exit statuses of a run, from its outcome: the one definition the tool,
// Explorer's summary and the page go by.
#ifndef D88CUT_APP_EXIT_STATUS_H
#define D88CUT_APP_EXIT_STATUS_H

#include "outcome.h"

enum ExitStatus {
    statusComplete = 0,   // every disk taken gave all fifty files
    statusTrouble = 1,    // the command line, reading, writing, a changed image
    statusSomeNotCut = 2, // some file of a disk taken could not be cut, or was read
                          // from a sector the drive reported damaged
    statusNoneTaken = 3,  // no disk was taken as the known disk
};

int exitStatus(const RunOutcome& outcome);

// The status of several runs: trouble before some files not cut before
// nothing cut before all cut; any other status counts as trouble.
int combinedStatus(int sofar, int status);

// The one word a front end heads its account of a run with, worst first.
enum class Headline {
    trouble,     // status 1, the image unchanged
    changed,     // the image changed while it was read
    notD88,      // nothing taken: not a D88 image
    noneKnown,   // nothing taken: a D88 image without the known disk
    someNotCut,  // some file of a disk taken not cut
    damaged,     // every file cut, some from damaged sectors
    complete,    // every file of every disk taken cut whole
};

Headline headline(const RunOutcome& outcome);

#endif
