// What a start from Windows Explorer decides: whether it is one, the folder
// each image goes to, and the summary. Plain functions, tested here on any
// system.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "explorer_policy.h"

namespace {

// "曲データ" and "ディスク" in UTF-8, as the arguments reach the tool.
#define SONG_DATA "\xe6\x9b\xb2\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf"
#define DISK_KANA "\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf"

bool explorerStart(int processes, bool onConsole, std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "C:\\Tools\\d88cut.exe");
    return platform::isExplorerStart(processes, onConsole, static_cast<int>(arguments.size()), arguments.data());
}

// The folder for `image`, or "(none)".
std::string folderFor(const char* image, int size = 4096)
{
    std::vector<char> folder(static_cast<std::size_t>(size) + 1, '#');
    if (!platform::folderForImage(image, folder.data(), size)) {
        return "(none)";
    }
    EXPECT_LT(std::strlen(folder.data()), static_cast<std::size_t>(size)) << image;
    return folder.data();
}

std::string outcome(const char* image, const char* folder, bool holds, int status, int size = 512)
{
    std::vector<char> text(static_cast<std::size_t>(size), '#');
    platform::describeOutcome(image, folder, holds, status, text.data(), size);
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
            combined = platform::combinedStatus(combined, status);
            shown += " " + std::to_string(status);
        }
        EXPECT_EQ(combined, c.combined) << "statuses" << shown;
    }
}

TEST(ExplorerSummary, OneLinePerImageByItsStatus)
{
    const char* const image = "C:\\Disks\\" SONG_DATA ".d88";
    const char* const folder = "C:\\Disks\\" SONG_DATA;
    struct Case {
        const char* folder;
        bool holds;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {folder, true, 0, SONG_DATA ".d88: the fifty files are in C:\\Disks\\" SONG_DATA "\n"},
        {folder, true, 2,
         SONG_DATA ".d88: some files could not be cut, see the lines above; the others are in C:\\Disks\\" SONG_DATA
                   "\n"},
        {folder, false, 3, SONG_DATA ".d88: nothing was cut: it is not the known disk, or not a D88 image\n"},
        {folder, true, 3, SONG_DATA ".d88: nothing was cut: it is not the known disk, or not a D88 image\n"},
        {folder, true, 1,
         SONG_DATA ".d88: not all went well, see the lines above; any files cut are in C:\\Disks\\" SONG_DATA "\n"},
        {folder, true, 9,
         SONG_DATA ".d88: not all went well, see the lines above; any files cut are in C:\\Disks\\" SONG_DATA "\n"},
        // Nothing reached its folder (the image could not be opened).
        {folder, false, 1, SONG_DATA ".d88: not all went well, see the lines above; nothing was cut\n"},
        {nullptr, false, 1, SONG_DATA ".d88: no folder can be named after it; nothing was cut\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(image, c.folder, c.holds, c.status), c.line) << "status " << c.status << ", folder there "
                                                                         << c.holds;
    }
    // Cut short by its buffer, it still ends as a line.
    EXPECT_EQ(outcome("C:\\a.d88", "C:\\a", true, 0, 12), "a.d88: the\n");
}
