// The reporter of a run on the console: the lines a cut, a quiet cut, a
// test and a listing print, each as its part of the outcome is decided, in
// the order it happened.
#ifndef D88CUT_APP_CONSOLE_REPORT_H
#define D88CUT_APP_CONSOLE_REPORT_H

#include "lines.h"
#include "listing.h"
#include "outcome.h"
#include "output_file.h"
#include "run_policy.h"

// How the console speaks in this run.
struct ConsoleStyle {
    bool quiet = false;       // no recognition text, no cutting lines, no closing line of a test
    bool table = false;       // --list: the table on standard output in place of the files' lines
    bool offerForce = true;   // an image without the known disk is told that -f cuts it anyway
};

class ConsoleReporter : public RunObserver {
public:
    // `folder`: where the run writes, for the words of its paths.
    ConsoleReporter(Console& console, const RunPolicy& policy, const ConsoleStyle& style, OutputFolder& folder);

    void imageOpened(const RunOutcome& outcome) override;
    void directoryBusy(const RunOutcome& outcome) override;
    void directoryTaken(const RunOutcome& outcome) override;
    void diskRead(const RunOutcome& outcome, const DiskOutcome& disk) override;
    void diskTaken(const RunOutcome& outcome, const DiskOutcome& disk) override;
    void fileStarting(const DiskOutcome& disk, const FileOutcome& file) override;
    void fileRead(const DiskOutcome& disk, const FileOutcome& file) override;
    void fileDone(const DiskOutcome& disk, const FileOutcome& file) override;
    void diskDone(const RunOutcome& outcome, const DiskOutcome& disk) override;
    void imageDone(const RunOutcome& outcome) override;

private:
    void setDisk(const RunOutcome& outcome, const DiskOutcome& disk);
    // The image-level lines at the end: disks forced though not the known
    // disk, no disk taken, a changed image.
    void sayAtTheEnd(const RunOutcome& outcome);
    void sayWhoseFilesRemain(const RunOutcome& outcome);

    Console& console;
    const RunPolicy& policy;
    ConsoleStyle style;
    OutputFolder& folder;
    Listing listing;
};

#endif
