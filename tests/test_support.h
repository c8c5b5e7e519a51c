// Scratch directories, file helpers and a runner for the built tool.
#ifndef D88CUT_TESTS_TEST_SUPPORT_H
#define D88CUT_TESTS_TEST_SUPPORT_H

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d88_writer.h"

namespace support {

// The complete disk of the fixture writer, changed by `change`.
inline fixture::Disk changed(const std::function<void(fixture::Disk&)>& change)
{
    fixture::Disk disk = fixture::completeDisk();
    change(disk);
    return disk;
}

// The tool's console texts, byte for byte (Shift_JIS).
inline const std::string recognitionText = "DISK 1 \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
inline const std::string openFailureText =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76"
    "\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n";

inline std::string cuttingLine(const std::string& name)
{
    return "cutting ... " + name + "\n";
}

// A diagnostic line of the built tool about `image`: "PROGRAM: IMAGE: TEXT",
// with "disk K: " after the image when `disk` (1-based) is not 0.
std::string diagnostic(const std::string& image, int disk, const std::string& text);

// "sector (track T, C c, H h, R r, N n)" for sector r of track T of a cut
// (C = T >> 1, H = T & 1, N 3).
std::string cutSector(int track, int r);

// The line for a file not cut, "NAME not cut: SECTOR: REASON".
std::string notCut(const std::string& name, const std::string& sectorAndReason);

// The lines the tool prints for an image with `disks` disks of which none
// is the known disk (the one disk's identification sector said as
// `idSector`), or for a file that is no D88 image for the reason `why` (by
// default, a file without a single disk header).
std::string notKnownText(const std::string& image, int disks,
                         const std::string& idSector = "its identification sector holds another signature");
std::string notD88Text(const std::string& image,
                       const std::string& why = "shorter than one disk header (688 bytes)");

// The reasons of that line for an empty file and for a text file.
inline const std::string emptyFileWhy = "an empty file; copy or download the image again";
inline const std::string textFileWhy =
    "a text file; give the D88 image itself (a failed download can leave a web page in its place)";

// The line for a recognised disk that gave none of the fifty files.
std::string noneCutText(const std::string& image, int disk, const std::string& firstFailure);

// The names of the fifty files.
std::set<std::string> allNames();

// What a test puts under a name before a run, to tell an earlier file from
// a cut: "earlier NAME".
fixture::Bytes earlier(const std::string& name);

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
    int signal = 0;   // the signal that ended the tool, or 0
    std::string out;
    std::string err;
};

// A standard output whose reader has gone: a pipe with its reading end
// closed.
inline const std::string closedPipe = "|closed";

struct RunOptions {
    std::string cwd;
    // When set, the tool runs with RLIMIT_FSIZE at this many bytes, with
    // SIGXFSZ in its default setting.
    std::optional<long> fileSizeLimit;
    // Where standard output goes instead of a file the runner reads back
    // (e.g. /dev/full, or closedPipe).
    std::string stdoutPath;
    // Standard input: /dev/null unless a path is given here (a file for a
    // redirect, a terminal's device); `stdinPipe`, when set, comes through
    // a pipe instead, written while the tool runs.
    std::string stdinPath;
    std::optional<std::string> stdinPipe;
    // Signals the tool starts with ignored, as nohup leaves SIGHUP.
    std::vector<int> ignoredSignals;
    // When set, the tool runs as this user and group (with no others), as
    // root may make it.
    std::optional<std::pair<unsigned, unsigned>> user;
    // Environment variables set for the tool (LC_ALL is C unless set
    // here); any D88CUT_FAIL_ variable here loads the fault library
    // (read_fault.c).
    std::vector<std::pair<std::string, std::string>> environment;
};

// Runs the built d88cut with `args` after the program name. `whileRunning`,
// when given, is called with the tool's process id once it has started.
RunResult runTool(const std::vector<std::string>& args, const RunOptions& options,
                  const std::function<void(int pid)>& whileRunning = {});

// Path of the built tool.
std::string toolPath();

// `text` in the encoding iconv calls `to`, from the one it calls `from`; a
// conversion that fails is a test failure.
std::string recoded(const std::string& text, const char* to, const char* from);

// A test with a directory for its images and a work directory the tool
// runs in.
class ToolRun : public ::testing::Test {
protected:
    // Writes `bytes` to `name` in the images directory; returns its path.
    std::string put(const fixture::Bytes& bytes, const std::string& name = "image.d88");
    // Runs the built tool in the work directory, or in options.cwd when set.
    RunResult run(const std::vector<std::string>& args, RunOptions options = {},
                  const std::function<void(int pid)>& whileRunning = {});

    ScratchDir images;
    ScratchDir work;
};

}  // namespace support

#endif
