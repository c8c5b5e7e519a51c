#include "console_report.h"

#include "messages.h"
#include "output_file.h"

ConsoleReporter::ConsoleReporter(Console& console, const RunPolicy& policy, bool quiet, bool table)
    : console(console), policy(policy), quiet(quiet), table(table), listing(console)
{
}

void ConsoleReporter::setDisk(const RunOutcome& outcome, const DiskOutcome& disk)
{
    console.setDisk(disk.index, outcome.diskCount);
}

void ConsoleReporter::imageOpened(const RunOutcome& outcome)
{
    if (!outcome.opened) {
        say::openFailed(console, outcome.openError);
        return;
    }
    if (outcome.diskCount == 0) {
        say::notD88(console, outcome.why);
        return;
    }
    if (policy.forced && !outcome.plausible) {
        say::forcedImplausible(console, outcome.why);
    }
    if (outcome.moreDisks) {
        say::moreDisks(console, outcome.diskCount);
    }
}

void ConsoleReporter::diskRead(const RunOutcome& outcome, const DiskOutcome& disk)
{
    setDisk(outcome, disk);
    if (!disk.headerRead) {
        say::headerUnreadable(console, disk.headerError);
    } else if (disk.idReadFailed()) {
        say::idReadError(console, disk.id);
    }
}

void ConsoleReporter::diskTaken(const RunOutcome& outcome, const DiskOutcome& disk)
{
    setDisk(outcome, disk);
    if (disk.signature && disk.id.damagedCount > 0 && !policy.forced) {
        say::idDamaged(console, disk.id);
    }
    if (disk.directoryFailed) {
        say::directoryFailed(console, getOutputDirectory(), outcome.directoryReason);
        return;
    }
    if (policy.writes() && !quiet) {
        say::recognised(console);
    }
}

void ConsoleReporter::fileStarting(const DiskOutcome&, const FileOutcome& file)
{
    if (policy.writes()) {
        say::interruptDuring(console, file.row->name, static_cast<int>(cutTable + cutCount - file.row) - 1);
    }
}

void ConsoleReporter::fileRead(const DiskOutcome&, const FileOutcome& file)
{
    if (!quiet) {
        say::cutting(console, file.row->name);
    }
}

void ConsoleReporter::fileDone(const DiskOutcome& disk, const FileOutcome& file)
{
    if (table) {
        listing.row(disk.index + 1, file);
        return;
    }
    switch (file.state) {
    case FileOutcome::notWritten:
        say::cannotWrite(console, outputPath(file.row->name), file.writeReasonInFull);
        break;
    case FileOutcome::kept:
        say::keptExisting(console, outputPath(file.row->name));
        break;
    case FileOutcome::damaged:
        if (policy.mode != RunPolicy::list) {
            say::damage(console, file.row->name, file.read);
        }
        break;
    default:
        break;
    }
}

void ConsoleReporter::diskDone(const RunOutcome& outcome, const DiskOutcome& disk)
{
    setDisk(outcome, disk);
    if (policy.writes()) {
        say::interruptBetweenFiles(console);
    }
    if (table) {
        return;
    }
    // The files not cut, after the list: one line for a disk that gave none
    // of them (unless the image failed to read), else one line each.
    const int notCut = disk.filesWith(FileOutcome::notCut);
    bool readFailed = false;
    const FileOutcome* first = nullptr;
    for (const FileOutcome& file : disk.files) {
        if (file.state == FileOutcome::notCut) {
            readFailed = readFailed || file.read.stop == ReadReport::readError;
            first = first != nullptr ? first : &file;
        }
    }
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
    console.setDisk(0, 1);
    if (!outcome.opened || outcome.diskCount == 0) {
        return;
    }
    bool scanTrouble = false;
    for (int i = 0; i < outcome.visited; ++i) {
        scanTrouble = scanTrouble || !outcome.disks[i].headerRead || outcome.disks[i].idReadFailed();
    }
    if (outcome.taken == 0 && !scanTrouble) {
        if (outcome.plausible) {
            say::notKnown(console, outcome.diskCount);
        } else {
            say::notD88(console, outcome.why);
        }
    }
    if (outcome.changed) {
        say::changed(console);
    }
}
