// Writing an output file so that an earlier file of the same name is only
// ever replaced by a complete new one, or, when asked, never replaced; and
// never the image itself. One writer at a time in a directory.
#ifndef D88CUT_CUTTER_OUTPUT_FILE_H
#define D88CUT_CUTTER_OUTPUT_FILE_H

#include "platform.h"

// The directory the files go into; nullptr or "" for the current one. On
// Windows it is made absolute here, once, for every use but the lines,
// which name it as given. Forgets whether a file was written.
void setOutputDirectory(const char* directory);

// Makes that directory, with its parents, unless it is there already.
// Returns nullptr when it is a directory, else the reason as text. The
// directories it made go again at finishOutputDirectory when no file was
// written into them, and at an interrupt.
const char* makeOutputDirectory();

// The directory as given, for lines; "" for the current one.
const char* getOutputDirectory();

// Takes the lock of the output directory (the current one when none is
// set): see platform::lockDirectory. A `gone` directory is made again
// here and locked anew.
platform::LockResult lockOutputDirectory(bool wait);

// The end of a run's writing: the directories made for it go when no file
// was written into them, and the lock is let go.
void finishOutputDirectory();

// The image being read, whose file no output may replace; nullptr when not
// known.
void setImageState(const platform::FileState* image);

// The path of the output file `name` in that directory, as lines name it.
// Valid until the next call.
const char* outputPath(const char* name);

enum class WriteOutcome {
    written,               // the file holds the new bytes
    writtenTemporaryLeft,  // so it does, but the temporary file it was
                           // linked from could not be removed afterwards
                           // (getTemporaryError)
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

// Writes `length` bytes to a new temporary file in the output directory,
// then gives it the name `name`: over an earlier file, or, with
// `keepExisting`, only where there is none. A name that is the image (by
// its identity, so also through a link) is left alone. On failure any
// earlier `name` is untouched, `reason` says why in the system's words, and
// no temporary file is left unless getTemporaryError says it could not be
// removed. An interrupt while the file is being written removes the
// temporary file.
WriteOutcome writeOutputFile(const char* name, const unsigned char* data, int length, bool keepExisting,
                             const char*& reason);

// After writeOutputFile: errno of the removal of a temporary file that
// stayed, whatever the outcome, else 0; and the attempt number its name
// was made with.
int getTemporaryError();
int getTemporaryAttempt();

// The temporary file of output `name` made at `attempt`, as lines name it.
// Valid until the next call.
const char* temporaryPathOf(const char* name, int attempt);

#endif
