// The command line, the console texts and the recognition of the known disk,
// run through the built tool.
#include <gtest/gtest.h>

#include <climits>

#include "options.h"
#include "tool.h"
#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using fixture::Sector;
using support::RunResult;
using support::openFailureText;
using support::recognitionText;

namespace {

using fixture::idOnlyDisk;

using ToolTest = support::ToolRun;

}  // namespace

TEST_F(ToolTest, UsageForAWrongNumberOfArguments)
{
    const std::string usage = "Usage: " + support::toolPath() + " [d88file]\n";
    const std::string image = put(fixture::build(idOnlyDisk(true)));
    // No argument and three arguments lie on either side of the accepted one or two. The image is
    // a valid one, so the empty work directory shows that the count is checked before anything is
    // cut.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {image, "1", "x"}}) {
        const RunResult result = run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, usage);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(support::listDir(work.path()).empty());
    }
}

TEST(ToolInProcess, UsageWithoutAProgramName)
{
    // Calls the tool's own runTool inside the test process, not the runner in support. With a null
    // argv[0] the usage line falls back to the name d88cut.
    char* argv[] = {nullptr};
    testing::internal::CaptureStderr();
    const int status = runTool(0, argv);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Usage: d88cut [d88file]\n");
    EXPECT_EQ(status, 1);
}

TEST_F(ToolTest, OpenFailure)
{
    const std::pair<std::string, std::string> cases[] = {
        {images.file("missing.d88"), "No such file or directory"},
        {images.path(), "Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        const RunResult result = run({path});
        EXPECT_EQ(result.status, 1);
        // Two lines are expected on stderr: the fixed Shift_JIS text, then a diagnostic with the
        // system's reason. Disk 0 leaves the disk number out of it.
        EXPECT_EQ(result.err, openFailureText + support::diagnostic(path, 0, reason));
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(ToolTest, AnImageWithoutADiskIsNoD88Image)
{
    // 687 bytes is one less than a disk header, the longest file that still fails for its length.
    const std::pair<Bytes, std::string> cases[] = {
        {Bytes{}, support::emptyFileWhy},
        {Bytes(687, 0x51), "shorter than one disk header (688 bytes)"},
    };
    for (const auto& [bytes, why] : cases) {
        const std::string image = put(bytes);
        // The second argument would force recognition, yet without a disk there is nothing to
        // force, and the status stays 3.
        const RunResult result = run({image, "1"});
        EXPECT_EQ(result.status, 3);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, support::notD88Text(image, why));
    }
}

TEST(ForcedDisk, ParsesTheSecondArgument)
{
    struct Case {
        const char* text;
        int value;
    };
    // Leading white space and one sign are accepted, then digits up to the first other character.
    // Without a digit directly after the sign the value is 0, as for "- 1". Values out of range
    // stop at INT_MAX or INT_MIN.
    const Case cases[] = {
        {"1", 1}, {"01", 1}, {"+1", 1}, {" 1", 1}, {"\t\n\v\f\r 1", 1}, {"1abc", 1}, {"1 2", 1},
        {"0", 0}, {"2", 2}, {"-1", -1}, {"a", 0}, {"", 0}, {"+", 0}, {"a1", 0}, {"- 1", 0},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"4294967297", INT_MAX},  // 2^32 + 1: would wrap to 1 in 32 bits
        {"18446744073709551617", INT_MAX}, {"-4294967295", INT_MIN},
        {"000000000000000000000000000001", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseForcedDisk(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST_F(ToolTest, SecondArgumentForcesRecognition)
{
    const std::string image = put(fixture::build(idOnlyDisk(false)));
    // Each of these parses to 1, the value that forces recognition, although the disk lacks the
    // signature.
    for (const char* arg : {"1", "01", "+1", " 1", "1abc"}) {
        const RunResult result = run({image, arg});
        EXPECT_EQ(result.out, recognitionText) << '"' << arg << '"';
        // Taken, but the disk holds none of the files.
        EXPECT_EQ(result.status, 2);
    }
    // None of these parses to 1. The last one becomes INT_MAX; wrapped to 32 bits it would be 1
    // and force the disk.
    for (const char* arg : {"2", "0", "", "-1", "4294967297"}) {
        const RunResult result = run({image, arg});
        EXPECT_EQ(result.out, "") << '"' << arg << '"';
        EXPECT_EQ(result.status, 3);
    }
}

TEST_F(ToolTest, RecognisesTheSignatureAtBytes1To17)
{
    struct Case {
        const char* what;
        int index;       // byte of the identification sector to change, or -1
        int value;
        int dataSize;    // bytes of identification data stored
        int sizeCode;
        bool recognised;
        // What the line on a disk not recognised says of the sector.
        const char* idSector = "its identification sector holds another signature";
    };
    // Bytes 1 to 17 decide, so changes to bytes 0 and 18 do no harm. For the same reason 18 stored
    // bytes are just enough, while 17 leave out byte 17. Size code 2 fails earlier, because the
    // sector is looked up by its whole ID, N included.
    const Case cases[] = {
        {"signature", -1, 0, 256, 1, true},
        {"other byte 0", 0, 0x00, 256, 1, true},
        {"other byte 18", 18, 0xFF, 256, 1, true},
        {"other byte 1", 1, 'q', 256, 1, false},
        {"other byte 17 (last space)", 17, 0x00, 256, 1, false},
        {"18 bytes of data", -1, 0, 18, 1, true},
        {"17 bytes of data", -1, 0, 17, 1, false, "its identification sector is cut short"},
        {"stored with size code 2", -1, 0, 256, 2, false, "its track 0 holds no sector C 0, H 0, R 1, N 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Disk disk = idOnlyDisk(true);
        Sector& id = disk.tracks[0][0];
        // An index of -1 leaves the data alone. The change comes before the resize, while the
        // sector still has its full data.
        if (c.index >= 0) {
            id.data[static_cast<std::size_t>(c.index)] = static_cast<std::uint8_t>(c.value);
        }
        id.data.resize(static_cast<std::size_t>(c.dataSize));
        id.n = c.sizeCode;
        const std::string image = put(fixture::build(disk));
        const RunResult result = run({image});
        EXPECT_EQ(result.out, c.recognised ? recognitionText : "");
        // A recognised disk goes on to the cutting, where the first file, OPMDRV, starts at track
        // 65 sector 1. This disk has no such track, so the run ends with status 2 and the line for
        // no file cut.
        EXPECT_EQ(result.err, c.recognised ? support::noneCutText(image, 0, support::cutSector(65, 1) +
                                                                                 ": its track is absent from the disk")
                                           : support::notKnownText(image, 1, c.idSector));
        EXPECT_EQ(result.status, c.recognised ? 2 : 3);
    }
}

TEST_F(ToolTest, EveryDiskIsScanned)
{
    // Images are joined by appending one to the other; the single recognition text shows that the
    // scan goes on past an unknown first disk.
    Bytes secondOnly = fixture::build(idOnlyDisk(false));
    fixture::append(secondOnly, fixture::build(idOnlyDisk(true)));
    EXPECT_EQ(run({put(secondOnly)}).out, recognitionText);

    Bytes both = fixture::build(idOnlyDisk(true));
    fixture::append(both, fixture::build(idOnlyDisk(true)));
    fixture::append(both, fixture::build(idOnlyDisk(false)));
    EXPECT_EQ(run({put(both)}).out, recognitionText + recognitionText);
    // Forcing applies to every disk in the image, so the third, without the signature, is taken as
    // well.
    EXPECT_EQ(run({put(both), "1"}).out, recognitionText + recognitionText + recognitionText);
}

TEST_F(ToolTest, ATruncatedIdentificationSectorNeverMatchesOnStaleBytes)
{
    // The first disk leaves the signature in the transfer buffer; the
    // second disk's identification sector is cut off 10 bytes into its
    // data by the end of the file.
    Bytes bytes = fixture::build(idOnlyDisk(true));
    Bytes second = fixture::build(idOnlyDisk(true));
    // Drops the last 246 of the 256 data bytes and leaves 10, too few to reach byte 17 of the
    // signature.
    second.resize(second.size() - 256 + 10);
    fixture::append(bytes, second);
    const RunResult result = run({put(bytes)});
    // One recognition text, from the first disk. A second would mean that bytes left over from
    // that disk had completed the short sector.
    EXPECT_EQ(result.out, recognitionText);
    // Status 2 comes from the first disk, which was recognised but holds none of the files.
    EXPECT_EQ(result.status, 2);
}
