// Writing an output file so that an earlier file of the same name is only
// ever replaced by a complete new one, or, when asked, never replaced.
#ifndef D88CUT_CUTTER_OUTPUT_FILE_H
#define D88CUT_CUTTER_OUTPUT_FILE_H

// The directory the files go into; nullptr or "" for the current one.
void setOutputDirectory(const char* directory);

// Makes that directory, with its parents, unless it is there already.
// Returns nullptr when it is a directory, else the reason as text.
const char* makeOutputDirectory();

// The directory as given, for lines; "" for the current one.
const char* getOutputDirectory();

// The path of the output file `name` in that directory, as lines name it.
// Valid until the next call.
const char* outputPath(const char* name);

enum class WriteOutcome {
    written,  // the file holds the new bytes
    kept,     // a file of that name existed and was kept (keepExisting)
    failed,   // `reason` says why; any earlier file is untouched
};

// Writes `length` bytes to a new temporary file in the output directory,
// then gives it the name `name`: over an earlier file, or, with
// `keepExisting`, only where there is none. On failure no temporary file
// is left (or `reason` names the one that could not be removed) and any
// earlier `name` is untouched. An interrupt while the file is being
// written removes the temporary file.
WriteOutcome writeOutputFile(const char* name, const unsigned char* data, int length, bool keepExisting,
                             const char*& reason);

#endif
