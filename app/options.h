// The command line: options before the image, the image, and the optional
// number after it.
#ifndef D88CUT_CUTTER_OPTIONS_H
#define D88CUT_CUTTER_OPTIONS_H

#include "run_policy.h"

// What a command line got wrong, for the words that say so.
struct CommandLineProblem {
    enum Kind {
        none,
        unknownOption,   // `what`: the option as given
        needsDirectory,  // `what`: the option as given
        needsDisks,      // `what`: the option as given
        notDisks,        // `what`: the option's name, `other`: its value
        notTogether,     // `what` and `other`: two options
        notANumber,      // `what`: the argument after the image
    };
    Kind kind;
    const char* what;
    const char* other;
};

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
    bool json;              // --json: write nothing, print the outcome as one JSON document
    bool keep;              // -k: never replace an existing file
    bool quiet;             // -q: no recognition text, no cutting lines
    bool sync;              // --fsync: each file put on the disk before it is named
    bool forced;            // -f or a number 1 after the image
    DiskSelection disks;    // -d: the disks to take
    CommandLineProblem problem;  // for `wrong`: what is wrong

    // A cut writes files; a listing, a test and the JSON document write none.
    bool writesFiles() const { return !list && !test && !json; }
};

// Reads the command line. Options come before the image only: what follows
// it is never an option. The one argument that may follow the image is a
// number (or an empty argument, which has no effect); anything else there is
// a wrong command line, so an option or a second image given after the image
// is said rather than ignored. For `wrong`, `problem` says what is wrong;
// nothing is written here.
Options parseOptions(int argc, char** argv);

// The number after the image read as a decimal integer: leading white
// space, an optional sign, the digits up to the first other character; no
// digits give 0. Values beyond the int range saturate, so they never come
// out as 1.
int parseForcedDisk(const char* text);

// Whether `text` begins with a number as parseForcedDisk reads one: a digit
// after the leading white space and an optional sign.
bool beginsWithNumber(const char* text);

// Reads a list of disks such as "2", "1,3" or "2-4" (1 to
// DiskSelection::maxDisk, ranges from low to high) into `disks`, adding to
// what it holds. False, with `disks` as it was, for anything else.
bool parseDiskList(const char* text, DiskSelection& disks);

#endif
