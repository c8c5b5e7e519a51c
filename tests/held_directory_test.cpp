// The directory a run writes into, held from its lock to its end: a link
// swapped or the directory renamed while the run writes changes nothing; a
// directory that may be written but not read is said to take no lock; the
// temporary files a stopped run left are removed by the next run that holds
// the lock, and by no run that writes nothing; standard input that is the
// image's own file is never replaced; --fsync cuts the same files.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <thread>

#include "d88_writer.h"
#include "test_support.h"

using fixture::Disk;
using support::RunOptions;
using support::RunResult;

namespace {

std::string toolLine(const std::string& text)
{
    return support::toolPath() + ": " + text + "\n";
}

// Whether `directory` holds exactly the fifty files of `disk` (and `also`).
bool holdsSetOf(const std::string& directory, const Disk& disk, const std::set<std::string>& also = {})
{
    std::set<std::string> names = support::allNames();
    names.insert(also.begin(), also.end());
    bool whole = support::listDir(directory) == names;
    for (const auto& cut : fixture::knownCuts()) {
        whole = whole && support::readFile(directory + "/" + cut.name) ==
                             fixture::expectedRun(disk, cut.track, cut.sector, cut.size);
    }
    return whole;
}

// Waits until the process `pid` has stopped itself (the fault library's
// pause); false when it did not within ten seconds.
bool waitUntilStopped(int pid)
{
    for (int i = 0; i < 1000; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class HeldDirectoryTest : public support::ToolRun {
protected:
    void SetUp() override
    {
        imageA = images.file("a.d88");
        imageB = images.file("b.d88");
        ASSERT_TRUE(fixture::writeFile(imageA, fixture::build(diskA)));
        ASSERT_TRUE(fixture::writeFile(imageB, fixture::build(diskB)));
    }

    const Disk diskA = fixture::completeDisk(true, 1);
    const Disk diskB = fixture::completeDisk(true, 2);
    std::string imageA;
    std::string imageB;
};

}  // namespace

TEST_F(HeldDirectoryTest, ALinkSwappedOrTheDirectoryRenamedMidRunLeavesEachDirectoryOneWholeSet)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;  // before the first run
        std::function<void()> move;     // while it is stopped at its 35th write
        std::string firstSet;           // where the first run's files must be
        std::string secondSet;          // where the second run's files must be
    };
    const std::string one = work.file("one");
    const std::string two = work.file("two");
    const std::string out = work.file("out");
    const Case cases[] = {
        {"a -C link swapped to another directory",
         [&] {
             ASSERT_EQ(mkdir(one.c_str(), 0755), 0);
             ASSERT_EQ(mkdir(two.c_str(), 0755), 0);
             ASSERT_EQ(symlink("one", out.c_str()), 0);
         },
         [&] {
             ASSERT_EQ(symlink("two", work.file("swap").c_str()), 0);
             ASSERT_EQ(std::rename(work.file("swap").c_str(), out.c_str()), 0);
         },
         one, two},
        {"the directory renamed and made anew",
         [&] { ASSERT_EQ(mkdir(out.c_str(), 0755), 0); },
         [&] {
             ASSERT_EQ(std::rename(out.c_str(), one.c_str()), 0);
             ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
         },
         one, out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(one);
        std::filesystem::remove_all(two);
        std::filesystem::remove(out);
        std::filesystem::remove_all(out);
        c.prepare();
        RunOptions options;
        options.environment = {{"D88CUT_FAIL_PAUSE", "35"}};
        RunResult second;
        const RunResult first = run({"-q", "-C", "out", imageA}, options, [&](int pid) {
            ASSERT_TRUE(waitUntilStopped(pid));
            c.move();
            second = run({"-q", "-C", "out", imageB});
            kill(pid, SIGCONT);
        });
        EXPECT_EQ(first.status, 0);
        EXPECT_EQ(first.err, "");
        EXPECT_EQ(second.status, 0);
        EXPECT_EQ(second.err, "");
        EXPECT_TRUE(holdsSetOf(c.firstSet, diskA));
        EXPECT_TRUE(holdsSetOf(c.secondSet, diskB));
    }
}

TEST_F(HeldDirectoryTest, AnInterruptAfterTheDirectoryWasRenamedRemovesTheTemporaryFileWhereItIs)
{
    const std::string out = work.file("out");
    const std::string old = work.file("out.old");
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    RunOptions options;
    options.environment = {{"D88CUT_FAIL_PAUSE", "35"}};
    const RunResult result = run({"-q", "-C", "out", imageA}, options, [&](int pid) {
        ASSERT_TRUE(waitUntilStopped(pid));
        ASSERT_EQ(std::rename(out.c_str(), old.c_str()), 0);
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        kill(pid, SIGTERM);
        kill(pid, SIGCONT);
    });
    EXPECT_EQ(result.signal, SIGTERM);
    // The 34 files before it, whole, where the run wrote them; no temporary
    // file there, and nothing in the directory made anew.
    const auto& cuts = fixture::knownCuts();
    std::set<std::string> before;
    for (std::size_t i = 0; i < 34; ++i) {
        before.insert(cuts[i].name);
        EXPECT_EQ(support::readFile(old + "/" + cuts[i].name),
                  fixture::expectedRun(diskA, cuts[i].track, cuts[i].sector, cuts[i].size));
    }
    EXPECT_EQ(support::listDir(old), before);
    EXPECT_TRUE(support::listDir(out).empty());
    EXPECT_EQ(result.err,
              toolLine(imageA + ": interrupted: " + cuts[34].name + " and the 15 files after it were not cut"));
}

TEST_F(HeldDirectoryTest, ADirectoryThatMayBeWrittenButNotReadIsSaidToTakeNoLock)
{
    // Root reads any directory: the run is made as another user where the
    // tests run as root.
    RunOptions options;
    mode_t mode = 0333;
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr) {
            GTEST_SKIP() << "no unprivileged user (nobody) to run as";
        }
        options.user = std::make_pair(static_cast<unsigned>(nobody->pw_uid), static_cast<unsigned>(nobody->pw_gid));
        mode = 0733;
    }
    const std::string out = work.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    // A stopped run's temporary file: only a run holding the lock removes it.
    const std::string left = "OPMDRV.d88cut-0.tmp";
    ASSERT_TRUE(fixture::writeFile(out + "/" + left, fixture::Bytes(3, 1)));
    ASSERT_EQ(chmod(out.c_str(), mode), 0);
    ASSERT_EQ(chmod(work.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(images.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(imageA.c_str(), 0644), 0);
    const RunResult result = run({"-q", "-C", "out", imageA}, options);
    ASSERT_EQ(chmod(out.c_str(), 0755), 0);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, toolLine("out: cannot lock it (no permission to read it); another d88cut could write "
                                   "there at the same time"));
    EXPECT_TRUE(holdsSetOf(out, diskA, {left}));
}

TEST_F(HeldDirectoryTest, WhatAStoppedRunLeftIsRemovedByTheNextRunThatWritesAndSaid)
{
    const std::string out = work.file("out");
    // A run killed at its fourth file leaves that file's temporary file.
    RunOptions paused;
    paused.environment = {{"D88CUT_FAIL_PAUSE", "4"}};
    const RunResult killed = run({"-q", "-C", "out", imageA}, paused, [](int pid) {
        ASSERT_TRUE(waitUntilStopped(pid));
        kill(pid, SIGKILL);
    });
    ASSERT_EQ(killed.signal, SIGKILL);
    const std::string fourth = fixture::knownCuts()[3].name + ".d88cut-0.tmp";
    ASSERT_EQ(support::listDir(out).count(fourth), 1U);

    // Names that are not one of the fifty's temporary files stay.
    const std::set<std::string> others = {"MA012.d88cut-00.tmp", "MA012.d88cut-100.tmp", "XX.d88cut-1.tmp",
                                          "OPMDRV.d88cut-1.tmp.x", "OPMDRV.d88cut-.tmp"};
    for (const std::string& name : others) {
        ASSERT_TRUE(fixture::writeFile(out + "/" + name, fixture::Bytes(1, 9)));
    }
    ASSERT_TRUE(fixture::writeFile(out + "/MB023.d88cut-99.tmp", fixture::Bytes(1, 9)));

    // A listing, a test and the JSON document write nothing and remove
    // nothing.
    for (const char* option : {"-l", "-t", "--json"}) {
        SCOPED_TRACE(option);
        const RunResult looked = run({option, "-C", "out", imageA});
        EXPECT_EQ(looked.err.find("removed"), std::string::npos);
        EXPECT_EQ(support::listDir(out).count(fourth), 1U);
    }

    struct Case {
        std::vector<std::string> left;
        std::string line;
    };
    const Case cases[] = {
        {{}, "out: removed 2 temporary files left by an earlier run that was stopped"},
        {{"MA000.d88cut-7.tmp"}, "out: removed 1 temporary file left by an earlier run that was stopped"},
    };
    for (const Case& c : cases) {
        for (const std::string& name : c.left) {
            ASSERT_TRUE(fixture::writeFile(out + "/" + name, fixture::Bytes(1, 9)));
        }
        const RunResult result = run({"-q", "-C", "out", imageB});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, toolLine(c.line));
        EXPECT_TRUE(holdsSetOf(out, diskB, others));
    }
    // Nothing left: nothing said.
    const RunResult again = run({"-q", "-C", "out", imageA});
    EXPECT_EQ(again.err, "");
}

TEST_F(HeldDirectoryTest, StandardInputThatIsTheImagesOwnFileIsNotReplaced)
{
    const std::string opmdrv = work.file("OPMDRV");
    const fixture::Bytes image = fixture::build(diskA);
    ASSERT_TRUE(fixture::writeFile(opmdrv, image));
    RunOptions options;
    options.stdinPath = opmdrv;
    const RunResult result = run({"-q", "-"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, toolLine("-: OPMDRV is the image itself; not replaced"));
    EXPECT_EQ(support::readFile(opmdrv), image);
    std::set<std::string> names = support::allNames();
    EXPECT_EQ(support::listDir(work.path()), names);

    // Through a pipe, the same bytes are no file of the directory.
    support::ScratchDir elsewhere;
    RunOptions piped;
    piped.cwd = elsewhere.path();
    piped.stdinPipe = std::string(image.begin(), image.end());
    const RunResult cut = run({"-q", "-"}, piped);
    EXPECT_EQ(cut.status, 0);
    EXPECT_TRUE(holdsSetOf(elsewhere.path(), diskA));
}

TEST_F(HeldDirectoryTest, WithFsyncEachFileIsSyncedBeforeItIsNamed)
{
    const RunResult synced = run({"-q", "--fsync", "-C", "out", imageA});
    EXPECT_EQ(synced.status, 0);
    EXPECT_EQ(synced.err, "");
    EXPECT_TRUE(holdsSetOf(work.file("out"), diskA));

    // A sync that fails is a file not written, and no temporary file stays;
    // without --fsync nothing is synced.
    RunOptions failing;
    failing.environment = {{"D88CUT_FAIL_SYNC", "1"}};
    const RunResult failed = run({"-q", "--fsync", "-C", "failed", imageA}, failing);
    EXPECT_EQ(failed.status, 1);
    std::string err;
    for (const auto& cut : fixture::knownCuts()) {
        err += toolLine("cannot write failed/" + cut.name + ": Input/output error");
    }
    EXPECT_EQ(failed.err, err);
    EXPECT_FALSE(std::filesystem::exists(work.file("failed")));  // made for nothing, so taken away
    const RunResult plain = run({"-q", "-C", "plain", imageA}, failing);
    EXPECT_EQ(plain.status, 0);
    EXPECT_TRUE(holdsSetOf(work.file("plain"), diskA));
}
