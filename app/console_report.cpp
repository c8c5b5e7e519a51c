/*
 * Turns the events of a run into console lines, choosing by the policy's mode and the style which
 * are worth saying. The image and disk events set the disk that the lines name, while the file
 * events rely on the one set last. Troubles are told where they occur, and imageDone adds
 * conclusions that need every disk, leaving out what was already said. The reporter decides
 * nothing about the run itself: it only reads the outcomes passed to it.
 */
#include "console_report.h"

#include "messages.h"
#include "output_file.h"

// Console, policy and folder are kept as references and must outlive the reporter; the style is
// copied.
ConsoleReporter::ConsoleReporter(Console& console, const RunPolicy& policy, const ConsoleStyle& style,
                                 OutputFolder& folder)
    : console(console), policy(policy), style(style), folder(folder), listing(console)
{
}

void ConsoleReporter::setDisk(const RunOutcome& outcome, const DiskOutcome& disk)
{
    console.setDisk(disk.index, outcome.diskCount);
}

// The first four cases exclude one another and end the account of the opening, since each makes
// the later questions pointless. The two notes after them can both appear.
void ConsoleReporter::imageOpened(const RunOutcome& outcome)
{
    if (outcome.pathProblem != platform::PathProblem::none) {
        say::pathRefused(console, outcome, policy.directory);
        return;
    }
    if (!outcome.opened) {
        // A refused node, such as a directory, is named by its kind; openError is used only when
        // the node was a regular file.
        if (outcome.refused != platform::NodeKind::regular) {
            say::notAFile(console, outcome.refused);
        } else {
            say::openFailed(console, outcome.openError);
        }
        return;
    }
    // A file of another kind is not scanned: its kind is all there is to
    // say (unless the run is forced and it holds a disk).
    if (outcome.diskCount == 0 || !outcome.scanned(policy.forced)) {
        say::notD88(console, outcome.verdict);
        return;
    }
    if (outcome.diskPastLast) {
        say::diskPastLast(console, policy.disks.highest, outcome.diskCount);
        return;
    }
    if (policy.forced && !outcome.plausible()) {
        say::forcedImplausible(console, outcome.verdict);
    }
    if (outcome.moreDisks) {
        say::moreDisks(console, outcome.diskCount);
    }
}

void ConsoleReporter::directoryBusy(const RunOutcome&)
{
    say::waitingForDirectory(console, folder.given());
}

// Three independent findings, so one call may print up to three lines.
void ConsoleReporter::directoryTaken(const RunOutcome& outcome)
{
    if (outcome.unlockable) {
        say::directoryUnlockable(console, folder.given());
    }
    if (outcome.holdError != 0) {
        say::folderNotHeld(console, folder.given(), outcome.holdError);
    }
    if (outcome.leftovers > 0) {
        say::leftoversRemoved(console, folder.given(), outcome.leftovers);
    }
}

void ConsoleReporter::diskRead(const RunOutcome& outcome, const DiskOutcome& disk)
{
    setDisk(outcome, disk);
    // At most one line per disk: without its header nothing can be said of its ID, and a failed
    // read goes before an ID that is merely cut short.
    if (!disk.headerRead) {
        say::headerUnreadable(console, disk.headerError);
    } else if (disk.idReadFailed()) {
        say::idReadError(console, disk.id);
    } else if (disk.cutShort()) {
        say::idCutShort(console, disk.id);
    }
}

void ConsoleReporter::diskTaken(const RunOutcome& outcome, const DiskOutcome& disk)
{
    setDisk(outcome, disk);
    if (disk.signature && disk.id.damagedCount > 0 && !policy.forced) {
        say::idDamaged(console, disk.id);
    }
    // Returns before the recognition line, so a disk whose directory failed is not announced as
    // recognised.
    if (disk.directoryFailed) {
        say::directoryFailed(console, folder.given(), outcome.directoryReason);
        return;
    }
    if (policy.writes() && !style.quiet) {
        say::recognised(console);
    }
}

void ConsoleReporter::fileStarting(const DiskOutcome&, const FileOutcome& file)
{
    if (policy.writes()) {
        // The last argument is the number of files still to come after this one: with fifty cuts,
        // index 0 gives 49 and index 49 gives 0.
        say::interruptDuring(console, file.row->name, cutCount - 1 - cutIndex(*file.row));
    }
}

void ConsoleReporter::fileRead(const DiskOutcome&, const FileOutcome& file)
{
    if (!style.quiet) {
        say::cutting(console, file.row->name);
    }
}

void ConsoleReporter::fileDone(const DiskOutcome& disk, const FileOutcome& file)
{
    // The row is printed before the return for list mode, which would otherwise drop it. Disk
    // indexes count from 0, the table from 1.
    if (style.table) {
        listing.row(disk.index + 1, file);
    }
    // A listing (or the JSON document) holds each file's state already.
    if (policy.mode == RunPolicy::list) {
        return;
    }
    // A temporaryError is told whatever state the file ended in, and a damaged file can get both
    // this line and the next.
    if (file.state == FileOutcome::notWritten || file.state == FileOutcome::kept || file.temporaryError != 0) {
        say::writeNoted(console, folder, file);
    }
    if (file.state == FileOutcome::damaged) {
        say::damage(console, file.row->name, file.read);
    }
}

void ConsoleReporter::diskDone(const RunOutcome& outcome, const DiskOutcome& disk)
{
    setDisk(outcome, disk);
    if (policy.writes()) {
        // Between disks, the line concerns none of them.
        console.setDisk(0, 1);
        say::interruptBetweenFiles(console);
        // Puts the disk back, so that the lines on files not cut name it again.
        setDisk(outcome, disk);
    }
    if (policy.mode == RunPolicy::list) {
        return;
    }
    // The files not cut, after the list: one line for a disk that gave none
    // of them (unless the image failed to read), else one line each.
    const int notCut = disk.filesWith(FileOutcome::notCut);
    bool readFailed = false;
    const FileOutcome* first = nullptr;
    // Finds the first file not cut, to stand for all of them in the single line, and whether a
    // read error stopped any of them.
    for (const FileOutcome& file : disk.files) {
        if (file.state == FileOutcome::notCut) {
            readFailed = readFailed || file.read.stop == ReadReport::readError;
            first = first != nullptr ? first : &file;
        }
    }
    // When every file is counted as not cut, the loop has set `first`, so it can be followed here.
    // A read error leads to separate lines instead, as the files may then differ in their reasons.
    if (notCut == cutCount && !readFailed) {
        say::noneCut(console, first->row->name, first->read);
        return;
    }
    for (const FileOutcome& file : disk.files) {
        if (file.state == FileOutcome::notCut) {
            say::notCut(console, file.row->name, file.read);
        }
    }
}

void ConsoleReporter::imageDone(const RunOutcome& outcome)
{
    // What follows concerns the image, not the disk reported last.
    console.setDisk(0, 1);
    if (!outcome.opened) {
        return;
    }
    // The same test as in imageOpened: an image that fails it was already called no D88 image
    // there.
    if (outcome.diskCount > 0 && outcome.scanned(policy.forced)) {
        sayAtTheEnd(outcome);
    }
    if (policy.mode == RunPolicy::test && !style.quiet) {
        // A damaged file was written but counts as not whole, like one not cut.
        const int notWhole = outcome.filesWith(FileOutcome::notCut) + outcome.filesWith(FileOutcome::damaged);
        say::testVerdict(console, outcome.taken, notWhole, outcome.changed);
    }
}

void ConsoleReporter::sayAtTheEnd(const RunOutcome& outcome)
{
    bool scanTrouble = false;
    // Stays true when no chosen disk was visited, which also keeps the "not known" lines from
    // appearing for an empty choice.
    bool allCutShort = true;
    // Both lists hold disk indexes from 0, at most one entry for each visited disk, so maxDisks
    // must cover outcome.visited.
    int forcedDisks[maxDisks];
    int forced = 0;
    int chosenDisks[maxDisks];
    int chosen = 0;
    for (int i = 0; i < outcome.visited; ++i) {
        const DiskOutcome& disk = outcome.disks[i];
        if (!disk.chosen) {
            continue;
        }
        chosenDisks[chosen++] = i;
        scanTrouble = scanTrouble || !disk.headerRead || disk.idReadFailed();
        allCutShort = allCutShort && disk.cutShort();
        if (disk.forced()) {
            forcedDisks[forced++] = i;
        }
    }
    // A file that does not look like an image was said to be cut anyway.
    if (forced > 0 && outcome.plausible()) {
        say::forcedNotKnown(console, forcedDisks, forced, outcome.diskCount);
    }
    // Read failures and short IDs were told disk by disk in diskRead. Calling the disks unknown is
    // left for runs where every chosen header and ID could be read and at least one ID was
    // complete.
    if (outcome.taken == 0 && !scanTrouble && !allCutShort) {
        if (outcome.plausible() && policy.disks.given) {
            say::chosenNotKnown(console, chosenDisks, chosen, style.offerForce);
        } else if (outcome.plausible()) {
            say::notKnown(console, outcome.diskCount, style.offerForce);
        } else {
            say::notD88(console, outcome.verdict);
        }
    }
    if (outcome.changed) {
        say::changed(console);
    }
}
