#include <cstdio>
#include <cstring>

#include "cutter.h"
#include "image_check.h"
#include "listing.h"
#include "messages.h"
#include "output_file.h"
#include "platform.h"

namespace {

const char usageText[] = "Usage: %s [d88file]";

const char helpText[] =
    "Usage: d88cut [OPTION]... IMAGE [N]\n"
    "Cut the fifty files of the known disk (OPMDRV, PSGDRV, MA000-MA023 and\n"
    "MB000-MB023) out of the D88 disk image IMAGE into the current directory,\n"
    "replacing files of those names.\n"
    "\n"
    "  IMAGE                 a D88 image; it may hold several disks one after\n"
    "                        another\n"
    "  N                     1 cuts every disk of the image, whatever its\n"
    "                        identification sector holds; any other number has\n"
    "                        no effect\n"
    "  -C, --directory=DIR   write the files into DIR, made with its parents when\n"
    "                        missing (IMAGE is still taken from where you are)\n"
    "  -l, --list            write nothing; list the fifty files of every disk\n"
    "                        taken, with size, track, sector and state\n"
    "  -t, --test            read everything a cut reads, write nothing, and say\n"
    "                        what a cut would say on standard error\n"
    "  -k, --keep-old-files  never replace an existing file: it is kept\n"
    "  -q, --quiet           no recognition text and no cutting lines\n"
    "  -f, --force           cut every disk of the image, as N = 1 does\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "Options come before IMAGE; what follows IMAGE is never an option. An image\n"
    "whose name begins with '-' is given after --, or as ./-name.\n"
    "\n"
    "Exit status:\n"
    "  0  every disk taken as the known disk gave all fifty files\n"
    "  1  trouble: a wrong command line, an image that cannot be opened or\n"
    "     read or that changed while it was read, a file that cannot be\n"
    "     written, or a write error on standard output\n"
    "  2  the image was read, but some file of a disk taken could not be cut\n"
    "  3  no disk was taken as the known disk (not a D88 image, or no known\n"
    "     disk and not forced): nothing was cut\n"
    "\n"
    "See man d88cut.\n";

const char versionText[] = "d88cut " D88CUT_VERSION "\n";

// Used when the process was started without even a program name.
const char fallbackProgramName[] = "d88cut";

// The exit statuses.
constexpr int statusComplete = 0;
constexpr int statusTrouble = 1;
constexpr int statusSomeNotCut = 2;
constexpr int statusNoneTaken = 3;

// Says why no disk was taken: the file is no D88 image, or none of its
// disks is the known disk.
void reportNoneTaken(bool plausible, const char* why)
{
    const int count = diskImage.getDiskCount();
    if (!plausible) {
        reportAboutImage("not a D88 image: %s; nothing was cut", why);
    } else if (count == 1) {
        reportAboutImage("its disk is not the known disk; nothing was cut (a second argument of 1 cuts it anyway)");
    } else {
        reportAboutImage("none of its %d disks is the known disk; nothing was cut (a second argument of 1 cuts "
                         "every disk anyway)",
                         count);
    }
}

int cutImage(const Options& options)
{
    const bool writes = options.writesFiles();
    prepareInterruptLine("%s", writes ? "interrupted before a file was cut" : "interrupted");
    if (!diskImage.open(options.image)) {
        writeOpenFailureText();
        reportAboutImage("%s", std::strerror(diskImage.getLastError()));
        return statusTrouble;
    }
    // The directory is made when the first disk is taken, so that a file
    // that gives nothing leaves none behind.
    setOutputDirectory(writes ? options.directory : nullptr);

    char why[512];
    const bool plausible = looksLikeD88(diskImage, why, sizeof why);
    if (diskImage.getDiskCount() == 0) {
        reportNoneTaken(false, why);
        return statusNoneTaken;
    }
    if (options.forced && !plausible) {
        reportAboutImage("warning: does not look like a D88 image: %s; cutting it anyway, as asked", why);
    }
    if (diskImage.hasMoreDisks()) {
        reportAboutImage("holds more than %d disks; only the first %d were read", maxDisks, maxDisks);
    }

    const ScanOutcome scan = scanDisks();
    bool trouble = scan.trouble;
    if (scan.taken == 0 && !scan.trouble) {
        reportNoneTaken(plausible, why);
    }
    if (diskImage.hasChanged()) {
        reportAboutImage("the image changed while it was read; the files cut from it may mix old and new data");
        trouble = true;
    }
    if (trouble) {
        return statusTrouble;
    }
    if (scan.taken == 0) {
        return statusNoneTaken;
    }
    return scan.someNotCut ? statusSomeNotCut : statusComplete;
}

}  // namespace

int runTool(int argc, char** argv)
{
    const char* programName = argc > 0 && argv[0] != nullptr ? argv[0] : fallbackProgramName;
    setProgramName(programName);
    setImageName("");
    setDiskContext(0, 1);
    resetOutput();
    resetListing();
    if (argc < 1 || argv[0] == nullptr) {
        reportText(usageText, programName);
        return statusTrouble;
    }
    const Options options = parseOptions(argc, argv);
    switch (options.action) {
    case Options::help:
        writeOutput(helpText);
        return finishOutput(statusComplete);
    case Options::version:
        writeOutput(versionText);
        return finishOutput(statusComplete);
    case Options::usage:
        reportText(usageText, programName);
        return statusTrouble;
    case Options::wrong:
        return statusTrouble;
    case Options::cut:
        break;
    }
    toolOptions = options;
    setImageName(options.image);
    platform::installInterruptHandling();
    // The image stays open until the next run or the reader is destroyed
    // at process exit.
    return finishOutput(cutImage(options));
}
