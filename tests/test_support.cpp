/*
 * Runs the built tool in a child process, gathers its exit status, ending signal and two output
 * streams, and builds the exact lines that tests compare them with. ToolRun writes images into one
 * scratch directory and has the tool work in another, then hands over to runTool. Output goes to
 * files in a third scratch directory and is read back once the child has been waited for. The
 * builders of whole error lines share diagnostic, which puts the tool's path and the image in
 * front.
 */
#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace support {

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "d88cut-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable string, and dir can take its
    // value only after the call.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir = pattern;
}

ScratchDir::~ScratchDir()
{
    // With the error_code overload a failed removal is not thrown, which would end the test
    // program if it came out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::optional<fixture::Bytes> readFile(const std::string& path)
{
    // A missing path or a directory gives nullopt, while an empty regular file gives empty Bytes,
    // so a test can tell the two apart.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    return fixture::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> listDir(const std::string& path)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string recoded(const std::string& text, const char* to, const char* from)
{
    iconv_t converter = iconv_open(to, from);
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
    std::string in = text;
    // Room for twice the input plus 16 bytes. A text that grows beyond that makes iconv return -1
    // and so fails the test.
    std::vector<char> out(in.size() * 2 + 16);
    char* source = in.data();
    std::size_t left = in.size();
    char* target = out.data();
    std::size_t room = out.size();
    // iconv moves source and target forward as it converts, so the length of the result is the
    // distance target has covered.
    EXPECT_NE(iconv(converter, &source, &left, &target, &room), static_cast<std::size_t>(-1)) << text;
    iconv_close(converter);
    return std::string(out.data(), static_cast<std::size_t>(target - out.data()));
}

std::string toolPath()
{
    return D88CUT_TOOL_PATH;
}

std::set<std::string> allNames()
{
    std::set<std::string> names;
    for (const auto& cut : fixture::knownCuts()) {
        names.insert(cut.name);
    }
    return names;
}

fixture::Bytes earlier(const std::string& name)
{
    const std::string text = "earlier " + name;
    return fixture::Bytes(text.begin(), text.end());
}

std::string diagnostic(const std::string& image, int disk, const std::string& text)
{
    std::string line = toolPath() + ": " + image + ": ";
    if (disk != 0) {
        line += "disk " + std::to_string(disk) + ": ";
    }
    return line + text + "\n";
}

std::string cutSector(int track, int r)
{
    // C and H come from the track index: track 65 gives C 32 (65 >> 1) and H 1 (65 & 1).
    return "sector (track " + std::to_string(track) + ", C " + std::to_string(track >> 1) + ", H " +
           std::to_string(track & 1) + ", R " + std::to_string(r) + ", N 3)";
}

std::string notCut(const std::string& name, const std::string& sectorAndReason)
{
    return name + " not cut: " + sectorAndReason;
}

std::string notKnownText(const std::string& image, int disks, const std::string& idSector)
{
    // idSector appears only for an image with one disk; with several, the line gives their number
    // instead.
    if (disks == 1) {
        return diagnostic(image, 0,
                          "its disk is not the known disk (" + idSector + "); nothing was cut (-f cuts it anyway)");
    }
    return diagnostic(image, 0,
                      "none of its " + std::to_string(disks) +
                          " disks is the known disk; nothing was cut (-f cuts every disk anyway)");
}

std::string notD88Text(const std::string& image, const std::string& why)
{
    return diagnostic(image, 0, "not a D88 image: " + why + "; nothing was cut");
}

std::string noneCutText(const std::string& image, int disk, const std::string& firstFailure)
{
    return diagnostic(image, disk, "none of the fifty files could be cut (OPMDRV: " + firstFailure + ")");
}

RunResult runTool(const std::vector<std::string>& args, const RunOptions& options,
                  const std::function<void(int pid)>& whileRunning)
{
    ScratchDir capture;
    const std::string outPath = capture.file("stdout");
    const std::string errPath = capture.file("stderr");
    const std::string tool = toolPath();

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // execv finds the end of the arguments by this null pointer. The other entries point into tool
    // and args, which must stay unchanged until the child has called execv.
    argv.push_back(nullptr);

    int inputPipe[2] = {-1, -1};
    if (options.stdinPipe && pipe(inputPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    // The child leaves this block only through execv or _exit; returning would run the rest of the
    // tests a second time. Status 126 means that the setup failed, 127 that the tool could not be
    // started.
    if (child == 0) {
        const std::string& outTarget = options.stdoutPath.empty() ? outPath : options.stdoutPath;
        int out = -1;
        if (outTarget == closedPipe) {
            int ends[2];
            if (pipe(ends) == 0) {
                // This pipe is made after the fork, so the child holds its only reading end. Once
                // that is closed, a write raises SIGPIPE, or fails with EPIPE where the signal is
                // ignored.
                close(ends[0]);
                out = ends[1];
            }
        } else {
            out = open(outTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        // The capture files are opened before the change of user, because mkdtemp makes their
        // directory accessible to its owner alone.
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = -1;
        if (options.stdinPipe) {
            // If the child kept its copy of the writing end, the tool would never see the end of
            // its input.
            close(inputPipe[1]);
            in = inputPipe[0];
        } else {
            in = open(options.stdinPath.empty() ? "/dev/null" : options.stdinPath.c_str(), O_RDONLY);
        }
        // An ignored signal stays ignored across execv, so the tool starts with this setting.
        for (const int ignored : options.ignoredSignals) {
            signal(ignored, SIG_IGN);
        }
        if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0) {
            _exit(126);
        }
        // The groups go first: after setuid to an ordinary user the process may no longer change
        // them.
        if (options.user && (setgroups(0, nullptr) != 0 || setgid(options.user->second) != 0 ||
                             setuid(options.user->first) != 0)) {
            _exit(126);
        }
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) {
            _exit(126);
        }
        if (options.fileSizeLimit) {
            // In the default signal setting, as a shell's ulimit leaves it:
            // the tool itself must keep SIGXFSZ from ending it.
            signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit;
            // The limit also holds for the captured stdout and stderr, as these are regular files
            // too.
            limit.rlim_cur = static_cast<rlim_t>(*options.fileSizeLimit);
            limit.rlim_max = static_cast<rlim_t>(*options.fileSizeLimit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(126);
            }
        }
        // The console texts' bytes depend on the locale: Shift_JIS unless a
        // test asks for another one.
        setenv("LC_ALL", "C", 1);
        // Set after LC_ALL and with overwriting on, so a test's own LC_ALL wins.
        for (const auto& [name, value] : options.environment) {
            setenv(name.c_str(), value.c_str(), 1);
            if (name.rfind("D88CUT_FAIL_", 0) == 0) {
                setenv("LD_PRELOAD", D88CUT_READ_FAULT_PATH, 1);
                // A sanitizer build wants its runtime first; the fault
                // library only wraps three stdio calls.
                const char* asan = getenv("ASAN_OPTIONS");
                // Appended after a colon, so options already in the variable are kept.
                const std::string asanOptions = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
                setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
            }
        }
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    std::thread feeder;
    if (options.stdinPipe) {
        // With the parent's reading end closed, the feeder's write fails once the tool is gone,
        // instead of blocking on a full pipe.
        close(inputPipe[0]);
        // A thread of its own does the writing, since a text larger than the pipe's buffer would
        // block the parent before whileRunning is called. It holds options by reference and so
        // must be joined before runTool returns.
        feeder = std::thread([&options, end = inputPipe[1]] {
            // A reader that has gone ends the writing, as it would a shell's.
            signal(SIGPIPE, SIG_IGN);
            const char* at = options.stdinPipe->data();
            std::size_t left = options.stdinPipe->size();
            while (left > 0) {
                const ssize_t wrote = write(end, at, left);
                // write may take fewer bytes than offered; the loop goes on from where it stopped.
                if (wrote <= 0) {
                    break;
                }
                at += wrote;
                left -= static_cast<std::size_t>(wrote);
            }
            close(end);
        });
    }
    if (whileRunning) {
        whileRunning(child);
    }
    // Joining before waitpid cannot deadlock on captured output, which goes to files and not to a
    // pipe that someone must empty.
    if (feeder.joinable()) {
        feeder.join();
    }
    int wstatus = 0;
    if (waitpid(child, &wstatus, 0) != child) {
        throw std::runtime_error("waitpid failed");
    }
    RunResult result;
    // A normal exit with 3 gives status 3 and signal 0; a tool ended by SIGXFSZ gives status -1
    // and that signal's number.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    // With stdoutPath set the capture file is never created, and slurp then returns an empty
    // string.
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

std::string ToolRun::put(const fixture::Bytes& bytes, const std::string& name)
{
    const std::string path = images.file(name);
    EXPECT_TRUE(fixture::writeFile(path, bytes));
    return path;
}

RunResult ToolRun::run(const std::vector<std::string>& args, RunOptions options,
                       const std::function<void(int pid)>& whileRunning)
{
    // options is a copy, so filling in the work directory leaves the caller's object as it was.
    if (options.cwd.empty()) {
        options.cwd = work.path();
    }
    return runTool(args, options, whileRunning);
}

}  // namespace support
