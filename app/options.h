// The command line: options before the image, the image, and the optional
// number after it.
#ifndef D88CUT_CUTTER_OPTIONS_H
#define D88CUT_CUTTER_OPTIONS_H

#include "lines.h"

struct Options {
    enum Action {
        cut,      // cut the files (or list or test them)
        help,     // --help
        version,  // --version
        usage,    // no image, or too many arguments: the usage line
        wrong,    // an option that is unknown or lacks its value: said already
    };
    Action action;
    const char* image;      // as given
    const char* directory;  // -C: where the files go; nullptr for the current directory
    bool list;              // -l: write nothing, print the table of the files
    bool test;              // -t: read everything, write nothing
    bool keep;              // -k: never replace an existing file
    bool quiet;             // -q: no recognition text, no cutting lines
    bool forced;            // -f or a number 1 after the image

    // A cut writes files; a listing and a test write none.
    bool writesFiles() const { return !list && !test; }
};

// Reads the command line. Options come before the image only: what follows
// it is never an option, so the number keeps its meaning whatever it holds.
// For `wrong` the line saying what is wrong and the hint at --help are
// written already.
Options parseOptions(int argc, char** argv, Console& console);

// The number after the image read as a decimal integer: leading white
// space, an optional sign, the digits up to the first other character; no
// digits give 0. Values beyond the int range saturate, so they never come
// out as 1.
int parseForcedDisk(const char* text);

#endif
