// What a start from Windows Explorer decides: whether it is one, the folder
// each image goes to, and the summary. Plain functions, tested here on any
// system.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exit_status.h"
#include "explorer_policy.h"
#include "messages.h"

namespace {

// "曲データ" and "ディスク" in UTF-8, as the arguments reach the tool.
#define SONG_DATA "\xe6\x9b\xb2\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf"
#define DISK_KANA "\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf"

bool explorerStart(int processes, bool onConsole, std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "C:\\Tools\\d88cut.exe");
    return explorer::isExplorerStart(processes, onConsole, static_cast<int>(arguments.size()), arguments.data());
}

// The folder for `image`, or "(none)".
std::string folderFor(const char* image, int size = 4096)
{
    std::vector<char> folder(static_cast<std::size_t>(size) + 1, '#');
    if (!explorer::folderForImage(image, folder.data(), size)) {
        return "(none)";
    }
    EXPECT_LT(std::strlen(folder.data()), static_cast<std::size_t>(size)) << image;
    return folder.data();
}

// The summary line of `summary`, through a buffer of `size` bytes.
std::string line(const explorer::ImageSummary& summary, int size = 512)
{
    std::vector<char> text(static_cast<std::size_t>(size), '#');
    describeExplorerImage(summary, text.data(), size);
    return text.data();
}

}  // namespace

TEST(ExplorerStart, OnlyAConsoleOfItsOwnWithImagesOrNothing)
{
    struct Case {
        int processes;
        bool onConsole;
        std::vector<const char*> arguments;
        bool explorer;
    };
    const Case cases[] = {
        // A double-click, and files dropped onto the program.
        {1, true, {}, true},
        {1, true, {"C:\\Disks\\" SONG_DATA ".d88"}, true},
        {1, true, {"C:\\Disks\\a.d88", "\\\\server\\share\\b.d88"}, true},
        // Explorer hands full paths, so a name starting with '-' never
        // leads its argument.
        {1, true, {"C:\\Disks\\-odd.d88"}, true},
        // Every argument is an image, a number too.
        {1, true, {"C:\\Disks\\a.d88", "1"}, true},
        // From cmd or PowerShell: the shell shares the console.
        {2, true, {"a.d88"}, false},
        {2, true, {}, false},
        {3, true, {"a.d88"}, false},
        // No console at all (the count cannot be had).
        {0, false, {"a.d88"}, false},
        {0, true, {}, false},
        // A console of its own, but a program reads standard output or
        // feeds standard input: nobody is there to press Enter.
        {1, false, {"C:\\Disks\\a.d88"}, false},
        {1, false, {}, false},
        // Options are typed by someone at a command line.
        {1, true, {"-C", "out", "C:\\Disks\\a.d88"}, false},
        {1, true, {"C:\\Disks\\a.d88", "--list"}, false},
        {1, true, {"--help"}, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments) {
            shown += std::string(" ") + argument;
        }
        EXPECT_EQ(explorerStart(c.processes, c.onConsole, c.arguments), c.explorer)
            << c.processes << " processes, on console " << c.onConsole << ", arguments" << shown;
    }
}

TEST(ExplorerFolder, NamedAfterTheImageBesideIt)
{
    struct Case {
        const char* image;
        const char* folder;
    };
    const Case cases[] = {
        {"C:\\Disks\\song.d88", "C:\\Disks\\song"},
        {"C:\\" SONG_DATA "\\" DISK_KANA ".d88", "C:\\" SONG_DATA "\\" DISK_KANA},
        {"C:/Disks/Song.D88", "C:/Disks/Song"},
        {"C:\\Disks/mixed\\a.d88", "C:\\Disks/mixed\\a"},
        {"\\\\server\\share\\disks\\a.d88", "\\\\server\\share\\disks\\a"},
        {"\\\\?\\C:\\Disks\\a.d88", "\\\\?\\C:\\Disks\\a"},
        {"C:a.d88", "C:a"},
        {"a.d88", "a"},
        // Only the last extension goes; a dot in a folder is no extension.
        {"C:\\Disks\\a.b.d88", "C:\\Disks\\a.b"},
        {"C:\\Disk.s\\image", "C:\\Disk.s\\image_files"},
        // No extension: the folder would be the image's own name.
        {"C:\\Disks\\disk", "C:\\Disks\\disk_files"},
        {"D:\\" DISK_KANA, "D:\\" DISK_KANA "_files"},
        {"C:\\Disks\\.d88", "C:\\Disks\\.d88_files"},
        // Windows drops trailing dots and spaces from a name, from the
        // image's as from the folder's.
        {"C:\\Disks\\disk.", "C:\\Disks\\disk_files"},
        {"C:\\Disks\\disk. .", "C:\\Disks\\disk_files"},
        {"C:\\Disks\\disk.d88.", "C:\\Disks\\disk"},
        {"C:\\Disks\\disk.d88 ", "C:\\Disks\\disk"},
        {"C:\\Disks\\disk .d88", "C:\\Disks\\disk"},
        {"C:\\Disks\\disk...d88", "C:\\Disks\\disk"},
        {"C:\\Disks\\ . .d88", "C:\\Disks\\ . .d88_files"},
        // No file named.
        {"", "(none)"},
        {"C:", "(none)"},
        {"C:\\Disks\\", "(none)"},
        {"C:/Disks/", "(none)"},
        {"\\\\server\\share\\", "(none)"},
        {"C:\\Disks\\...", "(none)"},
        {"C:\\Disks\\ ", "(none)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderFor(c.image), c.folder) << c.image;
    }
}

TEST(ExplorerFolder, FailsWhenItDoesNotFit)
{
    // "C:\a" and its terminator take five bytes, "C:\disk_files" fourteen.
    EXPECT_EQ(folderFor("C:\\a.d88", 5), "C:\\a");
    EXPECT_EQ(folderFor("C:\\a.d88", 4), "(none)");
    EXPECT_EQ(folderFor("C:\\disk", 14), "C:\\disk_files");
    EXPECT_EQ(folderFor("C:\\disk", 13), "(none)");
    EXPECT_EQ(folderFor("C:\\disk", 5), "(none)");
}

TEST(ExplorerSummary, TroubleBeforeSomeNotCutBeforeNothingCut)
{
    struct Case {
        std::vector<int> statuses;
        int combined;
    };
    const Case cases[] = {
        {{}, 0},        {{0, 0}, 0},    {{3}, 3},       {{0, 3, 0}, 3}, {{3, 2}, 2},
        {{2, 3}, 2},    {{2, 1, 3}, 1}, {{1, 0, 0}, 1}, {{0, 7}, 1},    {{3, -1}, 1},
    };
    for (const Case& c : cases) {
        int combined = 0;
        std::string shown;
        for (const int status : c.statuses) {
            combined = combinedStatus(combined, status);
            shown += " " + std::to_string(status);
        }
        EXPECT_EQ(combined, c.combined) << "statuses" << shown;
    }
}

// The summary of each image comes from its run's outcome: a fresh outcome,
// changed by `change`, for an image of one disk or of `disks`.
TEST(ExplorerSummary, OneLinePerImageFromItsOutcome)
{
    const char* const image = "C:\\Disks\\" SONG_DATA ".d88";
    const char* const folder = "C:\\Disks\\" SONG_DATA;
    static RunOutcome outcome;
    struct Case {
        const char* what;
        void (*change)(RunOutcome&);
        bool holds;
        const char* line;
    };
    // One disk taken, every file cut; then its files changed.
    auto taken = [](RunOutcome& o, int disks) {
        o = RunOutcome();
        o.opened = true;
        o.verdict.d88 = true;
        o.diskCount = disks;
        o.visited = disks;
        for (int i = 0; i < disks; ++i) {
            o.disks.fresh(i).index = i;
            o.disks[i].headerRead = true;
        }
    };
    auto takeFirst = [](RunOutcome& o, int damaged, int notCut) {
        DiskOutcome& d = o.disks[0];
        d.taken = d.signature = true;
        o.taken = 1;
        d.counts[FileOutcome::cut] = cutCount - damaged - notCut;
        d.counts[FileOutcome::damaged] = damaged;
        d.counts[FileOutcome::notCut] = notCut;
    };
    const Case cases[] = {
        {"complete", [](RunOutcome&) {}, true, SONG_DATA ".d88: the fifty files are in C:\\Disks\\" SONG_DATA "\n"},
        {"damaged", [](RunOutcome& o) { o.disks[0].counts[FileOutcome::damaged] = 3; }, true,
         SONG_DATA ".d88: the fifty files are in C:\\Disks\\" SONG_DATA
                   "; 3 of them were read from sectors the drive reported damaged, see the lines above\n"},
        {"one damaged", [](RunOutcome& o) { o.disks[0].counts[FileOutcome::damaged] = 1; }, true,
         SONG_DATA ".d88: the fifty files are in C:\\Disks\\" SONG_DATA
                   "; 1 of them was read from sectors the drive reported damaged, see the lines above\n"},
        {"partial", [](RunOutcome& o) { o.disks[0].counts[FileOutcome::notCut] = 4; }, true,
         SONG_DATA ".d88: 4 files could not be cut, see the lines above; the others are in C:\\Disks\\" SONG_DATA
                   "\n"},
        {"a ZIP",
         [](RunOutcome& o) {
             o.taken = 0;
             o.diskCount = o.visited = 0;
             o.verdict.d88 = false;
             o.verdict.kind = ContentKind::zip;
         },
         false,
         SONG_DATA ".d88: nothing was cut: not a D88 image: a ZIP archive; unpack it first, then drop the D88 image it "
                   "holds onto d88cut.exe\n"},
        {"a raw dump",
         [](RunOutcome& o) {
             o.taken = 0;
             o.disks[0] = DiskOutcome();
             o.disks[0].headerRead = true;
             o.verdict.d88 = false;
             o.verdict.kind = ContentKind::raw;
             o.verdict.fileSize = 327680;
         },
         false,
         SONG_DATA ".d88: nothing was cut: not a D88 image: a raw sector dump of 327,680 bytes; it holds sectors of "
                   "one size only, and this disk has others; make a D88 image from the disk itself\n"},
        {"not the known disk",
         [](RunOutcome& o) {
             o.taken = 0;
             o.disks[0].taken = o.disks[0].signature = false;
         },
         false, SONG_DATA ".d88: nothing was cut: its disk is not the known disk\n"},
        {"none of three disks",
         [](RunOutcome& o) {
             o.taken = 0;
             o.disks[0].taken = o.disks[0].signature = false;
             o.diskCount = o.visited = 3;
             o.disks[1].headerRead = o.disks[2].headerRead = true;
         },
         false, SONG_DATA ".d88: nothing was cut: none of its 3 disks is the known disk\n"},
        {"cut short",
         [](RunOutcome& o) {
             o.taken = 0;
             o.disks[0].taken = o.disks[0].signature = false;
             o.disks[0].id.stop = ReadReport::imageEndsBefore;
         },
         false, SONG_DATA ".d88: nothing was cut: the image is cut short\n"},
        {"changed", [](RunOutcome& o) { o.changed = true; }, true,
         SONG_DATA ".d88: the image changed while it was read, see the lines above; drop it again once nothing "
                   "writes to it\n"},
        {"a file not written", [](RunOutcome& o) { o.disks[0].counts[FileOutcome::notWritten] = 1; }, true,
         SONG_DATA ".d88: not all went well, see the lines above; any files cut are in C:\\Disks\\" SONG_DATA "\n"},
        {"not opened",
         [](RunOutcome& o) {
             o = RunOutcome();
             o.openError = 2;
         },
         false, SONG_DATA ".d88: not all went well, see the lines above; nothing was cut\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        taken(outcome, 1);
        takeFirst(outcome, 0, 0);
        c.change(outcome);
        explorer::ImageSummary summary;
        summary.image = image;
        summary.folder = folder;
        summary.folderHolds = c.holds;
        explorer::summarise(&outcome, exitStatus(outcome), summary);
        EXPECT_EQ(line(summary), c.line);
    }
    // A ZIP read as an archive, holding no image, is told so.
    {
        explorer::ImageSummary summary;
        summary.image = image;
        summary.folder = folder;
        taken(outcome, 1);
        takeFirst(outcome, 0, 0);
        outcome.taken = 0;
        outcome.diskCount = outcome.visited = 0;
        outcome.verdict.d88 = false;
        outcome.verdict.kind = ContentKind::zip;
        explorer::summarise(&outcome, statusNoneTaken, summary);
        summary.archive = true;
        EXPECT_EQ(line(summary), SONG_DATA ".d88: nothing was cut: the archive holds no D88 image, see the line above\n");
    }

    // A run that read no image, and an image no folder can be named after.
    explorer::ImageSummary none;
    none.image = image;
    none.folder = folder;
    explorer::summarise(nullptr, 1, none);
    EXPECT_EQ(line(none), SONG_DATA ".d88: not all went well, see the lines above; nothing was cut\n");
    none.folder = nullptr;
    EXPECT_EQ(line(none), SONG_DATA ".d88: no folder can be named after it; nothing was cut\n");
    // Cut short by its buffer, it still ends as a line.
    explorer::ImageSummary small;
    small.image = "C:\\a.d88";
    small.folder = "C:\\a";
    taken(outcome, 1);
    takeFirst(outcome, 0, 0);
    explorer::summarise(&outcome, 0, small);
    EXPECT_EQ(line(small, 12), "a.d88: the\n");
}

TEST(ExplorerSummary, TheFilesPastThoseTakenAreNamed)
{
    char text[256];
    describeExplorerLeftOver(2, 63, text, sizeof text);
    EXPECT_STREQ(text, "2 more files were dropped; at most 63 are taken at a time, so drop them again:\n");
    describeExplorerLeftOver(1, 63, text, sizeof text);
    EXPECT_STREQ(text, "1 more file was dropped; at most 63 are taken at a time, so drop it again:\n");
    describeExplorerNotTaken("C:\\Disks\\" DISK_KANA "64.d88", text, sizeof text);
    EXPECT_STREQ(text, "  " DISK_KANA "64.d88\n");
}
