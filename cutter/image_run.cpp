#include "cutter.h"
#include "image_check.h"
#include "output_file.h"

void runImage(const RunPolicy& policy, RunOutcome& outcome, RunObserver& observer)
{
    outcome.opened = diskImage.open(policy.image);
    if (!outcome.opened) {
        outcome.openError = diskImage.getLastError();
        observer.imageOpened(outcome);
        observer.imageDone(outcome);
        return;
    }
    // The directory is made when the first disk is taken, so that a file
    // that gives nothing leaves none behind.
    setOutputDirectory(policy.writes() ? policy.directory : nullptr);
    outcome.verdict = checkImage(diskImage);
    outcome.plausible = outcome.verdict.d88;
    outcome.diskCount = diskImage.getDiskCount();
    outcome.moreDisks = diskImage.hasMoreDisks();
    // A disk the command line names must be there.
    outcome.diskPastLast = outcome.diskCount > 0 && policy.disks.highest > outcome.diskCount;
    observer.imageOpened(outcome);
    if (outcome.diskCount > 0 && !outcome.diskPastLast) {
        scanDisks(policy, outcome, observer);
        outcome.changed = diskImage.hasChanged();
    }
    observer.imageDone(outcome);
}
