// Writing an output file so that an earlier file of the same name is only
// ever replaced by a complete new one.
#ifndef D88CUT_CUTTER_OUTPUT_FILE_H
#define D88CUT_CUTTER_OUTPUT_FILE_H

// Writes `length` bytes to a new temporary file in the current directory,
// then renames it over `name`. Returns nullptr on success, else the reason
// as text; on failure no temporary file is left and any earlier `name` is
// untouched.
const char* writeOutputFile(const char* name, const unsigned char* data, int length);

#endif
