// What a run is asked to do with an image, as the command line gave it.
#ifndef D88CUT_CUTTER_RUN_POLICY_H
#define D88CUT_CUTTER_RUN_POLICY_H

struct RunPolicy {
    enum Mode {
        write,  // cut the files into the output directory
        list,   // read every file, write none (the table, or the JSON document)
        test,   // read every file, write none, and say what a cut would say
    };
    Mode mode = write;
    const char* image = nullptr;      // the image as given
    const char* directory = nullptr;  // where the files go; nullptr for the current directory
    bool keep = false;                // never replace a file that exists
    bool forced = false;              // every disk is taken as the known disk

    bool writes() const { return mode == write; }
};

#endif
