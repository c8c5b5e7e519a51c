// libFuzzer target for the whole reading and cutting surface.
//
// Each input is written to a scratch file and read as a D88 image:
//  - through a D88Image of its own, every call checked against the model of
//    the reader (reader_probe.cpp, reader_model.cpp), with every buffer
//    guarded on both sides, so that a write outside the bytes asked for
//    shows at once;
//  - through the whole tool, runTool in process, unforced and forced, as a
//    cut, a test (--test), a quiet cut (-q) and a listing (--list), with the
//    output in a scratch directory and standard output and standard error
//    caught in scratch files (streams.cpp). The model of the tool
//    (tool_model.cpp) predicts every read the tool makes; from that, and
//    from the image check's verdict taken on a reader of this target's own,
//    follow the exit status, every line the run must print (the recognition
//    text, the cutting lines or the table on standard output; the warnings,
//    the files not cut and why, and the image-level lines on standard error,
//    each line exactly) and the files it must leave: for a cut exactly the
//    cuts that some disk taken delivered in full, each with the bytes of the
//    last such disk, and for a test or a listing none. A test and a quiet
//    cut print on standard error what the cut printed there.
// The first bytes of the input also serve as the number after the image, and
// its last byte chooses how the command lines are spelled. A violated
// contract aborts, which libFuzzer reports as a crash.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "archive_reader.h"
#include "cutter.h"
#include "options.h"
#include "tool.h"
#include "d88_image.h"
#include "d88_writer.h"
#include "reader_probe.h"
#include "streams.h"
#include "tool_model.h"

namespace {

using namespace fuzz;

std::string scratchRoot;
std::string imagePath;
std::string outputDir;
int originalDirectory = -1;

void removeScratch()
{
    if (!outputDir.empty()) {
        if (DIR* dir = opendir(outputDir.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                    unlink((outputDir + "/" + entry->d_name).c_str());
                }
            }
            closedir(dir);
        }
        rmdir(outputDir.c_str());
    }
    if (!imagePath.empty()) {
        unlink(imagePath.c_str());
    }
    if (!scratchRoot.empty()) {
        removeCaptureFiles(scratchRoot);
        rmdir(scratchRoot.c_str());
    }
}

// The command line of the run under way, for the reports of a violation.
std::string runDescription;

// The text, a sequence of whole lines, against the expected lines; on a
// difference both are shown.
void expectLines(const char* stream, const std::string& text, const std::vector<std::string>& expected)
{
    std::vector<std::string_view> lines;
    const std::string_view all = text;
    std::size_t start = 0;
    bool ended = true;
    while (start < all.size()) {
        const std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) {
            ended = false;
            lines.push_back(all.substr(start));
            break;
        }
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    bool same = ended && lines.size() == expected.size();
    for (std::size_t i = 0; same && i < lines.size(); ++i) {
        same = lines[i] == expected[i];
    }
    if (!same) {
        std::fprintf(stderr, "d88cut_fuzz: %s\nd88cut_fuzz: %s of the run, expected:\n", runDescription.c_str(),
                     stream);
        for (const std::string& line : expected) {
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
        std::fprintf(stderr, "d88cut_fuzz: printed:\n");
        for (const std::string_view line : lines) {
            std::fprintf(stderr, "  %.*s\n", static_cast<int>(line.size()), line.data());
        }
        violated("the run prints the lines the model gives", __FILE__, __LINE__);
    }
}

Bytes readWhole(const std::string& path)
{
    Bytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT(file != nullptr);
    unsigned char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return bytes;
}

// The files in `directory` against the expected ones (a directory that is
// not there holds none); with `clear` they are removed afterwards.
void checkOutput(const std::string& directory, const std::map<std::string, const Bytes*>& expected, bool clear)
{
    std::map<std::string, int> tableSize;
    for (const fixture::KnownCut& cut : fixture::knownCuts()) {
        tableSize[cut.name] = cut.size;
    }
    std::set<std::string> seen;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        EXPECT(errno == ENOENT);
        EXPECT(expected.empty());
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = directory + "/" + name;
        // Only the known names, and only those that some disk delivered:
        // no temporary file stays.
        if (tableSize.count(name) == 0 || expected.count(name) == 0) {
            std::fprintf(stderr, "d88cut_fuzz: %s\nd88cut_fuzz: unexpected file %s\n", runDescription.c_str(),
                         name.c_str());
            violated("only the delivered cuts appear in the directory", __FILE__, __LINE__);
        }
        struct stat info;
        EXPECT(lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode));
        EXPECT(info.st_size == tableSize[name]);
        if (readWhole(path) != *expected.at(name)) {
            std::fprintf(stderr, "d88cut_fuzz: %s\nd88cut_fuzz: %s differs from its sectors\n", runDescription.c_str(),
                         name.c_str());
            violated("each file equals its sectors on the last disk that delivered it", __FILE__, __LINE__);
        }
        seen.insert(name);
    }
    closedir(dir);
    EXPECT(seen.size() == expected.size());
    for (const std::string& name : seen) {
        EXPECT(!clear || unlink((directory + "/" + name).c_str()) == 0);
    }
}

// How the command lines of an input are spelled, from its last byte: the
// fuzzer steers it like any other.
struct Spelling {
    bool longNames;      // --force rather than -f, --directory=DIR rather than -C DIR
    bool directory;      // -C DIR rather than a run started in DIR
    bool clustered;      // the short options in one word, -C's value attached
    bool numberAlways;   // the number also where it is not 1 (and forces nothing)
    bool bothForcings;   // -f as well as a number 1
    bool endOfOptions;   // "--" before the image
    bool made;           // -C names a directory two levels below the scratch one, which the tool makes
    bool trailingSlash;  // -C's value ends in '/'
};

Spelling spellingOf(const std::uint8_t* data, std::size_t size)
{
    const int bits = size > 0 ? data[size - 1] : 0;
    return Spelling{(bits & 1) != 0,  (bits & 2) != 0,  (bits & 4) != 0,   (bits & 8) != 0,
                    (bits & 16) != 0, (bits & 32) != 0, (bits & 64) != 0, (bits & 128) != 0};
}

// Where the files of a run go: the directory -C names, or the scratch
// output directory the run starts in.
std::string filesDirectory(const Spelling& spelling)
{
    return spelling.directory && spelling.made ? outputDir + "/made/here" : outputDir;
}

// The directory the lines of a run put in front of a file's name: -C's
// value as given, but for a '/' at its end; none when the run started in
// the output directory.
std::string namedDirectory(const Spelling& spelling)
{
    return spelling.directory ? filesDirectory(spelling) : std::string();
}

// The number after the image: the first bytes of the input as text, up to
// a NUL or 32 bytes.
std::string numberText(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size && i < 32 && data[i] != 0; ++i) {
        text.push_back(static_cast<char>(data[i]));
    }
    return text;
}

// The words of a run's command line. A forced run is forced by the number
// when the input's number text reads as 1, else by -f; an unforced run
// never gets a number 1. A text that is no number (a wrong command line)
// is never given.
std::vector<std::string> commandLine(Mode mode, bool forced, const Spelling& spelling, const std::string& number)
{
    const bool numberForces = parseForcedDisk(number.c_str()) == 1;
    const bool numberAlways = spelling.numberAlways && (number.empty() || beginsWithNumber(number.c_str()));
    const bool giveNumber = forced ? numberForces || numberAlways : !numberForces && numberAlways;
    const bool giveF = forced && (!numberForces || spelling.bothForcings);
    struct Flag {
        char letter;
        const char* name;
    };
    std::vector<Flag> flags;
    if (mode == Mode::quiet) {
        flags.push_back({'q', "--quiet"});
    } else if (mode == Mode::list) {
        flags.push_back({'l', "--list"});
    } else if (mode == Mode::test) {
        flags.push_back({'t', "--test"});
    } else if (mode == Mode::keep) {
        flags.push_back({'k', "--keep-old-files"});
    }
    if (giveF) {
        flags.push_back({'f', "--force"});
    }
    const std::string directory = filesDirectory(spelling) + (spelling.trailingSlash ? "/" : "");
    std::vector<std::string> words = {programName};
    if (spelling.longNames) {
        for (const Flag& flag : flags) {
            words.push_back(flag.name);
        }
        if (spelling.directory) {
            words.push_back("--directory=" + directory);
        }
    } else if (spelling.clustered && (!flags.empty() || spelling.directory)) {
        std::string word = "-";
        for (const Flag& flag : flags) {
            word.push_back(flag.letter);
        }
        if (spelling.directory) {
            word += "C" + directory;
        }
        words.push_back(word);
    } else {
        for (const Flag& flag : flags) {
            words.push_back(std::string("-") + flag.letter);
        }
        if (spelling.directory) {
            words.push_back("-C");
            words.push_back(directory);
        }
    }
    if (spelling.endOfOptions) {
        words.push_back("--");
    }
    words.push_back(imagePath);
    if (giveNumber) {
        words.push_back(number);
    }
    return words;
}

std::string describe(const std::vector<std::string>& words)
{
    std::string text = "run:";
    for (const std::string& word : words) {
        text += " '";
        for (const char ch : word) {
            if (ch >= 0x20 && ch < 0x7F) {
                text.push_back(ch);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X",
                              static_cast<unsigned>(static_cast<unsigned char>(ch)));
                text += escaped;
            }
        }
        text += "'";
    }
    return text;
}

struct Captured {
    int status;
    std::string out;
    std::string err;
};

// One whole run of the tool, in process, with its streams caught; started
// in the output directory unless the command line names it.
Captured runWith(std::vector<std::string> words, bool startInOutput)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);
    if (startInOutput) {
        EXPECT(chdir(outputDir.c_str()) == 0);
    }
    catchStreams();
    const int status = runTool(static_cast<int>(words.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    releaseStreams(false);
    EXPECT(fchdir(originalDirectory) == 0);
    return Captured{status, captured(1), captured(2)};
}

// Runs the tool in `mode` and holds what it printed, left and returned to
// the model; the files it left are removed unless `clear` is false. The
// streams it printed are returned for comparison between runs.
Captured checkRun(const ImageRuns& runs, Mode mode, bool forced, const Spelling& spelling, const std::string& number,
                  bool clear = true)
{
    const std::vector<std::string> words = commandLine(mode, forced, spelling, number);
    runDescription = describe(words) + " (" + modeNames[static_cast<int>(mode)] + (forced ? ", forced)" : ")");
    const Expectation expected = expectRun(runs, mode, forced, namedDirectory(spelling), imagePath);
    const Captured got = runWith(words, !spelling.directory);
    expectLines("standard output", got.out, expected.out);
    expectLines("standard error", got.err, expected.err);
    if (got.status != expected.status) {
        std::fprintf(stderr, "d88cut_fuzz: %s\nd88cut_fuzz: exit status %d, the model's %d\n", runDescription.c_str(),
                     got.status, expected.status);
        violated("the exit status is the model's", __FILE__, __LINE__);
    }
    checkOutput(filesDirectory(spelling), expected.files, clear);
    return got;
}

// The number after the image, read from the first bytes of the input as
// text, against the C library's reading of a decimal number, brought into
// the int range.
void checkForcedDiskArgument(const std::uint8_t* data, std::size_t size)
{
    char text[33];
    const std::size_t length = size < 32 ? size : 32;
    std::memcpy(text, data, length);
    text[length] = '\0';
    // strtoll saturates at its own range, far beyond the int range.
    const long long value = std::strtoll(text, nullptr, 10);
    const int expected = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    EXPECT(parseForcedDisk(text) == expected);
}

// A crash inside the tool must still reach the fuzzer's log. The fatal
// signals first give the streams back (with what the tool wrote to standard
// error), then go on to the handler that was there before: the fuzzer's or
// the sanitizer's. Sanitizer reports come through the error summary below.
constexpr int fatalSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV};
struct sigaction previousHandlers[sizeof fatalSignals / sizeof fatalSignals[0]];

void forwardSignal(int signal, siginfo_t* info, void* context)
{
    releaseStreams(true);
    for (std::size_t k = 0; k < sizeof fatalSignals / sizeof fatalSignals[0]; ++k) {
        if (fatalSignals[k] != signal) {
            continue;
        }
        struct sigaction& previous = previousHandlers[k];
        if ((previous.sa_flags & SA_SIGINFO) != 0) {
            previous.sa_sigaction(signal, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
        } else {
            // Delivered again with the default action once this returns.
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
    }
}

// Called on the first input, when the fuzzer's handlers are in place.
void forwardFatalSignals()
{
    for (std::size_t k = 0; k < sizeof fatalSignals / sizeof fatalSignals[0]; ++k) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = forwardSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        EXPECT(sigaction(fatalSignals[k], &action, &previousHandlers[k]) == 0);
    }
}

}  // namespace

// The sanitizers call this once a report is out, before the process dies.
extern "C" void __sanitizer_report_error_summary(const char* summary)
{
    fuzz::releaseStreams(true);
    const std::size_t length = std::strlen(summary);
    if (write(2, summary, length) == static_cast<ssize_t>(length)) {
        (void)!write(2, "\n", 1);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The Japanese texts follow the locale, read at the first run: the C
    // locale gives the Shift_JIS bytes.
    if (setenv("LC_ALL", "C", 1) != 0) {
        std::perror("d88cut_fuzz: setenv");
        std::abort();
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/d88cut-fuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        std::perror("d88cut_fuzz: mkdtemp");
        std::abort();
    }
    scratchRoot = pattern;
    imagePath = scratchRoot + "/image.d88";
    outputDir = scratchRoot + "/out";
    if (mkdir(outputDir.c_str(), 0700) != 0) {
        std::perror("d88cut_fuzz: mkdir");
        std::abort();
    }
    originalDirectory = open(".", O_RDONLY | O_DIRECTORY);
    if (originalDirectory < 0) {
        std::perror("d88cut_fuzz: open .");
        std::abort();
    }
    std::atexit(removeScratch);
    if (!fuzz::openCaptureFiles(scratchRoot)) {
        std::perror("d88cut_fuzz: capture file");
        std::abort();
    }
    if (fileno(stdout) != 1 || fileno(stderr) != 2) {
        std::fprintf(stderr, "d88cut_fuzz: standard output and standard error are not descriptors 1 and 2\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool forwarding = (forwardFatalSignals(), true);
    (void)forwarding;

    std::FILE* file = std::fopen(imagePath.c_str(), "wb");
    EXPECT(file != nullptr);
    EXPECT(size == 0 || std::fwrite(data, 1, size, file) == size);
    EXPECT(std::fclose(file) == 0);

    checkForcedDiskArgument(data, size);
    fuzz::probeReader(data, size, imagePath);

    // The process-wide reader is still open on the previous input, with a
    // disk of it selected: nothing of that disk may be read through the new
    // image before a selection.
    EXPECT(diskImage.open(imagePath.c_str()));
    {
        unsigned char bytes[1024];
        EXPECT(diskImage.readSector(0, 0, 0, 1, 1, bytes, 19) == 0);
        EXPECT(diskImage.getReadReport().stop == ReadReport::noDisk);
        EXPECT(diskImage.readSectors(65, 32, 1, 1, 3, bytes, 1024) == 0);
        EXPECT(diskImage.getReadReport().stop == ReadReport::noDisk);
        EXPECT(diskImage.listSectorIds(0, bytes, 1024) == 0);
    }
    // Every input unforced and forced, each way: tested, listed, quietly
    // cut and cut (and, forced, cut again keeping the files of that cut). A
    // test and a listing make no directory and write no file, a cut makes
    // it only once it takes a disk; a test and a quiet cut print on
    // standard error what the cut printed there.
    const ImageRuns runs = modelImage(data, size, imagePath);
    // An input that is no D88 image but an archive libarchive reads is run
    // as an archive, which the model does not follow (the tests of
    // archives do).
    if (!runs.plausible) {
        static ArchiveReader archive;
        std::FILE* opened = std::fopen(imagePath.c_str(), "rb");
        EXPECT(opened != nullptr);
        const bool isArchive = archive.open(opened);
        if (isArchive) {
            archive.close();
            return 0;
        }
        std::fclose(opened);
    }
    const Spelling spelling = spellingOf(data, size);
    const std::string number = numberText(data, size);
    for (const bool forced : {false, true}) {
        const Captured test = checkRun(runs, Mode::test, forced, spelling, number);
        checkRun(runs, Mode::list, forced, spelling, number);
        if (spelling.directory && spelling.made) {
            EXPECT(access((outputDir + "/made").c_str(), F_OK) != 0 && errno == ENOENT);
        }
        const Captured quiet = checkRun(runs, Mode::quiet, forced, spelling, number);
        const Captured cut = checkRun(runs, Mode::cut, forced, spelling, number, !forced);
        if (test.err != cut.err || quiet.err != cut.err) {
            violated("standard error of a test or a quiet cut is the cut's", __FILE__, __LINE__);
        }
        if (forced) {
            checkRun(runs, Mode::keep, forced, spelling, number);
        }
        if (spelling.directory && spelling.made) {
            // Made by the cuts once they took a disk, with nothing left in
            // it; a file that gave no disk, or disks that gave no file,
            // leave no directory.
            bool wrote = false;
            for (const DiskRuns& disk : runs.disks) {
                if (forced || disk.signature) {
                    for (const bool delivered : disk.delivered) {
                        wrote = wrote || delivered;
                    }
                }
            }
            if (wrote) {
                EXPECT(rmdir((outputDir + "/made/here").c_str()) == 0);
                EXPECT(rmdir((outputDir + "/made").c_str()) == 0);
            } else {
                EXPECT(access((outputDir + "/made").c_str(), F_OK) != 0 && errno == ENOENT);
            }
        }
        checkOutput(outputDir, {}, true);
    }
    return 0;
}
