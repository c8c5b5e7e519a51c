// The cut list: the fifty files, their bytes, and what happens when sectors
// are missing or an output file cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <memory>

#include "cut_table.h"
#include "cutter.h"
#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using fixture::Sector;
using support::RunResult;
using support::allNames;
using support::cuttingLine;
using support::recognitionText;

namespace {

// The recognition text and the cutting lines of every cut of `disk` whose
// sectors are all there.
std::string expectedOutput(const Disk& disk)
{
    std::string out = recognitionText;
    for (const auto& cut : fixture::knownCuts()) {
        if (!fixture::expectedRun(disk, cut.track, cut.sector, cut.size).empty()) {
            out += cuttingLine(cut.name);
        }
    }
    return out;
}

class CutTest : public support::ToolRun {
protected:
    // Every known cut of `disk` is in the work directory with its bytes.
    void expectFilesOf(const Disk& disk, const std::set<std::string>& except = {})
    {
        for (const auto& cut : fixture::knownCuts()) {
            if (except.count(cut.name) != 0) {
                continue;
            }
            SCOPED_TRACE(cut.name);
            const Bytes expected = fixture::expectedRun(disk, cut.track, cut.sector, cut.size);
            ASSERT_EQ(expected.size(), static_cast<std::size_t>(cut.size));
            EXPECT_EQ(support::readFile(work.file(cut.name)), expected);
        }
    }
};

}  // namespace

TEST_F(CutTest, CutsTheFiftyFilesOfACompleteDisk)
{
    const Disk disk = fixture::completeDisk();
    const RunResult result = run({put(fixture::build(disk))});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");

    std::string out = recognitionText;
    for (const auto& cut : fixture::knownCuts()) {
        out += cuttingLine(cut.name);
    }
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(support::listDir(work.path()), allNames());
    expectFilesOf(disk);

    // Spot checks against the sectors themselves rather than the run model.
    auto sectors = [&](std::vector<std::pair<int, int>> list) {
        Bytes bytes;
        for (auto [t, r] : list) {
            fixture::append(bytes, fixture::patternData(t, r, 1024));
        }
        return bytes;
    };
    EXPECT_EQ(support::readFile(work.file("OPMDRV")), sectors({{65, 1}, {65, 2}, {65, 3}, {65, 4}, {65, 5}}));
    EXPECT_EQ(support::readFile(work.file("MA017")), sectors({{52, 5}, {53, 1}}));
    EXPECT_EQ(support::readFile(work.file("MA023")), sectors({{56, 3}, {56, 4}, {56, 5}, {57, 1}, {57, 2}, {57, 3}}));
    const Bytes psgdrv = *support::readFile(work.file("PSGDRV"));
    const Bytes mb018 = *support::readFile(work.file("MB018"));
    EXPECT_EQ(Bytes(mb018.begin() + 1024, mb018.end()), psgdrv);
}

TEST_F(CutTest, MissingSectorsLeaveTheirFilesAloneAndUnannounced)
{
    Disk disk = fixture::completeDisk();
    disk.tracks[12].clear();
    // Earlier files: one whose cut now delivers nothing, one that is cut.
    const Bytes oldMb001(100, 0x42);
    const Bytes oldOpmdrv(7000, 0x43);
    ASSERT_TRUE(fixture::writeFile(work.file("MB001"), oldMb001));
    ASSERT_TRUE(fixture::writeFile(work.file("OPMDRV"), oldOpmdrv));

    const RunResult result = run({put(fixture::build(disk))});
    // Some files of a disk taken could not be cut.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, expectedOutput(disk));
    EXPECT_EQ(result.out.find("MB000"), std::string::npos);
    EXPECT_EQ(result.out.find("MB003"), std::string::npos);
    EXPECT_NE(result.out.find(cuttingLine("MB004")), std::string::npos);

    std::set<std::string> expectedNames = allNames();
    expectedNames.erase("MB000");
    expectedNames.erase("MB002");
    expectedNames.erase("MB003");
    EXPECT_EQ(support::listDir(work.path()), expectedNames);
    EXPECT_EQ(support::readFile(work.file("MB001")), oldMb001);
    expectFilesOf(disk, {"MB000", "MB001", "MB002", "MB003"});
}

TEST_F(CutTest, SectorSizesThatDifferFromNominal)
{
    Disk disk = fixture::completeDisk();
    // Stored larger: the cut takes the first 1,024 bytes of it.
    fixture::findSector(disk, 65, 2)->data = fixture::patternData(65, 2, 1500, 9);
    // Stored short in the middle of PSGDRV's run (and MB018's).
    fixture::findSector(disk, 58, 2)->data.resize(1000);
    const Bytes oldPsgdrv(10, 0x44);
    ASSERT_TRUE(fixture::writeFile(work.file("PSGDRV"), oldPsgdrv));

    const RunResult result = run({put(fixture::build(disk))});
    // Some files of a disk taken could not be cut.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, expectedOutput(disk));
    EXPECT_EQ(result.out.find("PSGDRV"), std::string::npos);
    EXPECT_EQ(result.out.find("MB018"), std::string::npos);
    EXPECT_EQ(support::readFile(work.file("PSGDRV")), oldPsgdrv);
    EXPECT_FALSE(support::readFile(work.file("MB018")));

    const Bytes opmdrv = *support::readFile(work.file("OPMDRV"));
    ASSERT_EQ(opmdrv.size(), 5120u);
    const Bytes big = fixture::patternData(65, 2, 1500, 9);
    EXPECT_EQ(Bytes(opmdrv.begin() + 1024, opmdrv.begin() + 2048), Bytes(big.begin(), big.begin() + 1024));
    expectFilesOf(disk, {"PSGDRV", "MB018"});
}

TEST_F(CutTest, SeveralRecognisedDisksLeaveTheLastCutOfEachFile)
{
    const Disk first = fixture::completeDisk(true, 1);
    Disk second = fixture::completeDisk(true, 2);
    second.tracks[12].clear();
    Bytes bytes = fixture::build(first);
    fixture::append(bytes, fixture::build(second));

    RunResult result = run({put(bytes)});
    // Some files of a disk taken could not be cut.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, expectedOutput(first) + expectedOutput(second));
    expectFilesOf(second, {"MB000", "MB001", "MB002", "MB003"});
    for (const char* name : {"MB000", "MB001", "MB002", "MB003"}) {
        const auto& cut = fixture::knownCuts()[static_cast<std::size_t>(2 + 24 + (name[4] - '0'))];
        EXPECT_EQ(support::readFile(work.file(name)), fixture::expectedRun(first, cut.track, cut.sector, cut.size));
    }

    // Forced: an unsigned disk after the signed one is cut too.
    std::filesystem::remove_all(work.path());
    std::filesystem::create_directory(work.path());
    bytes = fixture::build(first);
    const Disk unsignedDisk = fixture::completeDisk(false, 3);
    fixture::append(bytes, fixture::build(unsignedDisk));
    result = run({put(bytes), "1"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, expectedOutput(first) + expectedOutput(unsignedDisk));
    expectFilesOf(unsignedDisk);
}

TEST_F(CutTest, AnOutputThatCannotBeWrittenIsReported)
{
    const Disk disk = fixture::completeDisk();
    std::filesystem::create_directory(work.file("MA005"));
    ASSERT_TRUE(fixture::writeFile(work.file("MA005/keep"), Bytes(3, 1)));

    const RunResult result = run({put(fixture::build(disk))});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, support::toolPath() + ": cannot write MA005: Is a directory\n");
    EXPECT_NE(result.out.find(cuttingLine("MA005")), std::string::npos);  // announced before the write
    EXPECT_EQ(support::listDir(work.path()), allNames());                 // no temporary file left
    EXPECT_TRUE(std::filesystem::is_directory(work.file("MA005")));
    EXPECT_EQ(support::listDir(work.file("MA005")), std::set<std::string>{"keep"});
    expectFilesOf(disk, {"MA005"});
}

TEST_F(CutTest, AFileWhoseTemporaryNamesAreAllTakenIsNotWritten)
{
    const Disk disk = fixture::completeDisk();
    std::set<std::string> names = allNames();
    names.erase("MA005");
    // Directories: a file of a temporary name is what a stopped run left,
    // which the run removes; a directory it leaves alone.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = "MA005.d88cut-" + std::to_string(attempt) + ".tmp";
        ASSERT_EQ(mkdir(work.file(temporary).c_str(), 0755), 0);
        names.insert(temporary);
    }

    const RunResult result = run({put(fixture::build(disk))});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, support::toolPath() + ": cannot write MA005: no free temporary file name\n");
    EXPECT_EQ(support::listDir(work.path()), names);  // what is not a temporary file is left alone
    expectFilesOf(disk, {"MA005"});
}

TEST_F(CutTest, AFileSizeLimitNeverLeavesAPartialFile)
{
    const Disk disk = fixture::completeDisk();
    const Bytes oldOpmdrv(300, 0x45);
    ASSERT_TRUE(fixture::writeFile(work.file("OPMDRV"), oldOpmdrv));

    support::RunOptions limited;
    limited.fileSizeLimit = 2048;
    const RunResult result = run({put(fixture::build(disk))}, limited);
    EXPECT_EQ(result.status, 1);
    std::string err;
    std::set<std::string> failed;
    for (const auto& cut : fixture::knownCuts()) {
        if (cut.size > 2048) {
            err += support::toolPath() + ": cannot write " + cut.name + ": File too large\n";
            failed.insert(cut.name);
        }
    }
    EXPECT_EQ(result.err, err);
    std::string out = recognitionText;
    for (const auto& cut : fixture::knownCuts()) {
        out += cuttingLine(cut.name);
    }
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(support::readFile(work.file("OPMDRV")), oldOpmdrv);
    std::set<std::string> expectedNames = allNames();
    for (const std::string& name : failed) {
        expectedNames.erase(name);
    }
    expectedNames.insert("OPMDRV");
    EXPECT_EQ(support::listDir(work.path()), expectedNames);
    failed.insert("OPMDRV");
    expectFilesOf(disk, failed);
}

TEST(CutFile, WritesOneRowAndRefusesARunTheBufferCannotTake)
{
    support::ScratchDir images;
    support::ScratchDir work;
    const Disk disk = fixture::completeDisk();
    const std::string path = images.file("image.d88");
    ASSERT_TRUE(fixture::writeFile(path, fixture::build(disk)));
    ASSERT_TRUE(diskImage.open(path.c_str()));
    ASSERT_TRUE(diskImage.selectDisk(0));
    diskImage.setSectorRange(1, 5);

    struct Observer : RunObserver {
        std::vector<std::string> read;
        void fileRead(const DiskOutcome&, const FileOutcome& file) override { read.push_back(file.row->name); }
    } observer;
    const CutRow across = {"ACROSS", 48, 5, 1100};
    const CutRow tooLong = {"TOOLONG", 48, 1, transferBufferSize + 1};
    RunPolicy policy;
    DiskOutcome outcome;
    FileOutcome written;
    FileOutcome refused;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    // Far too large for a stack.
    const auto folder = std::make_unique<OutputFolder>(nullptr);
    cutFile(across, policy, written, outcome, observer, *folder);
    cutFile(tooLong, policy, refused, outcome, observer, *folder);
    std::filesystem::current_path(cwd);
    diskImage.open(nullptr);

    EXPECT_EQ(written.state, FileOutcome::cut);
    EXPECT_EQ(refused.state, FileOutcome::notCut);
    EXPECT_EQ(refused.read.stop, ReadReport::refused);
    EXPECT_EQ(observer.read, std::vector<std::string>{"ACROSS"});
    EXPECT_EQ(support::readFile(work.file("ACROSS")), fixture::expectedRun(disk, 48, 5, 1100));
    EXPECT_EQ(support::listDir(work.path()), std::set<std::string>{"ACROSS"});
}

// The tests' table of the fifty is written out apart from the tool's, so a
// changed row in either shows here before it shows as a wrong cut.
TEST(CutTableTest, TheToolsTableIsTheFixturesTable)
{
    const auto& known = fixture::knownCuts();
    ASSERT_EQ(std::size(cutTable), known.size());
    std::size_t i = 0;
    for (const CutRow& row : cutTable) {
        SCOPED_TRACE(known[i].name);
        EXPECT_EQ(std::string(row.name), known[i].name);
        EXPECT_EQ(row.track, known[i].track);
        EXPECT_EQ(row.sector, known[i].sector);
        EXPECT_EQ(row.size, known[i].size);
        ++i;
    }
}
