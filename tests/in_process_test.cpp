// The tool run again and again in one process, as the page and the fuzz
// target run it: each run starts afresh, with nothing of an earlier one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "d88_writer.h"
#include "json_report.h"
#include "test_support.h"
#include "tool.h"

using fixture::Bytes;
using fixture::Disk;

namespace {

struct InProcessRun {
    int status;
    std::string out;
    std::string err;
};

InProcessRun runInProcess(std::vector<std::string> args)
{
    args.insert(args.begin(), "d88cut");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // As the page runs it, keeping each run's document.
    ToolFront front;
    front.keepDocument = true;
    const int status = runToolWith(static_cast<int>(args.size()), argv.data(), front);
    InProcessRun run{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return run;
}

std::string allCuttingLines()
{
    std::string out = support::recognitionText;
    for (const auto& cut : fixture::knownCuts()) {
        out += support::cuttingLine(cut.name);
    }
    return out;
}

}  // namespace

TEST(InProcess, RunsShareNoState)
{
    // The Japanese texts as the C locale has them.
    setenv("LC_ALL", "C", 1);
    support::ScratchDir images;
    support::ScratchDir work;
    const std::string other = images.file("other.d88");
    const std::string damaged = images.file("damaged.d88");
    const Disk otherDisk = fixture::completeDisk(false);
    const Disk damagedDisk = support::changed([](Disk& d) { fixture::findSector(d, 49, 2)->status = 0xB0; });
    ASSERT_TRUE(fixture::writeFile(other, fixture::build(otherDisk)));
    // A second disk that a forced run would take too.
    Bytes twoDisks = fixture::build(damagedDisk);
    fixture::append(twoDisks, fixture::build(otherDisk));
    ASSERT_TRUE(fixture::writeFile(damaged, twoDisks));
    const std::string first = work.file("first");
    const std::string second = work.file("second");

    // Forced: every file, and the word that the disk is not the known one.
    const InProcessRun forced = runInProcess({"-f", "-C", first, other});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.out, allCuttingLines());
    EXPECT_EQ(forced.err, "d88cut: " + other +
                              ": warning: its disk is not the known disk (its identification sector lacks the "
                              "signature); cut anyway, as asked\n");
    EXPECT_EQ(support::listDir(first), support::allNames());

    // Not forced, another image, another directory: its own lines only.
    const InProcessRun plain = runInProcess({"-C", second, damaged});
    EXPECT_EQ(plain.status, 2);
    EXPECT_EQ(plain.out, allCuttingLines());
    EXPECT_EQ(plain.err, "d88cut: " + damaged + ": disk 1: warning: MA005: " + support::cutSector(49, 2) +
                             " was read with a CRC error in the data field; written as the image holds it\n");
    EXPECT_EQ(support::readFile(second + "/MA005"), fixture::expectedRun(damagedDisk, 49, 2, 1024));
    const std::string document = lastOutcomeJson();
    EXPECT_NE(document.find("\"outcome\": \"damaged\""), std::string::npos) << document;
    EXPECT_NE(document.find("\"state\": \"damaged\""), std::string::npos) << document;

    // Keeping the files the last run wrote: each kept and named, no damage
    // of this run's, nothing of the forced run.
    const InProcessRun kept = runInProcess({"-k", "-C", second, damaged});
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(kept.out, allCuttingLines());
    std::string keptLines;
    for (const auto& cut : fixture::knownCuts()) {
        keptLines += "d88cut: " + second + "/" + cut.name + ": not replaced: a file of that name exists (--keep-old-files)\n";
    }
    EXPECT_EQ(kept.err, keptLines);
    EXPECT_EQ(support::listDir(second), support::allNames());
}

TEST(InProcess, ADocumentThatDoesNotFitFailsTheRun)
{
    setenv("LC_ALL", "C", 1);
    // A name of control bytes, each written \u0001 in the document: more
    // than its buffer holds, for every disk and file of the cut table.
    const std::string name(1 << 20, '\x01');
    const InProcessRun run = runInProcess({"--json", name});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::string failure = "d88cut: write error on standard output: " + std::string(std::strerror(ENOBUFS)) + "\n";
    ASSERT_GE(run.err.size(), failure.size());
    EXPECT_EQ(run.err.substr(run.err.size() - failure.size()), failure);
    EXPECT_EQ(lastOutcomeJson(), std::string());
}
