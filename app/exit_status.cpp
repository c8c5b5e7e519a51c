/*
 * Reduces a run's outcome to one exit status or one headline by testing the worst cases first, and
 * merges the statuses of several runs.
 */
#include "exit_status.h"

int exitStatus(const RunOutcome& outcome)
{
    if (outcome.trouble()) {
        return statusTrouble;
    }
    if (outcome.taken == 0) {
        return statusNoneTaken;
    }
    // A file read from sectors the drive reported damaged is whole, but not
    // sound: the run is not complete either.
    const bool unsound = outcome.filesWith(FileOutcome::notCut) > 0 || outcome.filesWith(FileOutcome::damaged) > 0;
    return unsound ? statusSomeNotCut : statusComplete;
}

// Ranks by weight, not by number: 2 and 3 combine to 2, since some files cut incompletely outweigh
// no disk taken.
int combinedStatus(int sofar, int status)
{
    // Worse is higher.
    auto weight = [](int s) {
        switch (s) {
        case statusComplete:
            return 0;
        case statusNoneTaken:
            return 1;
        case statusSomeNotCut:
            return 2;
        default:
            return 3;
        }
    };
    // An unknown status such as -1 becomes statusTrouble, so 0 and -1 combine to 1.
    const int normal = weight(status) == 3 ? statusTrouble : status;
    return weight(normal) > weight(sofar) ? normal : sofar;
}

Headline headline(const RunOutcome& outcome)
{
    // Tested before trouble, because a changed image also belongs to status 1 and would lose its
    // own headline.
    if (outcome.changed) {
        return Headline::changed;
    }
    if (outcome.trouble()) {
        return Headline::trouble;
    }
    if (outcome.taken == 0) {
        return outcome.plausible() && outcome.diskCount > 0 ? Headline::noneKnown : Headline::notD88;
    }
    if (outcome.filesWith(FileOutcome::notCut) > 0) {
        return Headline::someNotCut;
    }
    return outcome.filesWith(FileOutcome::damaged) > 0 ? Headline::damaged : Headline::complete;
}
