// Runs that end early or go wrong under the tool's feet: any of the
// signals that end a process, in the middle of the cut; a reader of
// standard output that has gone; a file-size limit with a temporary file
// that cannot be removed; a file that appears under an output's name; and
// an image rewritten while it is read, its times put back or not. Each run
// starts over an earlier file of every name, and afterwards every file is
// either the earlier one or the exact cut, with no temporary file left
// unless a line names it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using support::RunResult;
using support::earlier;

namespace {

class RunEndTest : public support::ToolRun {
protected:
    void SetUp() override
    {
        image = images.file("image.d88");
        ASSERT_TRUE(fixture::writeFile(image, fixture::build(disk)));
        for (const auto& cut : fixture::knownCuts()) {
            ASSERT_TRUE(fixture::writeFile(work.file(cut.name), earlier(cut.name)));
        }
    }

    // Runs the tool on the image with `environment` and the given limits.
    RunResult runImage(const std::vector<std::pair<std::string, std::string>>& environment,
                       const std::function<void(int)>& whileRunning = {}, std::optional<long> fileSizeLimit = {},
                       const std::string& stdoutPath = {})
    {
        support::RunOptions options;
        options.environment = environment;
        options.fileSizeLimit = fileSizeLimit;
        options.stdoutPath = stdoutPath;
        return run({image}, options, whileRunning);
    }

    // The names of the cuts that hold the new bytes; every other one must
    // hold its earlier bytes, and nothing else may be in the directory but
    // `leftOver`.
    std::set<std::string> checkFiles(const std::set<std::string>& leftOver = {})
    {
        std::set<std::string> cut;
        std::set<std::string> expectedNames = leftOver;
        for (const auto& known : fixture::knownCuts()) {
            expectedNames.insert(known.name);
            const auto bytes = support::readFile(work.file(known.name));
            if (bytes == fixture::expectedRun(disk, known.track, known.sector, known.size)) {
                cut.insert(known.name);
            } else {
                EXPECT_EQ(bytes, earlier(known.name)) << known.name;
            }
        }
        EXPECT_EQ(support::listDir(work.path()), expectedNames);
        return cut;
    }

    const Disk disk = fixture::completeDisk();
    std::string image;
};

std::string interruptLine(const std::string& image, int position)
{
    const auto& cuts = fixture::knownCuts();
    const int after = static_cast<int>(cuts.size()) - 1 - position;
    const std::string& name = cuts[static_cast<std::size_t>(position)].name;
    return support::diagnostic(image, 0,
                               after == 0 ? "interrupted: " + name + " was not cut"
                                          : "interrupted: " + name + " and the " + std::to_string(after) + " file" +
                                                (after == 1 ? "" : "s") + " after it were not cut");
}

}  // namespace

TEST_F(RunEndTest, ASignalWhileAFileIsWrittenRemovesItsTemporaryFileAndEndsTheRunBySignal)
{
    struct Case {
        int signal;
        int write;   // the output write (1-based) the signal arrives at
        bool fault;  // ends by its default action alone, with no line
    };
    std::vector<Case> cases = {
        {SIGINT, 1, false},     {SIGTERM, 22, false}, {SIGHUP, 50, false},   {SIGQUIT, 2, false},
        {SIGUSR1, 7, false},    {SIGUSR2, 13, false}, {SIGALRM, 26, false},  {SIGVTALRM, 31, false},
        {SIGPROF, 40, false},   {SIGXCPU, 49, false}, {SIGIO, 3, false},     {SIGPWR, 4, false},
        {SIGSTKFLT, 5, false},  {SIGABRT, 6, true},   {SIGBUS, 8, true},     {SIGSEGV, 9, true},
        {SIGTRAP, 10, true},    {SIGFPE, 11, true},   {SIGILL, 12, true},    {SIGSYS, 14, true},
    };
    for (int rt = SIGRTMIN; rt <= SIGRTMAX; ++rt) {
        cases.push_back(Case{rt, 1 + (rt - SIGRTMIN) % 50, false});
    }
    // A fault leaves a core; none is wanted in the directory looked at.
    struct rlimit noCore = {0, 0};
    struct rlimit core;
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << " at write " << c.write);
        for (const auto& cut : fixture::knownCuts()) {
            ASSERT_TRUE(fixture::writeFile(work.file(cut.name), earlier(cut.name)));
        }
        // A sanitizer's own handlers stay out of the faults' way.
        const RunResult result =
            runImage({{"ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"},
                 {"D88CUT_FAIL_SIGNAL", std::to_string(c.write) + ":" + std::to_string(c.signal)}});
        EXPECT_EQ(result.signal, c.signal);
        EXPECT_EQ(result.err, c.fault ? "" : interruptLine(image, c.write - 1));
        // The files before it are whole and new, the rest as they were.
        std::set<std::string> before;
        for (int i = 0; i < c.write - 1; ++i) {
            before.insert(fixture::knownCuts()[static_cast<std::size_t>(i)].name);
        }
        EXPECT_EQ(checkFiles(), before);
    }
    setrlimit(RLIMIT_CORE, &core);
}

TEST_F(RunEndTest, ARealFaultWhileAFileIsWrittenRemovesItsTemporaryFileAndEndsByTheFault)
{
    struct rlimit noCore = {0, 0};
    struct rlimit core;
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    const RunResult result = runImage({{"ASAN_OPTIONS", "handle_segv=0"}, {"D88CUT_FAIL_FAULT", "5"}});
    setrlimit(RLIMIT_CORE, &core);
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_EQ(result.err, "");
    std::set<std::string> before;
    for (int i = 0; i < 4; ++i) {
        before.insert(fixture::knownCuts()[static_cast<std::size_t>(i)].name);
    }
    EXPECT_EQ(checkFiles(), before);
}

TEST_F(RunEndTest, ASignalFromOutsideInASlowRunLeavesNothingBehind)
{
    // The signal comes once a file is under way, however slowly the run
    // starts on a loaded machine: its handlers are set by then.
    const std::string folder = work.path();
    const RunResult result = runImage({{"D88CUT_FAIL_DELAY", "20"}}, [&folder](int pid) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool underWay = false;
        while (!underWay && std::chrono::steady_clock::now() < giveUp) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                underWay = underWay || entry.path().extension() == ".tmp";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(result.signal, SIGTERM);
    const std::set<std::string> cut = checkFiles();
    // The line names the file under way; it and those after it were not cut.
    const auto& cuts = fixture::knownCuts();
    int position = 0;
    while (position < static_cast<int>(cuts.size()) && cut.count(cuts[static_cast<std::size_t>(position)].name)) {
        ++position;
    }
    ASSERT_LT(position, static_cast<int>(cuts.size())) << "the run ended before the signal";
    EXPECT_EQ(cut.size(), static_cast<std::size_t>(position));
    EXPECT_EQ(result.err, interruptLine(image, position));
}

TEST_F(RunEndTest, AReaderOfStandardOutputThatHasGoneDoesNotStopTheCut)
{
    const RunResult result = runImage({}, {}, {}, support::closedPipe);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, support::toolPath() + ": write error on standard output: Broken pipe\n");
    EXPECT_EQ(checkFiles().size(), fixture::knownCuts().size());
}

TEST_F(RunEndTest, ATemporaryFileThatCannotBeRemovedIsNamed)
{
    // Files over 2,048 bytes fail with EFBIG, and their temporary files
    // cannot be removed.
    const RunResult result = runImage({{"D88CUT_FAIL_REMOVE", "1"}}, {}, 2048);
    EXPECT_EQ(result.status, 1);
    std::string err;
    std::set<std::string> leftOver;
    for (const auto& cut : fixture::knownCuts()) {
        if (cut.size > 2048) {
            const std::string temporary = cut.name + ".d88cut-0.tmp";
            err += support::toolPath() + ": cannot write " + cut.name + ": File too large; its temporary file " +
                   temporary + " could not be removed: Permission denied\n";
            leftOver.insert(temporary);
        }
    }
    EXPECT_EQ(result.err, err);
    std::set<std::string> cut = checkFiles(leftOver);
    for (const auto& known : fixture::knownCuts()) {
        EXPECT_EQ(cut.count(known.name) != 0, known.size <= 2048) << known.name;
    }
}

TEST_F(RunEndTest, KeepingOldFilesKeepsAFileThatAppearsWhileItsCutIsWritten)
{
    std::filesystem::remove(work.file("OPMDRV"));
    support::RunOptions options;
    options.cwd = work.path();
    options.environment = {{"D88CUT_FAIL_APPEAR", work.file("OPMDRV")}};
    const RunResult result = support::runTool({"-k", image}, options);
    EXPECT_EQ(result.status, 0);
    std::string err;
    for (const auto& cut : fixture::knownCuts()) {
        err += support::toolPath() + ": " + cut.name +
               ": not replaced: a file of that name exists (--keep-old-files)\n";
    }
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(support::readFile(work.file("OPMDRV")), Bytes({'a', 'p', 'p', 'e', 'a', 'r', 'e', 'd'}));
    ASSERT_TRUE(fixture::writeFile(work.file("OPMDRV"), earlier("OPMDRV")));
    EXPECT_TRUE(checkFiles().empty());
}

TEST_F(RunEndTest, AnImageRewrittenWhileItIsReadIsNotTrustedEvenWithItsTimesPutBack)
{
    // The same layout with other bytes, copied over the image as MA022's
    // third sector is read; then, the second time, with the image's access
    // and modification times put back, so that only the status change time
    // tells.
    const Disk other = fixture::completeDisk(true, 7);
    const std::string otherPath = images.file("other.d88");
    ASSERT_TRUE(fixture::writeFile(otherPath, fixture::build(other)));
    const std::size_t at = fixture::recordOffset(disk, 55, 4) + 16 + 10;
    for (const char* variable : {"D88CUT_FAIL_CHANGE", "D88CUT_FAIL_REWRITE"}) {
        SCOPED_TRACE(variable);
        ASSERT_TRUE(fixture::writeFile(image, fixture::build(disk)));
        struct stat before;
        ASSERT_EQ(stat(image.c_str(), &before), 0);
        const RunResult result = runImage({{variable, std::to_string(at) + ":" + otherPath}});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  support::diagnostic(image, 0,
                                      "the image changed while it was read; the files cut from it may mix old and "
                                      "new data"));
        struct stat after;
        ASSERT_EQ(stat(image.c_str(), &after), 0);
        EXPECT_EQ(support::readFile(image), fixture::build(other));
        if (std::string(variable) == "D88CUT_FAIL_REWRITE") {
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        }
    }
}
