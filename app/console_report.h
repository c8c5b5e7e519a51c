// The reporter of a run on the console: the lines a cut, a quiet cut, a
// test and a listing print, each as its part of the outcome is decided, in
// the order it happened.
#ifndef D88CUT_APP_CONSOLE_REPORT_H
#define D88CUT_APP_CONSOLE_REPORT_H

#include "lines.h"
#include "listing.h"
#include "outcome.h"
#include "run_policy.h"

class ConsoleReporter : public RunObserver {
public:
    // `quiet`: no recognition text and no cutting lines.
    ConsoleReporter(Console& console, const RunPolicy& policy, bool quiet, bool table);

    void imageOpened(const RunOutcome& outcome) override;
    void diskRead(const RunOutcome& outcome, const DiskOutcome& disk) override;
    void diskTaken(const RunOutcome& outcome, const DiskOutcome& disk) override;
    void fileStarting(const DiskOutcome& disk, const FileOutcome& file) override;
    void fileRead(const DiskOutcome& disk, const FileOutcome& file) override;
    void fileDone(const DiskOutcome& disk, const FileOutcome& file) override;
    void diskDone(const RunOutcome& outcome, const DiskOutcome& disk) override;
    void imageDone(const RunOutcome& outcome) override;

private:
    void setDisk(const RunOutcome& outcome, const DiskOutcome& disk);

    Console& console;
    const RunPolicy& policy;
    bool quiet;
    // --list: the table on standard output in place of the files' lines.
    bool table;
    Listing listing;
};

#endif
