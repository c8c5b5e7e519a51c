#include <cstdio>

#include "cutter.h"
#include "image_check.h"
#include "output_file.h"

namespace {

// A path of the image or the directory that the system would not take as
// written; noted in the outcome.
bool refusePath(const char* path, bool isDirectory, RunOutcome& outcome)
{
    const char* part = nullptr;
    int length = 0;
    outcome.pathProblem = platform::pathProblem(path, part, length);
    if (outcome.pathProblem == platform::PathProblem::none) {
        return false;
    }
    outcome.pathIsDirectory = isDirectory;
    std::snprintf(outcome.pathPart, sizeof outcome.pathPart, "%.*s", length, part);
    return true;
}

}  // namespace

bool openImage(const RunPolicy& policy, RunOutcome& outcome, std::FILE* opened)
{
    // Nothing is opened or made for a path the system would change.
    const bool directoryGiven = policy.writes() && policy.directory != nullptr && *policy.directory != '\0';
    if ((opened == nullptr && refusePath(policy.image, false, outcome)) ||
        (directoryGiven && refusePath(policy.directory, true, outcome))) {
        if (opened != nullptr) {
            std::fclose(opened);
        }
        return false;
    }
    outcome.opened = opened != nullptr ? diskImage.openFile(opened) : diskImage.open(policy.image);
    if (!outcome.opened) {
        outcome.openError = diskImage.getLastError();
        outcome.refused = opened != nullptr ? platform::NodeKind::regular : platform::refusedKind();
        return false;
    }
    outcome.verdict = checkImage(diskImage);
    outcome.diskCount = diskImage.getDiskCount();
    outcome.moreDisks = diskImage.hasMoreDisks();
    // A disk the command line names must be there.
    outcome.diskPastLast = outcome.diskCount > 0 && policy.disks.highest > outcome.diskCount;
    return true;
}

void runOpenedImage(const RunPolicy& policy, RunOutcome& outcome, RunObserver& observer, OutputFolder& folder)
{
    outcome.folder = &folder;
    if (!outcome.opened) {
        observer.imageOpened(outcome);
        observer.imageDone(outcome);
        return;
    }
    // The directory is made when the first disk is taken, so that a file
    // that gives nothing leaves none behind; and taken away again when the
    // run wrote nothing into it. No output may take the image's place.
    folder.setImage(diskImage.getOpenedState());
    observer.imageOpened(outcome);
    if (outcome.scanned(policy.forced) && outcome.diskCount > 0 && !outcome.diskPastLast) {
        scanDisks(policy, outcome, observer, folder);
        outcome.changed = diskImage.hasChanged();
    }
    folder.finish();
    folder.setImage(nullptr);
    observer.imageDone(outcome);
}

void runImage(const RunPolicy& policy, RunOutcome& outcome, RunObserver& observer, OutputFolder& folder)
{
    openImage(policy, outcome, nullptr);
    runOpenedImage(policy, outcome, observer, folder);
}
