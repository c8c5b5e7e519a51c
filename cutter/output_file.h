// Writing an output file so that an earlier file of the same name is only
// ever replaced by a complete new one, or, when asked, never replaced; and
// never the image itself. One writer at a time in a directory.
#ifndef D88CUT_CUTTER_OUTPUT_FILE_H
#define D88CUT_CUTTER_OUTPUT_FILE_H

#include "platform.h"

enum class WriteOutcome {
    written,               // the file holds the new bytes
    writtenTemporaryLeft,  // so it does, but the temporary file it was
                           // linked from could not be removed afterwards
                           // (temporaryError)
    kept,                  // a file of that name existed and was kept (keepExisting)
    keptDanglingLink,      // a symbolic link to nothing holds the name and
                           // was kept (keepExisting)
    heldByDirectory,       // a directory holds the name: nothing written (keepExisting)
    heldByFifo,            // a FIFO holds the name: nothing written (keepExisting)
    heldByOther,           // another non-file holds the name: nothing written (keepExisting)
    isImage,               // the name is the image itself: not replaced
    noFreeName,            // every temporary name tried is taken: nothing written
    failed,                // `reason` says why; any earlier file is untouched
};

// The directory one run writes its files into, and what the run did there.
// Large (it holds its paths), so a run makes it in storage of its own.
class OutputFolder {
public:
    // The directory as given, nullptr or "" for the current one. On Windows
    // it is made absolute here, once, for every use but the lines, which
    // name it as given.
    explicit OutputFolder(const char* directory);
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // The image being read, whose file no output may replace; nullptr when
    // not known. When the image was read from a file on standard input, it
    // is that file.
    void setImage(const platform::FileState* image);

    // Each file is put on the disk before it takes its name, and the
    // directory at finish() (--fsync).
    void setSyncing(bool sync) { syncing = sync; }

    // Makes the directory, with its parents, unless it is there already.
    // Returns nullptr when it is a directory, else the reason as text. The
    // directories it made go again at finish() when no file was written
    // into them, and at an interrupt.
    const char* make();

    // The directory as given, for lines; "" for the current one.
    const char* given() const { return directory != nullptr ? directory : ""; }

    // Opens the directory (the current one when none is set) and takes its
    // lock: see platform::lockDirectory. A `gone` directory is made again
    // here and locked anew. From here to finish() its files are written
    // relative to the directory held. Once the lock is taken, the temporary
    // files of the fifty names that a run stopped before it could remove
    // them (by SIGKILL, a power loss) are removed: no other run writes
    // there.
    platform::LockResult lock(bool wait);

    // After lock: how many temporary files left by an earlier run it
    // removed.
    int leftoversRemoved() const { return leftovers; }

    // The end of the run's writing: the directories made for it go when no
    // file was written into them, and the lock is let go.
    void finish();

    // The path of the output file `name`, as lines name it. Valid until the
    // next call.
    const char* pathOf(const char* name);

    // The temporary file of output `name` made at `attempt`, as lines name
    // it. Valid until the next call.
    const char* temporaryPathOf(const char* name, int attempt);

    // Writes `length` bytes to a new temporary file in the directory, then
    // gives it the name `name`: over an earlier file, or, with
    // `keepExisting`, only where there is none. A name that is the image (by
    // its identity, so also through a link) is left alone. On failure any
    // earlier `name` is untouched, `reason` says why in the system's words,
    // and no temporary file is left unless temporaryError() says it could
    // not be removed. An interrupt while the file is being written removes
    // the temporary file.
    WriteOutcome write(const char* name, const unsigned char* data, int length, bool keepExisting,
                       const char*& reason);

    // After write: errno of the removal of a temporary file that stayed,
    // whatever the outcome, else 0; and the attempt number its name was made
    // with.
    int temporaryError() const { return lastTemporaryError; }
    int temporaryAttempt() const { return attemptInUse; }

    // A directory as long as any argument can be, and a file name in it.
    static constexpr int maxPath = 3 * 32768 + 64;

private:
    // "DIR/" of a directory, composed once, so that each path costs a copy
    // of its name.
    struct Prefix {
        int length;  // -1: too long
        char text[maxPath];
    };
    static void composePrefix(Prefix& prefix, const char* directory);
    // DIR/NAME, or NAME alone, into `path` (`format` is "%s" for the name as
    // it is, or the temporary file's); false when it does not fit.
    static bool compose(char* path, const Prefix& prefix, const char* format, const char* name, int attempt);
    bool removeTemporary();
    static bool isLeftover(const char* name);
    const char* put(int output, const unsigned char* data, int length);
    const char* giveUp(const char* reason);
    // Creates the temporary file of `name` under the first free temporary
    // name: its descriptor, or -1 with `outcome` and `reason` saying why.
    int createTemporary(const char* name, WriteOutcome& outcome, const char*& reason);
    // Gives the written temporary file its final name.
    WriteOutcome giveName(bool keepExisting, const char*& reason);
    // Whether the output `name` may be the image, by one look at the whole
    // directory taken at the first write; only such a name is asked of the
    // file system by itself.
    bool mayBeImage(const char* name);

    // The directory as given (for lines) and as every operation names it.
    const char* directory;
    const char* working;
    bool made = false;
    bool wroteAny = false;
    bool syncing = false;
    int leftovers = 0;
    const platform::FileState* imageState = nullptr;
    platform::FileState inputState{};
    int lastTemporaryError = 0;
    int attemptInUse = 0;
    // The directory's names that may be the image, from one look at it.
    static constexpr int maxCandidates = 32;
    bool looked = false;
    bool lookUsable = false;
    int candidateCount = 0;
    platform::NameCandidate candidates[maxCandidates];
    Prefix shownPrefix;
    Prefix workingPrefix;
    char absolute[maxPath];
    char finalPath[maxPath];
    char shownPath[maxPath];
    char temporaryPath[maxPath];
    char shownTemporaryPath[maxPath];
};

#endif
