// The options, run through the built tool: one table of command lines, each
// row with the exact standard output and standard error, the exit status,
// and the files afterwards: where they went, which hold the new cut, and
// that every other file is as it was. Every run starts in a directory that
// holds an earlier file of each name.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "d88_writer.h"
#include "options.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using support::RunResult;
using support::allNames;
using support::changed;
using support::cutSector;
using support::cuttingLine;
using support::diagnostic;
using support::earlier;
using support::notCut;
using support::recognitionText;

namespace {

// One row of the table, filled by position, so out comes before err. The image and both expected
// texts are functions, because the image's path exists only once the row's scratch directory has
// been made. The test calls out and err with the path that replaced the last IMAGE or MISSING in
// args, or with an empty string when args holds neither.
struct OptionCase {
    const char* what;
    std::function<Bytes()> image;
    // "IMAGE" stands for the image's path, "MISSING" for a path that does
    // not exist.
    std::vector<std::string> args;
    // Name and value pairs handed to runTool for this run. Most rows leave the list empty; the
    // UTF-8 rows set LC_ALL here.
    std::vector<std::pair<std::string, std::string>> environment;
    // The rows expect 0 when the request was carried out, 1 for a wrong command line, a directory
    // that cannot be made or an image that cannot be opened, 2 when some file is not whole, and 3
    // when no disk was taken.
    int status;
    std::function<std::string(const std::string& image)> out;
    std::function<std::string(const std::string& image)> err;
    // Where the cut files go, relative to the directory the tool runs in.
    std::string into;
    // Files that hold the complete disk's cut afterwards, in `into`.
    std::set<std::string> written;
};

// Builds the standard output of a full cut: the recognition text, then one cutting line per known
// cut in the order of knownCuts(). The comparison is exact, so the tool must cut in that same
// order. The UTF-8 row passes its own recognition text.
std::string announced(const std::string& recognition = recognitionText)
{
    std::string out = recognition;
    for (const auto& cut : fixture::knownCuts()) {
        out += cuttingLine(cut.name);
    }
    return out;
}

// Has the signature of out and err, so a row can name it directly to demand that the stream stays
// empty.
std::string nothing(const std::string&)
{
    return "";
}

std::string tryHelp()
{
    return "Try '" + support::toolPath() + " --help'.\n";
}

// A line of the table --list prints.
std::string listLine(int disk, const fixture::KnownCut& cut, const std::string& state, const std::string& detail)
{
    // The widths match the columns of listHeader: 4 for DISK, 6 for NAME, 5 for SIZE and TRACK, 6
    // for SECTOR and 8 for STATE. Changing one means changing the other.
    char line[512];
    std::snprintf(line, sizeof line, "%4d %-6s %5d %5d %6d %-8s %s", disk, cut.name.c_str(), cut.size, cut.track,
                  cut.sector, state.c_str(), detail.c_str());
    std::string text = line;
    // With an empty detail the line would end in padding: "cut" filled to 8 columns plus the
    // separating blank leaves six blanks. They are cut off here because the tool's lines are
    // expected without them. The line holds digits, so a character that is not blank is found, and
    // a line without trailing blanks is left whole.
    text.erase(text.find_last_not_of(' ') + 1);
    return text + "\n";
}

// The line for a wrong command line and the hint after it.
std::function<std::string(const std::string&)> wrong(const std::string& text)
{
    // The text is captured by value, since the returned function runs long after the temporary
    // string passed in is gone. The path argument is ignored because these messages do not depend
    // on it.
    return [text](const std::string&) { return support::toolPath() + ": " + text + "\n" + tryHelp(); };
}

std::string notANumber(const std::string& argument)
{
    return "'" + argument + "' after IMAGE is not a number; options come before IMAGE, and one image is taken at a time";
}

// The option is quoted without its list, however the two were joined: "-d0" is reported as option
// '-d' with the list '0', and "--disk=65" as '--disk' with '65'.
std::string notDisks(const std::string& option, const std::string& list)
{
    return "option '" + option + "' takes a list of disks from 1 to 64, such as 2, 1,3 or 2-4, not '" + list + "'";
}

const std::string listHeader = "DISK NAME    SIZE TRACK SECTOR STATE    DETAIL\n";

// A disk with a damaged sector in MA005 and none of track 12.
Disk damagedAndMissing()
{
    return changed([](Disk& d) {
        // This status is what the tool must report as a CRC error in the data field. The sector is
        // still present, so MA005 counts as damaged and not as missing.
        fixture::findSector(d, 49, 2)->status = 0xB0;
        // Emptying the track takes away the sectors of the files that lie on it, so these are
        // expected as not cut, with the track reported absent.
        d.tracks[12].clear();
    });
}

// The table for damagedAndMissing(), as disk `disk` of its image.
std::string damagedAndMissingList(int disk)
{
    // The disk number is a parameter because the same damaged disk appears as disk 1 in one row
    // and as disk 2 behind a complete one in another. Cuts on track 12 and MA005 get their own
    // state; the rest must be listed as plain "cut".
    std::string out;
    for (const auto& cut : fixture::knownCuts()) {
        if (cut.track == 12) {
            out += listLine(disk, cut, "not-cut", cutSector(12, cut.sector) + ": its track is absent from the disk");
        } else if (cut.name == "MA005") {
            out += listLine(disk, cut, "damaged", cutSector(49, 2) + " was read with a CRC error in the data field");
        } else {
            out += listLine(disk, cut, "cut", "");
        }
    }
    return out;
}

std::vector<OptionCase> cases()
{
    const auto complete = [] { return fixture::build(fixture::completeDisk()); };
    const auto announcedAll = [](const std::string&) { return announced(); };
    // A row with this set and an empty `into` demands that the earlier files all keep their
    // contents and that nothing new appears beside them.
    const std::set<std::string> none;
    const std::set<std::string> all = allNames();
    return {
        // Where the files go.
        {"-C into a directory that does not exist yet", complete, {"-C", "new/deeper", "IMAGE"}, {}, 0, announcedAll,
         nothing, "new/deeper", all},
        {"--directory= with a final slash", complete, {"--directory=new/", "IMAGE"}, {}, 0, announcedAll, nothing,
         "new", all},
        {"-C onto a file", complete, {"-C", "MA000/x", "IMAGE"}, {}, 1, nothing,
         [](const std::string&) {
             // MA000 is one of the earlier files in the run's directory, so no directory x can be
             // made beneath it. The failure must come before any output, hence the empty standard
             // output.
             return support::toolPath() + ": MA000/x: cannot make the directory: Not a directory\n";
         },
         "", none},

        {"-C for a file that gives nothing makes no directory", [] { return Bytes(100, 'x'); },
         {"-C", "new", "IMAGE"}, {}, 3, nothing, [](const std::string& p) { return support::notD88Text(p); }, "",
         none},

        // What is done.
        {"-q: no recognition text, no cutting lines", complete, {"-q", "IMAGE"}, {}, 0, nothing, nothing, "", all},
        // Forcing a disk of another signature is said once the disk is taken.
        {"-f cuts a disk of another kind", [] { return fixture::build(fixture::completeDisk(false)); },
         {"--force", "IMAGE"}, {}, 0, announcedAll,
         [](const std::string& p) {
             // The warning goes to standard error and leaves the status at 0. Without the option,
             // the same kind of disk is refused with status 3, as the row with the empty argument
             // shows.
             return diagnostic(p, 0,
                               "warning: the disk is not the known disk (its identification sector holds another "
                               "signature); cut anyway, as asked");
         },
         "", all},
        // A file kept gets no cutting line.
        {"-k keeps every earlier file", complete, {"-k", "IMAGE"}, {}, 0,
         [](const std::string&) { return recognitionText; },
         [](const std::string&) {
             // One line per file kept, in the order of knownCuts(). Keeping files is not a
             // failure: the status stays 0, and standard output holds the recognition text alone.
             std::string err;
             for (const auto& cut : fixture::knownCuts()) {
                 err += support::toolPath() + ": " + cut.name +
                        ": not replaced: a file of that name exists (--keep-old-files)\n";
             }
             return err;
         },
         "", none},
        {"-k into a new directory writes every file", complete, {"-k", "-C", "new", "IMAGE"}, {}, 0, announcedAll,
         nothing, "new", all},
        {"-l writes nothing and lists every file in its state",
         [] { return fixture::build(damagedAndMissing()); }, {"-l", "IMAGE"}, {}, 2,
         [](const std::string&) { return listHeader + damagedAndMissingList(1); }, nothing, "", none},
        {"-l of two disks names each disk", [] {
             // The second image's bytes follow the first's in one file. Disk 1 is complete, so the
             // status 2 of this row comes from disk 2.
             Bytes bytes = fixture::build(fixture::completeDisk());
             fixture::append(bytes, fixture::build(damagedAndMissing()));
             return bytes;
         },
         {"-l", "-C", "not-made", "IMAGE"}, {}, 2,
         [](const std::string&) {
             // The header comes once for the whole image, not once per disk. The directory given
             // with -C must not be made, which the listing of the run's directory checks.
             std::string out = listHeader;
             for (const auto& cut : fixture::knownCuts()) {
                 out += listLine(1, cut, "cut", "");
             }
             return out + damagedAndMissingList(2);
         },
         nothing, "", none},
        {"-l of a file that is no D88 image", [] { return Bytes(100, 'x'); }, {"--list", "IMAGE"}, {}, 3, nothing,
         [](const std::string& p) { return support::notD88Text(p); }, "", none},
        // A test ends with one line on standard output.
        {"-t says what a cut says and writes nothing", [] { return fixture::build(damagedAndMissing()); },
         {"--test", "IMAGE"}, {}, 2, [](const std::string& p) { return p + ": 5 of the fifty files are not whole\n"; },
         [](const std::string& p) {
             std::string err = diagnostic(p, 0,
                                          "warning: MA005: " + cutSector(49, 2) +
                                              " was read with a CRC error in the data field; written as the image "
                                              "holds it");
             // Sectors 2 to 5 of track 12 belong to MB000 to MB003: r = 2 gives MB000 and r = 5
             // gives MB003. These four and the damaged MA005 make the 5 files in the line on
             // standard output.
             for (int r = 2; r <= 5; ++r) {
                 err += diagnostic(p, 0, notCut("MB00" + std::to_string(r - 2),
                                                cutSector(12, r) + ": its track is absent from the disk"));
             }
             return err;
         },
         "", none},
        {"-t of a complete disk", complete, {"-t", "IMAGE"}, {}, 0,
         [](const std::string& p) { return p + ": all fifty files are whole\n"; }, nothing, "", none},
        {"-t -q says nothing of a complete disk", complete, {"-tq", "IMAGE"}, {}, 0, nothing, nothing, "", none},
        {"-t of a file that is no D88 image", [] { return Bytes(100, 'x'); }, {"--test", "IMAGE"}, {}, 3,
         [](const std::string& p) { return p + ": no disk was taken\n"; },
         [](const std::string& p) { return support::notD88Text(p); }, "", none},

        // Options before the image only; after it a number or nothing.
        {"-- ends the options", complete, {"--", "IMAGE"}, {}, 0, announcedAll, nothing, "", all},
        {"an empty argument after the image has no effect", [] { return fixture::build(fixture::completeDisk(false)); },
         {"IMAGE", ""}, {}, 3, nothing,
         [](const std::string& p) { return support::notKnownText(p, 1); }, "", none},
        {"an option after the image", complete, {"IMAGE", "-l"}, {}, 1, nothing, wrong(notANumber("-l")), "", none},
        {"--help after the image", complete, {"IMAGE", "--help"}, {}, 1, nothing, wrong(notANumber("--help")), "",
         none},
        {"-C and its directory after the image", complete, {"IMAGE", "-C", "out"}, {}, 1, nothing,
         wrong(notANumber("-C")), "", none},
        {"a second image, which is not read", complete, {"IMAGE", "MISSING"}, {}, 1, nothing,
         [](const std::string& p) { return wrong(notANumber(p))(p); }, "", none},
        {"a sign and no digits after the image", complete, {"MISSING", "+"}, {}, 1, nothing,
         wrong(notANumber("+")), "", none},

        // A wrong command line: one line, the hint, status 1, nothing cut.
        {"an unknown short option", complete, {"-x", "IMAGE"}, {}, 1, nothing,
         [](const std::string&) { return support::toolPath() + ": unknown option '-x'\n" + tryHelp(); }, "", none},
        {"an unknown long option", complete, {"--lisst", "IMAGE"}, {}, 1, nothing,
         [](const std::string&) { return support::toolPath() + ": unknown option '--lisst'\n" + tryHelp(); }, "",
         none},
        {"-C without its directory", complete, {"-C"}, {}, 1, nothing,
         [](const std::string&) { return support::toolPath() + ": option '-C' needs a directory\n" + tryHelp(); },
         "", none},
        {"an empty directory", complete, {"--directory=", "IMAGE"}, {}, 1, nothing,
         [](const std::string&) {
             return support::toolPath() + ": option '--directory=' needs a directory\n" + tryHelp();
         },
         "", none},
        {"--list with --test", complete, {"-lt", "IMAGE"}, {}, 1, nothing,
         wrong("--list cannot be given together with --test"), "", none},
        {"--json with --list", complete, {"--json", "-l", "IMAGE"}, {}, 1, nothing,
         wrong("--json cannot be given together with --list"), "", none},
        {"--json with --test", complete, {"-t", "--json", "IMAGE"}, {}, 1, nothing,
         wrong("--json cannot be given together with --test"), "", none},

        // --disk: a list of disks from 1 to 64.
        {"-d 1 of a one-disk image", complete, {"-d", "1", "IMAGE"}, {}, 0, announcedAll, nothing, "", all},
        {"-d without its list", complete, {"-d"}, {}, 1, nothing,
         wrong("option '-d' needs a list of disks, such as 2, 1,3 or 2-4"), "", none},
        {"an empty list", complete, {"--disk=", "IMAGE"}, {}, 1, nothing,
         wrong("option '--disk=' needs a list of disks, such as 2, 1,3 or 2-4"), "", none},
        {"-d 0", complete, {"-d0", "IMAGE"}, {}, 1, nothing, wrong(notDisks("-d", "0")), "", none},
        {"--disk=65", complete, {"--disk=65", "IMAGE"}, {}, 1, nothing, wrong(notDisks("--disk", "65")), "",
         none},
        {"--disk with a range from high to low", complete, {"--disk", "4-2", "IMAGE"}, {}, 1, nothing,
         wrong(notDisks("--disk", "4-2")), "", none},
        // unzip's -d names a directory: the line points to -C.
        {"-d with a directory", complete, {"-d", "out", "IMAGE"}, {}, 1, nothing,
         wrong(notDisks("-d", "out") + " (to choose where the files go: -C DIR)"), "", none},

        // The Japanese texts in a UTF-8 locale: UTF-8 on both streams.
        {"a UTF-8 locale", complete, {"IMAGE"}, {{"LC_ALL", "C.UTF-8"}}, 0,
         [](const std::string&) {
             return announced("DISK 1 \xe3\x82\x92\xe8\xaa\x8d\xe8\xad\x98\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f.\n");
         },
         nothing, "", all},
        {"a UTF-8 locale, an image that cannot be opened", complete, {"MISSING"}, {{"LC_ALL", "C.UTF-8"}}, 1, nothing,
         [](const std::string& p) {
             // The Japanese line comes first, then the diagnostic with the system's own error
             // text, which stays in English under this locale.
             return std::string("\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\x92\xe3\x82\xaa\xe3\x83\xbc"
                                "\xe3\x83\x97\xe3\x83\xb3\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93.\n") +
                    diagnostic(p, 0, "No such file or directory");
         },
         "", none},
    };
}

}  // namespace

// Runs each row in fresh directories: lay down the earlier files, write the image, replace the
// placeholders, run the tool, then compare streams, status and files. The image has a directory of
// its own so that it does not show up in the listing of the directory the tool runs in.
TEST(OptionsTest, EachCommandLineHasItsExactOutcome)
{
    // The reference for the contents of every file written. It serves the forced row too: that
    // disk has another signature, yet its cuts must hold the same bytes.
    const Disk complete = fixture::completeDisk();
    for (const OptionCase& c : cases()) {
        SCOPED_TRACE(c.what);
        support::ScratchDir images;
        support::ScratchDir work;
        for (const std::string& name : allNames()) {
            // The earlier contents must be in place before the run, or the later comparison could
            // not tell a file left alone from one rewritten.
            ASSERT_TRUE(fixture::writeFile(work.file(name), earlier(name)));
        }
        const std::string imagePath = images.file("image.d88");
        ASSERT_TRUE(fixture::writeFile(imagePath, c.image()));
        std::vector<std::string> args;
        std::string given;
        for (const std::string& arg : c.args) {
            // Only a whole argument is replaced. For {"IMAGE", "MISSING"} the last replacement
            // wins, so `given` is the missing path, which is the one the expected message quotes.
            // No file is ever written at that path.
            args.push_back(arg == "IMAGE" ? imagePath : arg == "MISSING" ? images.file("missing.d88") : arg);
            if (arg == "IMAGE" || arg == "MISSING") {
                given = args.back();
            }
        }
        support::RunOptions options;
        // Relative directories such as "new/deeper" are resolved from here, which is why the
        // checks below look for them under work.
        options.cwd = work.path();
        options.environment = c.environment;
        const RunResult result = support::runTool(args, options);

        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out(given));
        EXPECT_EQ(result.err, c.err(given));
        // The earlier files stay where the cut does not go; where it goes,
        // exactly the files written.
        std::set<std::string> here = allNames();
        if (!c.into.empty()) {
            // Only the first component shows up in the top listing: "new/deeper" adds "new".
            // Without a slash, find gives npos and substr keeps the whole name.
            here.insert(c.into.substr(0, c.into.find('/')));
            EXPECT_EQ(support::listDir(work.file(c.into)), c.written);
        }
        // An exact listing also catches a directory made although the row expects none.
        EXPECT_EQ(support::listDir(work.path()), here);
        for (const auto& cut : fixture::knownCuts()) {
            const bool inPlace = c.into.empty();
            // New contents are expected here only if the row cuts in place and names the file as
            // written. With another target directory the earlier file must survive, and the new
            // one is checked there below.
            EXPECT_EQ(support::readFile(work.file(cut.name)),
                      inPlace && c.written.count(cut.name) ? fixture::expectedRun(complete, cut.track, cut.sector,
                                                                                  cut.size)
                                                           : earlier(cut.name))
                << cut.name;
            if (!inPlace && c.written.count(cut.name)) {
                EXPECT_EQ(support::readFile(work.file(c.into + "/" + cut.name)),
                          fixture::expectedRun(complete, cut.track, cut.sector, cut.size))
                    << cut.name;
            }
        }
    }
}

// The lists --disk takes, and what each names; a list that is wrong leaves
// the selection as it was.
TEST(OptionsTest, DiskListsNameTheirDisks)
{
    struct Case {
        const char* list;
        bool valid;
        // Disk n is bit n - 1: "1,3" gives 0x1 + 0x4 = 0x5, and "2-4" gives 0x2 + 0x4 + 0x8 = 0xE.
        // Repeats change nothing, so "5,1-2,5" gives 0x10 + 0x3 = 0x13. Disk 64 takes the top bit,
        // and "1-64" fills the mask.
        std::uint64_t mask;
        int highest;
    };
    const Case cases[] = {
        {"2", true, 0x2, 2}, {"1,3", true, 0x5, 3}, {"2-4", true, 0xE, 4}, {"3-3", true, 0x4, 3},
        {"007", true, 0x40, 7}, {"64", true, std::uint64_t{1} << 63, 64}, {"1-64", true, ~std::uint64_t{0}, 64},
        {"5,1-2,5", true, 0x13, 5},
        {"0", false, 0, 0}, {"65", false, 0, 0}, {"1-65", false, 0, 0}, {"99999999999999999999", false, 0, 0},
        {"4-2", false, 0, 0}, {"1,", false, 0, 0}, {",1", false, 0, 0}, {"1,,2", false, 0, 0},
        {"1-", false, 0, 0}, {"-1", false, 0, 0}, {"1-2-3", false, 0, 0}, {" 1", false, 0, 0},
        {"1 ", false, 0, 0}, {"+1", false, 0, 0}, {"a", false, 0, 0}, {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Starts from zero for each list, so a wrong one such as "1," or "1-2-3", which begins
        // with a valid number, must leave no bit behind.
        DiskSelection disks{};
        EXPECT_EQ(parseDiskList(c.list, disks), c.valid);
        EXPECT_EQ(disks.given, c.valid);
        EXPECT_EQ(disks.mask, c.mask);
        EXPECT_EQ(disks.highest, c.highest);
    }

    // Lists add up; the disks they name are taken by 0-based index.
    DiskSelection disks{};
    // With no list given yet, the first disk is taken; once a list is given, only the disks named
    // are.
    EXPECT_TRUE(disks.includes(0));
    ASSERT_TRUE(parseDiskList("3", disks));
    ASSERT_TRUE(parseDiskList("1", disks));
    // The 2 is valid by itself, but the x spoils the whole list, so disk 2 must not be added to
    // the mask.
    EXPECT_FALSE(parseDiskList("2,x", disks));
    EXPECT_EQ(disks.mask, 0x5u);
    // The highest disk is the maximum over both lists, not the last one read: 3 was given before
    // 1.
    EXPECT_EQ(disks.highest, 3);
    EXPECT_TRUE(disks.includes(0));
    EXPECT_FALSE(disks.includes(1));
    EXPECT_TRUE(disks.includes(2));
    // Indexes outside 0 to 63 have no bit in the mask. They must give false and not reach a shift,
    // which C++ leaves undefined for such counts.
    EXPECT_FALSE(disks.includes(64));
    EXPECT_FALSE(disks.includes(-1));
}

// What may follow the image: a number, read as parseForcedDisk reads one.
TEST(OptionsTest, WhatBeginsWithANumber)
{
    // Leading white space and a single sign may come before the first digit, and what follows that
    // digit does not matter. A number too large for an int still counts as a number.
    for (const char* text : {"1", "01", "+1", "-1", " 1", "\t\n\v\f\r 2", "1abc", "0x", "99999999999"}) {
        EXPECT_TRUE(beginsWithNumber(text)) << '"' << text << '"';
    }
    // A sign must be followed directly by a digit, so "- 1" and "+-1" fail. The last text starts
    // with a byte above 0x7F, which is negative where char is signed.
    for (const char* text : {"", " ", "+", "-", "- 1", "+-1", "x1", "-l", "--help", "disk2.d88", "\x81\x40"}) {
        EXPECT_FALSE(beginsWithNumber(text)) << '"' << text << '"';
    }
}
