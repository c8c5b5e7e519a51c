// What a run is asked to do with an image, as the command line gave it.
#ifndef D88CUT_CUTTER_RUN_POLICY_H
#define D88CUT_CUTTER_RUN_POLICY_H

#include <cstdint>

// The disks --disk names, 1-based as the user counts them: disk k is bit
// k - 1 of `mask`. Without --disk every disk is a candidate.
struct DiskSelection {
    static constexpr int maxDisk = 64;
    bool given;          // --disk was given: only the disks in `mask`
    std::uint64_t mask;  // bit k - 1 for disk k
    int highest;         // the highest disk named; 0 when not given

    // Whether the disk of 0-based `index` (as the scan counts) is named, or
    // no disk was named at all.
    bool includes(int index) const
    {
        return !given || (index >= 0 && index < maxDisk && ((mask >> index) & 1) != 0);
    }
};

struct RunPolicy {
    enum Mode {
        write,  // cut the files into the output directory
        list,   // read every file, write none (the table, or the JSON document)
        test,   // read every file, write none, and say what a cut would say
    };
    Mode mode = write;
    const char* image = nullptr;      // the image as given
    bool standardInput = false;       // the image is read from standard input
    const char* directory = nullptr;  // where the files go; nullptr for the current directory
    bool keep = false;                // never replace a file that exists
    bool forced = false;              // every disk is taken as the known disk
    bool sync = false;                // each file put on the disk before it is named (--fsync)
    DiskSelection disks{};            // the disks to take (all, unless given)

    bool writes() const { return mode == write; }
};

#endif
