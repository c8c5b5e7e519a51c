// Scratch directories, file helpers and a runner for the built tool.
#ifndef D88CUT_TESTS_TEST_SUPPORT_H
#define D88CUT_TESTS_TEST_SUPPORT_H

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "d88_writer.h"

namespace support {

// A fresh directory, removed with everything in it at the end of its scope.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

std::optional<fixture::Bytes> readFile(const std::string& path);
std::set<std::string> listDir(const std::string& path);

struct RunResult {
    int status = -1;  // exit status, or -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string cwd;
    // When set, the tool runs with RLIMIT_FSIZE at this many bytes and
    // SIGXFSZ ignored, so oversized writes fail with EFBIG.
    std::optional<long> fileSizeLimit;
};

// Runs the built d88cut with `args` after the program name.
RunResult runTool(const std::vector<std::string>& args, const RunOptions& options);

// Path of the built tool.
std::string toolPath();

}  // namespace support

#endif
