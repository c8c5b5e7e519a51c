// What a run made of an image, as a value: the scan and the cut list fill it
// and print nothing; the reporters of the application put it into words, as
// each part is decided and at the end.
#ifndef D88CUT_CUTTER_OUTCOME_H
#define D88CUT_CUTTER_OUTCOME_H

#include <new>

#include "cut_table.h"
#include "d88_image.h"
#include "image_check.h"
#include "platform.h"

// One of the fifty files of a disk taken as the known disk.
struct FileOutcome {
    enum State {
        pending,     // not reached (the run ended before it)
        cut,         // every sector read in full, none damaged (and written, when the run writes)
        damaged,     // read in full, from sectors the drive reported damaged (and written)
        notCut,      // its sectors did not give it: `read` says where and why
        kept,        // a file of that name exists and was kept (keep)
        notWritten,  // read in full, but the file could not be written: `writeReason`
    };
    const CutRow* row = nullptr;
    State state = pending;
    // How its sectors were read: the damage among them, or where the run broke.
    ReadReport read{};
    // Why it was not written, in the system's words; `writeReasonInFull`
    // holds all of it until the next file is written.
    char writeReason[160] = "";
    const char* writeReasonInFull = nullptr;
    // What else there is to say of its writing.
    enum Note {
        plainly,          // nothing
        isImage,          // notWritten: the name is the image itself, not replaced
        heldByDirectory,  // notWritten (keep): a directory has the name
        heldByFifo,       // notWritten (keep): a FIFO has the name
        heldByOther,      // notWritten (keep): something else that is no file has it
        danglingLink,     // kept (keep): a symbolic link to nothing has the name
        noFreeName,       // notWritten: every temporary name tried was taken
    };
    Note note = plainly;
    // errno of the removal of its temporary file when that file stayed
    // (whatever the state), else 0; the temporary name's attempt number.
    int temporaryError = 0;
    int temporaryAttempt = 0;
};

// One indexed disk of the image.
struct DiskOutcome {
    int index = 0;              // 0-based, in image order
    bool chosen = true;         // among the disks the run was to take (--disk); else not read
    bool headerRead = false;    // false: its header could not be read again
    int headerError = 0;        // errno of that failure; 0 when the image had become shorter
    ReadReport id{};            // the read of its identification sector
    int idLength = 0;           // bytes of it that were read
    bool signature = false;     // it carries the known disk's signature
    bool taken = false;         // taken as the known disk: recognised, or forced
    bool directoryFailed = false;  // the output directory could not be made for it
    int counts[FileOutcome::notWritten + 1] = {};  // files by state
    FileOutcome files[cutCount];

    bool forced() const { return taken && !signature; }
    // Not taken because the image ends before its identification sector
    // could be read in full.
    bool cutShort() const
    {
        return !taken && (id.stop == ReadReport::imageEndsBefore || id.stop == ReadReport::imageEndsInside);
    }
    bool idReadFailed() const { return id.stop == ReadReport::readError; }
    int filesWith(FileOutcome::State state) const { return counts[state]; }
};

// The outcomes of the disks, each made when the scan reaches its disk, so
// that a run clears no storage for disks the image does not hold. Only a
// disk made with fresh() may be looked at.
class DiskOutcomes {
public:
    DiskOutcomes() {}
    DiskOutcome& fresh(int i) { return *new (storage[i]) DiskOutcome(); }
    DiskOutcome& operator[](int i) { return *std::launder(reinterpret_cast<DiskOutcome*>(storage[i])); }
    const DiskOutcome& operator[](int i) const
    {
        return *std::launder(reinterpret_cast<const DiskOutcome*>(storage[i]));
    }

private:
    alignas(DiskOutcome) unsigned char storage[maxDisks][sizeof(DiskOutcome)];
};

// The whole run on one image.
class OutputFolder;

struct RunOutcome {
    OutputFolder* folder = nullptr;  // where the run wrote, for the words of its paths
    bool opened = false;        // the image could be opened and indexed
    int openError = 0;          // errno when it could not
    // When it was not opened for not being a file: what it is (a FIFO, a
    // socket, a device, standard input at a terminal); else regular.
    platform::NodeKind refused = platform::NodeKind::regular;
    // A path Windows would not take as written, refused before anything was
    // opened or made: the image's or (`pathIsDirectory`) the directory's,
    // and the part of it at fault.
    platform::PathProblem pathProblem = platform::PathProblem::none;
    bool pathIsDirectory = false;
    char pathPart[256] = "";
    bool waited = false;        // another run held the output directory first
    bool unlockable = false;    // the output directory may not be read, so no lock was taken
    int holdError = 0;          // Windows: errno of the failure to hold the folder open
    int leftovers = 0;          // temporary files of a stopped run removed from the directory
    ImageVerdict verdict{};     // what the look at the file made of it
    int diskCount = 0;
    bool moreDisks = false;     // the image goes on past the disks indexed
    bool changed = false;       // the image changed while it was read
    int visited = 0;            // disks the scan reached, in order
    bool diskPastLast = false;  // --disk named a disk past the last: nothing was read
    char directoryReason[256] = "";  // why the output directory could not be made
    int taken = 0;              // disks taken as the known disk
    DiskOutcomes disks;  // disks[0] to disks[visited - 1]

    // It looks like a D88 image.
    bool plausible() const { return verdict.d88; }
    // Its disks are scanned: a D88 image, or a D88 disk header with a part
    // out of place (damage the scan tells of disk by disk); never a file the
    // check names as another kind, unless the run is forced.
    bool scanned(bool forced) const { return verdict.d88 || verdict.kind == ContentKind::header || forced; }
    // A read error, a header that could not be read again, a directory or a
    // file that could not be made: anything but what the image holds.
    bool trouble() const;
    // Files of every disk taken, by state.
    int filesWith(FileOutcome::State state) const;
};

// Told each step of a run as it is decided, so that what is said keeps the
// order in which it happened.
class RunObserver {
public:
    // The image opened (or not), indexed and judged.
    virtual void imageOpened(const RunOutcome&) {}
    // Another run writes into the output directory: this one waits for it
    // to end.
    virtual void directoryBusy(const RunOutcome&) {}
    // The output directory held, and locked unless `unlockable`; the
    // leftovers of a stopped run removed.
    virtual void directoryTaken(const RunOutcome&) {}
    // A disk's header and identification sector read.
    virtual void diskRead(const RunOutcome&, const DiskOutcome&) {}
    // A disk taken as the known disk, before its files (its directory made,
    // or `directoryFailed`).
    virtual void diskTaken(const RunOutcome&, const DiskOutcome&) {}
    // A file about to be read.
    virtual void fileStarting(const DiskOutcome&, const FileOutcome&) {}
    // A file read in full, about to be written.
    virtual void fileRead(const DiskOutcome&, const FileOutcome&) {}
    // A file decided: its state is final.
    virtual void fileDone(const DiskOutcome&, const FileOutcome&) {}
    // Every file of a disk decided.
    virtual void diskDone(const RunOutcome&, const DiskOutcome&) {}
    // The run over the image ended (also when it could not be opened).
    virtual void imageDone(const RunOutcome&) {}

protected:
    ~RunObserver() = default;
};

#endif
