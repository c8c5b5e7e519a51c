// What an interrupt says where no file is being written: before the first
// file of a cut, between two disks, and in a listing or a test, which write
// none. The fault library sends the signal at the first read of a chosen
// offset of the image.
#include <gtest/gtest.h>

#include <signal.h>

#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using support::RunResult;

TEST(InterruptLines, WhereNoFileIsBeingWritten)
{
    const Disk known = fixture::completeDisk();
    const Bytes one = fixture::build(known);
    Bytes two = one;
    const Bytes other = fixture::build(fixture::completeDisk(false));
    two.insert(two.end(), other.begin(), other.end());
    // Past the identification sector's header, which the look at the image
    // reads: only the scan reads its data.
    const std::size_t idData = fixture::recordOffset(known, 0, 1) + 16 + 2;

    struct Case {
        const char* what;
        const Bytes* image;
        std::vector<std::string> options;
        std::size_t offset;
        std::string line;  // after "PROGRAM: IMAGE: "
        std::set<std::string> files;
    };
    const Case cases[] = {
        {"a cut, before its first file", &one, {}, idData, "interrupted before a file was cut", {}},
        {"a cut, between two disks", &two, {}, one.size() + idData, "interrupted; no file was being written",
         support::allNames()},
        {"a listing", &one, {"-l"}, idData, "interrupted", {}},
        {"a test", &one, {"-t"}, idData, "interrupted", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ScratchDir images;
        support::ScratchDir work;
        const std::string path = images.file("image.d88");
        ASSERT_TRUE(fixture::writeFile(path, *c.image));
        std::vector<std::string> args = c.options;
        args.push_back(path);
        support::RunOptions options;
        options.cwd = work.path();
        options.environment = {{"D88CUT_FAIL_READ_SIGNAL", std::to_string(c.offset) + ":" + std::to_string(SIGINT)}};
        const RunResult result = support::runTool(args, options);
        EXPECT_EQ(result.signal, SIGINT);
        EXPECT_EQ(result.err, support::diagnostic(path, 0, c.line));
        EXPECT_EQ(support::listDir(work.path()), c.files);
    }
}
