// The fuzz target's model of the whole tool: from the reader's model and
// the image check's verdict, what a run must print, leave behind and
// return, each line exactly.
#ifndef D88CUT_FUZZ_TOOL_MODEL_H
#define D88CUT_FUZZ_TOOL_MODEL_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "reader_model.h"

namespace fuzz {

// The program name the runs are given, as their lines show it.
extern const char programName[];

// What the model says the tool reads on one disk, and what it makes of
// the disk when it takes it: the cutting line of each cut delivered in
// full; on standard error the warning of each cut written from damaged
// sectors, then, after the list, one line for each cut not cut, or one line
// for a disk that gave none; and the state of each cut as the table of
// --list gives it; and whether the image ends before its identification
// sector could be read. Lines on standard error are given without the
// "PROGRAM: IMAGE: [disk K: ]" in front.
struct DiskRuns {
    bool signature = false;
    // The warning of a damaged identification sector (unforced), or empty.
    std::string idWarning;
    // The line for an identification sector the image ends before or
    // inside, said when the disk is not taken; or empty.
    std::string idCutShort;
    // What the identification sector is, as the line of a disk that is not
    // the known disk says it.
    std::string idWords;
    // Some cut delivered in full came from damaged sectors.
    bool someDamaged = false;
    std::vector<Bytes> cutBytes;
    std::vector<bool> delivered;
    bool allDelivered = true;
    std::vector<std::string> out;
    std::vector<std::string> warnings;
    std::vector<std::string> afterList;
    // STATE and DETAIL of each cut's line of the table.
    std::vector<std::pair<std::string, std::string>> listed;
};

// The image as the tool must see it: every indexed disk in the scan's
// order, whether the index left disks out, and whether the image looks
// like a D88 image (with the words of the verdict).
struct ImageRuns {
    std::vector<DiskRuns> disks;
    bool moreDisks = false;
    bool plausible = true;
    // Its disks are scanned: a D88 image, or a D88 header out of place.
    bool scanned = true;
    std::string why;
};

// The image at `path`, which holds `data`, as the tool must see it. The
// kind of file is judged by the target's own rules (kind_rules.h).
ImageRuns modelImage(const std::uint8_t* data, std::size_t size, const std::string& path);

// What a run of the tool does with the files: cut them (with the
// recognition text and the cutting lines, or quietly, or keeping the files
// that are there), list them, or test them.
enum class Mode { cut, quiet, keep, list, test };

extern const char* const modeNames[];

// All a run must print and leave behind, and its exit status; the files by
// name, with the bytes of the last disk taken that delivered them.
struct Expectation {
    std::vector<std::string> out;
    std::vector<std::string> err;
    std::map<std::string, const Bytes*> files;
    int status = 0;
};

// A run in `mode` on the image named `image` on its command line; the
// lines name the files after `directory` (none when empty).
Expectation expectRun(const ImageRuns& runs, Mode mode, bool forced, const std::string& directory,
                      const std::string& image);

}  // namespace fuzz

#endif
