// Choosing disks with --disk, and the outcome as one JSON document: a table
// of command lines over an image of three disks, and the document held
// against the table of --list and against a JSON parser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using support::RunResult;
using support::changed;
using support::cutSector;
using support::cuttingLine;
using support::diagnostic;

namespace {

// Disk 1 complete, disk 2 with a CRC error in MA005, disk 3 of another kind.
const Disk first = fixture::completeDisk();
// Only the status byte changes, so the tool still has bytes to write for MA005: the cases below
// expect a warning and status 2, yet all fifty files.
const Disk second = changed([](Disk& d) { fixture::findSector(d, 49, 2)->status = 0xB0; });
const Disk third = fixture::completeDisk(false);

// The order of appending is what numbers the disks: `-d 2` means `second` only because it follows
// `first` here.
Bytes threeDisks()
{
    Bytes bytes = fixture::build(first);
    fixture::append(bytes, fixture::build(second));
    fixture::append(bytes, fixture::build(third));
    return bytes;
}

// Standard output of a run that cuts one whole disk: the recognition text once, then a line per
// file. It carries no disk number from --disk, so the cases for disks 1, 2 and 3 share it.
std::string announced()
{
    std::string out = support::recognitionText;
    for (const auto& cut : fixture::knownCuts()) {
        out += cuttingLine(cut.name);
    }
    return out;
}

// One command line and all it must leave behind. A null `files` means more than "not compared":
// the working directory must then be empty.
struct Chosen {
    const char* what;
    std::vector<std::string> args;  // before the image
    int status;
    std::string out;                // "IMAGE" stands for the image's path
    std::vector<std::pair<int, std::string>> err;  // disk (0: none) and text
    const Disk* files;              // whose fifty files are left, or none
};

// The search resumes behind the inserted path, not at it, so a path that itself contains "IMAGE"
// is not replaced over and over.
std::string replaced(std::string text, const std::string& image)
{
    for (std::size_t at = text.find("IMAGE"); at != std::string::npos; at = text.find("IMAGE", at + image.size())) {
        text.replace(at, 5, image);
    }
    return text;
}

}  // namespace

TEST(ChoosingDisks, OnlyTheDisksNamedAreTaken)
{
    // This text names the disk itself, so its cases pass it with disk 0; the forced warning does
    // not, and leaves the number 3 to diagnostic().
    const std::string notKnown =
        "disk 3 is not the known disk (its identification sector holds another signature); nothing was cut (-f cuts "
        "it anyway)";
    const std::string damage =
        "warning: MA005: " + cutSector(49, 2) + " was read with a CRC error in the data field; written as the image holds it";
    // The option is spelled in several ways on purpose: "-d 1", "-d3", "--disk=2", a list and a
    // range. "3,3" must complain once, not twice. "1,3" succeeds without a word about disk 3,
    // since a known disk was named too. "2-4" fails as a whole: disk 2 exists, but nothing of it
    // is cut.
    const Chosen cases[] = {
        {"the first disk", {"-d", "1"}, 0, announced(), {}, &first},
        {"the damaged disk", {"--disk=2"}, 2, announced(), {{2, damage}}, &second},
        {"a disk of another kind", {"-d3"}, 3, "", {{0, notKnown}},
         nullptr},
        {"a disk named twice", {"-d", "3,3"}, 3, "",
         {{0, notKnown}}, nullptr},
        {"forced, a disk of another kind", {"-f", "-d", "3"}, 0, announced(),
         {{3, "warning: the disk is not the known disk (its identification sector holds another signature); cut "
              "anyway, as asked"}},
         &third},
        {"one known disk and one of another kind", {"-d", "1,3"}, 0, announced(), {}, &first},
        {"a disk past the last", {"-d", "2-4"}, 1, "", {{0, "--disk names disk 4; the image holds 3 disks"}}, nullptr},
        {"a test of the damaged disk", {"-t", "-d", "2"}, 2, "IMAGE: 1 of the fifty files is not whole\n",
         {{2, "warning: MA005: " + cutSector(49, 2) +
                  " was read with a CRC error in the data field; written as the image holds it"}},
         nullptr},
    };
    for (const Chosen& c : cases) {
        SCOPED_TRACE(c.what);
        // Both directories are new for each case, so files of an earlier case cannot satisfy a
        // later one. The image lies outside `work`, which therefore lists only what the tool
        // wrote.
        support::ScratchDir images;
        support::ScratchDir work;
        const std::string path = images.file("three.d88");
        ASSERT_TRUE(fixture::writeFile(path, threeDisks()));
        std::vector<std::string> args = c.args;
        args.push_back(path);
        support::RunOptions options;
        options.cwd = work.path();
        const RunResult result = support::runTool(args, options);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, replaced(c.out, path));
        std::string err;
        for (const auto& [disk, text] : c.err) {
            err += diagnostic(path, disk, text);
        }
        // All of standard error is compared, so an extra line fails as much as a missing one.
        EXPECT_EQ(result.err, err);
        if (c.files == nullptr) {
            EXPECT_TRUE(support::listDir(work.path()).empty());
            continue;
        }
        EXPECT_EQ(support::listDir(work.path()), support::allNames());
        for (const auto& cut : fixture::knownCuts()) {
            EXPECT_EQ(support::readFile(work.file(cut.name)),
                      fixture::expectedRun(*c.files, cut.track, cut.sector, cut.size))
                << cut.name;
        }
    }
}

namespace {

// What python3's json module reads in `document`: each file of each disk
// taken as a --list line would show it, "DISK NAME SIZE TRACK SECTOR STATE
// DETAIL" with single blanks; then the image's fields.
std::string parsed(const std::string& document, const support::ScratchDir& dir)
{
    const std::string path = dir.file("outcome.json");
    EXPECT_TRUE(fixture::writeFile(path, Bytes(document.begin(), document.end())));
    // json.load raises on malformed JSON, on a raw control character in a string and on bytes that
    // are not UTF-8, which ends python3 with a failure. rstrip() drops the blank left by an empty
    // detail, as squeezed() does. repr() shows a control character as an escape.
    const std::string script =
        "import json,sys\n"
        "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
        "for t in d['taken']:\n"
        "  for f in t['files']:\n"
        "    print(' '.join(str(x) for x in [t['disk'],f['name'],f['size'],f['track'],f['sector'],f['state'],"
        "f['detail']]).rstrip())\n"
        "print(d['status'],d['outcome'],d['d88'],d['disks'],[t['recognised'] for t in d['taken']],"
        "(d['kind'] or {}).get('name'),repr(d['image']))\n";
    const std::string scriptPath = dir.file("read.py");
    EXPECT_TRUE(fixture::writeFile(scriptPath, Bytes(script.begin(), script.end())));
    std::string out;
    // PYTHONIOENCODING keeps the printed bytes UTF-8 whatever locale the tests run in.
    FILE* pipe = popen(("PYTHONIOENCODING=utf-8 python3 " + scriptPath + " " + path).c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    char buffer[4096];
    std::size_t got = 0;
    // ASSERT_NE cannot be used in a function that returns a value, so a null pipe gets this far
    // and is guarded against here and at pclose.
    while (pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, got);
    }
    EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << document;
    return out;
}

// The --list table with its columns joined by single blanks.
std::string squeezed(const std::string& table)
{
    std::string out;
    bool blank = false;
    // Starting behind the first newline skips the heading row. Without a newline, npos + 1 wraps
    // to 0 and the whole text is kept.
    for (std::size_t i = table.find('\n') + 1; i < table.size(); ++i) {
        const char ch = table[i];
        if (ch == ' ') {
            blank = true;
            continue;
        }
        // A run of blanks is written only once another character follows it, and not at the start
        // of a line. So "  1   MA005  \n" becomes "1 MA005\n".
        if (blank && ch != '\n' && !out.empty() && out.back() != '\n') {
            out += ' ';
        }
        blank = false;
        out += ch;
    }
    return out;
}

}  // namespace

TEST(JsonDocument, SaysWhatTheListSaysAndIsJson)
{
    support::ScratchDir images;
    support::ScratchDir work;
    support::ScratchDir scratch;
    // A damaged disk with a track missing, then a disk of another kind.
    const Disk gaps = changed([](Disk& d) {
        fixture::findSector(d, 49, 2)->status = 0xB0;
        d.tracks[12].clear();
    });
    Bytes bytes = fixture::build(gaps);
    fixture::append(bytes, fixture::build(third));
    // A name with a control character and a byte that is no UTF-8.
    const std::string path = images.file("odd\x01\xff.d88");
    ASSERT_TRUE(fixture::writeFile(path, bytes));
    support::RunOptions options;
    options.cwd = work.path();

    // Unforced, only the first disk is taken; with -f the second is too, but it stays
    // unrecognised. The status is 2 either way.
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced" : "not forced");
        std::vector<std::string> list = {"-l", path};
        std::vector<std::string> json = {"--json", path};
        if (forced) {
            list.insert(list.begin(), "-f");
            json.insert(json.begin(), "-f");
        }
        // The listing is the reference: exit status, standard error and rows of the JSON run are
        // all held against it.
        const RunResult listed = support::runTool(list, options);
        const RunResult document = support::runTool(json, options);
        EXPECT_EQ(document.status, listed.status);
        EXPECT_EQ(document.err, listed.err);
        EXPECT_TRUE(support::listDir(work.path()).empty());
        const std::string recognised = forced ? "[True, False]" : "[True]";
        // The control character comes back as the four characters \x01 that repr() prints, and the
        // byte 0xFF as U+FFFD, whose UTF-8 is EF BF BD.
        const std::string image = "'" + images.path() + "/odd\\x01\xef\xbf\xbd.d88'";
        // The last line is status, outcome, d88, disks, recognised, kind and image. `disks` is 2
        // in both passes, as it counts the disks in the image and not those taken.
        EXPECT_EQ(parsed(document.out, scratch), squeezed(listed.out) + "2 some-not-cut True 2 " + recognised + " None " +
                                                   image + "\n");
    }

    // A file of another kind: its kind and advice, and no disk.
    const std::string zip = images.file("disk.zip");
    // The four bytes that open a ZIP entry, then 96 zeros: there is no archive behind them to
    // unpack.
    Bytes zipBytes = {'P', 'K', 3, 4};
    zipBytes.resize(100, 0);
    ASSERT_TRUE(fixture::writeFile(zip, zipBytes));
    const RunResult result = support::runTool({"--json", zip}, options);
    EXPECT_EQ(result.status, 3);
    // Compared as text and not through parsed(), so this also fixes the order of the keys, the
    // indentation and the empty lists.
    EXPECT_EQ(result.out, "{\n  \"image\": \"" + zip +
                              "\",\n  \"status\": 3,\n  \"outcome\": \"not-d88\",\n  \"d88\": false,\n"
                              "  \"kind\": {\"name\": \"zip\", \"words\": \"a ZIP archive\", \"advice\": \"unpack it "
                              "first, or pipe it in: unzip -p FILE | d88cut -\", \"reason\": \"a ZIP archive; "
                              "unpack it first, or pipe it in: unzip -p FILE | d88cut -\"},\n"
                              "  \"disks\": 0,\n  \"idSectors\": [],\n  \"moreDisks\": false,\n  \"changed\": false,\n"
                              "  \"taken\": []\n}\n");
}
