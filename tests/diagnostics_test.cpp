// What the tool tells its user, run through the built tool: one table of
// images and faults, each row with the exact standard output, the exact
// lines on standard error, the exit status and the files afterwards. Every
// run starts in a directory that holds an earlier file of each name, so a
// file that is not cut must be left exactly as it was.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using fixture::Sector;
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

// An image, and environment variables for the run (faults to inject).
struct Prepared {
    // Written to image.d88 for every case. Rows whose arguments do not name IMAGE leave it empty,
    // and the tool is then not pointed at it.
    Bytes bytes;
    // Name and value pairs, handed to the single run of this case. The read-error rows put a byte
    // offset within the image here, as decimal text.
    std::vector<std::pair<std::string, std::string>> environment;
};

// One row of the table. The test calls prepare first, then turns args into real paths, runs the
// tool, and calls err last with the first resolved argument, so args must hold at least one entry.
// Rows are initialised in member order: a new field belongs at the end with a default, as
// stdoutPath has, or the existing rows shift.
struct DiagnosticCase {
    const char* what;
    // A function and not a finished image, so that a row's image is put together only when its
    // turn in the loop comes.
    std::function<Prepared()> prepare;
    // The arguments; "IMAGE" stands for the image's path, "MISSING" for a
    // path that does not exist and "DIR" for a directory.
    std::vector<std::string> args;
    // As the rows use it: 0 when all went well, 1 for a failure to open, read or write and for
    // wrong usage, 2 when a file was not cut or came from a damaged sector, 3 when no known disk
    // was found.
    int status;
    std::string out;
    // Standard error, given the first argument as the tool got it.
    std::function<std::string(const std::string& image)> err;
    // Files the run writes, each with the bytes of the complete disk; every
    // other name keeps its earlier file.
    std::set<std::string> written;
    // The rows about lost output set this to /dev/full, a Linux device on which writes fail for
    // want of space. They expect out to be empty, as nothing arrives.
    std::string stdoutPath = {};
};

// For rows whose fault lies in the disk itself: no environment variable is set, so no read error
// is injected.
Prepared image(const Disk& disk)
{
    return {fixture::build(disk), {}};
}

// A name in `missing` that is not a known one is passed over by erase() without complaint, and the
// row then expects one more written file than was meant.
std::set<std::string> allBut(const std::set<std::string>& missing)
{
    std::set<std::string> names = allNames();
    for (const std::string& name : missing) {
        names.erase(name);
    }
    return names;
}

// The recognition text and the cutting line of every cut not in `missing`.
std::string announced(const std::set<std::string>& missing = {})
{
    // Walks knownCuts() rather than the set, because standard output is compared exactly and the
    // lines must come in cutting order. The recognition text belongs to one disk, so an image with
    // two disks needs two calls joined together.
    std::string out = recognitionText;
    for (const auto& cut : fixture::knownCuts()) {
        if (missing.count(cut.name) == 0) {
            out += cuttingLine(cut.name);
        }
    }
    return out;
}

// For a file that is cut in spite of damage. The disk number is fixed at 0, so this fits only
// images with a single disk.
std::string warning(const std::string& image, const std::string& text)
{
    return diagnostic(image, 0, "warning: " + text + "; written as the image holds it");
}

// The second half is the system's text for EIO as glibc words it. The row about indexing the
// second disk expects that half alone, without "read error".
const std::string ioError = "read error: Input/output error";

// The lines for MB000-MB003 on a disk (0: the only one) that lacks track 12.
std::string withoutTrack12(const std::string& image, int disk)
{
    std::string err;
    // Sector r is where file MB00(r - 2) starts: sector 2 gives MB000 and sector 5 gives MB003.
    // MB003 would run on into track 13 but already fails at its first sector.
    for (int r = 2; r <= 5; ++r) {
        err += diagnostic(image, disk,
                          notCut("MB00" + std::to_string(r - 2), cutSector(12, r) + ": its track is absent from the disk"));
    }
    return err;
}

std::vector<DiagnosticCase> cases()
{
    // The same disk in two forms: `complete` yields offsets through recordOffset() and
    // laidOutEntry(), and `whole` holds the bytes those offsets point into. The lambdas below
    // capture copies, since these locals are gone by the time the test calls prepare.
    const Disk complete = fixture::completeDisk();
    const Bytes whole = fixture::build(complete);
    const std::string none = "";
    return {
        // Images that cannot be opened: the path and the system's reason.
        {"missing image", [] { return Prepared{}; }, {"MISSING"}, 1, "",
         [](const std::string& p) { return support::openFailureText + diagnostic(p, 0, "No such file or directory"); },
         {}},
        {"a directory", [] { return Prepared{}; }, {"DIR"}, 1, "",
         [](const std::string& p) { return support::openFailureText + diagnostic(p, 0, "Is a directory"); }, {}},

        // No known disk.
        {"a file that is no D88 image", [] { return Prepared{Bytes{'n', 'o', 't', 'e', 's', '\n'}, {}}; }, {"IMAGE"}, 3,
         "", [](const std::string& p) { return support::notD88Text(p, support::textFileWhy); }, {}},
        {"a disk of another kind", [] { return image(fixture::completeDisk(false)); }, {"IMAGE"}, 3, "",
         [](const std::string& p) { return support::notKnownText(p, 1); }, {}},
        {"two disks of another kind",
         [] {
             Bytes bytes = fixture::build(fixture::completeDisk(false));
             // Seed 1 changes the data sectors only; both identification sectors are equal and
             // carry no signature. The second header starts exactly where the first disk's size
             // field says that disk ends.
             fixture::append(bytes, fixture::build(fixture::completeDisk(false, 1)));
             return Prepared{bytes, {}};
         },
         {"IMAGE"}, 3, "", [](const std::string& p) { return support::notKnownText(p, 2); }, {}},

        // Files that are no D88 image are named for what they are.
        {"a ZIP archive", [] { return Prepared{Bytes{'P', 'K', 3, 4, 20, 0, 0, 0}, {}}; }, {"IMAGE"}, 3, "",
         [](const std::string& p) {
             // The row's eight bytes begin with the ZIP local header mark, so the file has to be
             // named from its start, far short of a 688-byte disk header. FILE is literal text in
             // the message, not the image's path.
             return diagnostic(p, 0, "not a D88 image: a ZIP archive; unpack it first, or pipe it in: unzip -p FILE | d88cut -; nothing was cut");
         },
         {}},
        {"a raw sector dump", [] { return Prepared{Bytes(655360, 0xE5), {}}; }, {"IMAGE"}, 3, "",
         [](const std::string& p) {
             return diagnostic(p, 0,
                               "not a D88 image: a raw sector dump of 655,360 bytes; it holds sectors of one size "
                               "only, and this disk has others; make a D88 image from the disk itself; nothing was "
                               "cut");
         },
         {}},
        {"a raw sector dump, forced: said before it is cut", [] { return Prepared{Bytes(655360, 0xE5), {}}; },
         {"IMAGE", "1"}, 2, recognitionText,
         [](const std::string& p) {
             // The same bytes as in the row above, but the argument 1 forces the cut: the
             // complaint becomes a warning, the recognition text is printed and the status is 2
             // instead of 3. Read as a track table, the filler makes each entry 0xE5E5E5E5, far
             // beyond 655,360 bytes, hence "outside the disk" and not "absent".
             return diagnostic(p, 0,
                               "warning: does not look like a D88 image: a raw sector dump of 655,360 bytes; it "
                               "holds sectors of one size only, and this disk has others; make a D88 image from the "
                               "disk itself; cutting it anyway, as asked") +
                    support::noneCutText(p, 0, cutSector(65, 1) + ": its track lies outside the disk");
         },
         {}},

        // Files not cut, each with its sector and reason.
        {"track 12 absent", [] { return image(changed([](Disk& d) { d.tracks[12].clear(); })); }, {"IMAGE"}, 2,
         announced({"MB000", "MB001", "MB002", "MB003"}),
         [](const std::string& p) { return withoutTrack12(p, 0); },
         allBut({"MB000", "MB001", "MB002", "MB003"})},
        {"a sector missing from its track",
         [] { return image(changed([](Disk& d) { d.tracks[48].erase(d.tracks[48].begin() + 2); })); }, {"IMAGE"},
         2, announced({"MA002"}),
         [](const std::string& p) { return diagnostic(p, 0, notCut("MA002", cutSector(48, 3) + ": not on its track")); },
         allBut({"MA002"})},
        {"a sector shorter than its size code",
         [] { return image(changed([](Disk& d) { fixture::findSector(d, 58, 2)->data.resize(1000); })); },
         {"IMAGE"}, 2, announced({"PSGDRV", "MB018"}),
         [](const std::string& p) {
             // One short sector spoils two files: PSGDRV reads sectors 1-3 of track 58, and MB018
             // runs from track 57, sector 5 to track 58, sector 3. No dataSize override is set, so
             // the written size is 1000 too and the records behind it can still be found. These
             // numbers have no thousands separator, unlike the size of a raw dump.
             const std::string reason = cutSector(58, 2) + ": holds 1000 bytes, fewer than the 1024 of its size code";
             return diagnostic(p, 0, notCut("PSGDRV", reason)) + diagnostic(p, 0, notCut("MB018", reason));
         },
         allBut({"PSGDRV", "MB018"})},
        {"the image ends inside a sector",
         [complete, whole] {
             // Keeps the 16-byte record header and 10 bytes of its data: 145,296 + 26 = 145,322 of
             // 147,376 bytes. Sector 5 of the track is lost as well, but no file reads it, so
             // MB023 alone fails.
             return Prepared{Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(
                                                                  fixture::recordOffset(complete, 71, 4) + 16 + 10)),
                          {}};
         },
         {"IMAGE"}, 2, announced({"MB023"}),
         [](const std::string& p) {
             return diagnostic(p, 0, notCut("MB023", cutSector(71, 4) + ": the image ends inside it"));
         },
         allBut({"MB023"})},
        {"the second of two disks lacks track 12",
         [whole] {
             // The intact disk comes first, so it has written all fifty files before the second
             // one falls short. MB000-MB003 keep the first disk's bytes, which is why allNames()
             // is expected below together with status 2.
             Bytes bytes = whole;
             fixture::append(bytes, fixture::build(changed([](Disk& d) { d.tracks[12].clear(); })));
             return Prepared{bytes, {}};
         },
         {"IMAGE"}, 2, announced() + announced({"MB000", "MB001", "MB002", "MB003"}),
         // The second disk's files take the names of the first's, and that is said.
         [](const std::string& p) {
             return withoutTrack12(p, 2) + diagnostic(p, 0, "disk 2's files replace disk 1's; --disk 1 cuts disk 1 alone");
         },
         allNames()},
        {"a recognised disk that holds none of the files",
         [] {
             Disk disk;
             // Only track 0 gets a table entry. Track 65 has entry 0 and counts as absent, where
             // the forced raw dump has an entry that points too far.
             disk.tracks[0].push_back(fixture::identificationSector(true));
             return image(disk);
         },
         {"IMAGE"}, 2, recognitionText,
         [](const std::string& p) {
             // One message stands for all fifty files. It names the first sector of OPMDRV, the
             // first cut in knownCuts().
             return support::noneCutText(p, 0, cutSector(65, 1) + ": its track is absent from the disk");
         },
         {}},

        // Sectors the drive reported damaged: cut all the same, with a warning.
        // A file read from a damaged sector is whole but not sound: status 2.
        {"a data CRC error", [] { return image(changed([](Disk& d) { fixture::findSector(d, 49, 2)->status = 0xB0; })); },
         {"IMAGE"}, 2, announced(),
         [](const std::string& p) {
             // Only the status byte differs from the complete disk, so the file must still come
             // out with its full, correct bytes. MA005 is this one sector, which keeps it to a
             // single warning.
             return warning(p, "MA005: " + cutSector(49, 2) + " was read with a CRC error in the data field");
         },
         allNames()},
        {"every status in words; deleted data is no damage",
         [] {
             return image(changed([](Disk& d) {
                 // Each sector changed here is a whole 1,024-byte file, so each status can show on
                 // a line of its own: track 48 sectors 1-3 are MA000-MA002, and track 49 sectors 1
                 // and 3 are MA004 and MA006.
                 fixture::findSector(d, 48, 1)->status = 0xA0;
                 fixture::findSector(d, 48, 2)->status = 0xE0;
                 fixture::findSector(d, 48, 3)->status = 0xF0;
                 // A status without wording of its own; the warning falls back to the number in
                 // hexadecimal.
                 fixture::findSector(d, 49, 1)->status = 0x5A;
                 // No warning for MA006 is expected below. The row still ends with status 2
                 // because of the other four.
                 fixture::findSector(d, 49, 3)->status = 0x10;
             }));
         },
         {"IMAGE"}, 2, announced(),
         [](const std::string& p) {
             return warning(p, "MA000: " + cutSector(48, 1) + " was read with a CRC error in the ID field") +
                    warning(p, "MA001: " + cutSector(48, 2) + " was read with no address mark") +
                    warning(p, "MA002: " + cutSector(48, 3) + " was read with no data mark") +
                    warning(p, "MA004: " + cutSector(49, 1) + " was read with drive status 0x5A");
         },
         allNames()},
        {"several damaged sectors in one file",
         [] {
             return image(changed([](Disk& d) {
                 // MA022 is 6,144 bytes from track 55, sector 2: sectors 2-5 there and sectors 1-2
                 // of track 56. Three of those six are damaged; the first is named with its own
                 // status and the other two are only counted, though one has a different status.
                 fixture::findSector(d, 55, 3)->status = 0xB0;
                 fixture::findSector(d, 55, 5)->status = 0xA0;
                 fixture::findSector(d, 56, 1)->status = 0xB0;
             }));
         },
         {"IMAGE"}, 2, announced(),
         [](const std::string& p) {
             return warning(p, "MA022: " + cutSector(55, 3) +
                                   " was read with a CRC error in the data field (and 2 more damaged sectors)");
         },
         allNames()},
        {"deleted data alone is no damage",
         [] { return image(changed([](Disk& d) { fixture::findSector(d, 49, 3)->status = 0x10; })); }, {"IMAGE"}, 0,
         announced(), [](const std::string&) { return std::string(); }, allNames()},
        {"a damaged identification sector",
         [] { return image(changed([](Disk& d) { d.tracks[0][0].status = 0xB0; })); }, {"IMAGE"}, 0, announced(),
         [](const std::string& p) {
             // Built by hand and not with warning(), as this sector is not written to any file and
             // the ending differs. The status stays 0 because no cut file was read from a damaged
             // sector.
             return diagnostic(p, 0,
                               "warning: identification sector (track 0, C 0, H 0, R 1, N 1) was read with a CRC "
                               "error in the data field; the disk is taken as the known disk");
         },
         allNames()},
        {"a damaged identification sector does not matter when forced",
         [] { return image(changed([](Disk& d) { d.tracks[0][0].status = 0xB0; })); }, {"IMAGE", "1"}, 0,
         announced(), [](const std::string&) { return std::string(); }, allNames()},

        // Read errors: never taken for a missing sector; status 1.
        {"a read error inside a file's sector",
         [complete, whole] {
             // An absolute offset into the image, 100 bytes into the sector's data: 145,296 + 116
             // = 145,412. The record header in front stays readable. The file and sector are those
             // of the truncated image above, but a read error gives status 1 where a short image
             // gives 2.
             const std::size_t at = fixture::recordOffset(complete, 71, 4) + 16 + 100;
             return Prepared{whole, {{"D88CUT_FAIL_READ", std::to_string(at)}}};
         },
         {"IMAGE"}, 1, announced({"MB023"}),
         [](const std::string& p) { return diagnostic(p, 0, notCut("MB023", cutSector(71, 4) + ": " + ioError)); },
         allBut({"MB023"})},
        {"a read error at a track's first header",
         [complete, whole] {
             // Offset 110,976, where track 65 starts. Without this header no sector of the track
             // can be found, and the error must be reported as such and not as "not on its track".
             // OPMDRV fills the whole track, so no other file suffers.
             return Prepared{whole, {{"D88CUT_FAIL_READ", std::to_string(fixture::laidOutEntry(complete, 65))}}};
         },
         {"IMAGE"}, 1, announced({"OPMDRV"}),
         [](const std::string& p) { return diagnostic(p, 0, notCut("OPMDRV", cutSector(65, 1) + ": " + ioError)); },
         allBut({"OPMDRV"})},
        {"a read error in the identification sector",
         [complete, whole] {
             // Offset 688 + 21 = 709, within the signature. The disk can then be neither
             // recognised nor turned down, so the status is 1 and not 3, and nothing is cut.
             const std::size_t at = fixture::recordOffset(complete, 0, 1) + 16 + 5;
             return Prepared{whole, {{"D88CUT_FAIL_READ", std::to_string(at)}}};
         },
         {"IMAGE"}, 1, "",
         [](const std::string& p) {
             return diagnostic(p, 0, "identification sector (track 0, C 0, H 0, R 1, N 1): " + ioError);
         },
         {}},
        {"a read error in the second disk's header while indexing",
         [whole] {
             Bytes bytes = whole;
             fixture::append(bytes, whole);
             // Ten bytes into the second disk's header. The first disk is intact, yet none of its
             // files are expected, so the whole image has to be indexed before the first cut.
             return Prepared{bytes, {{"D88CUT_FAIL_READ", std::to_string(whole.size() + 10)}}};
         },
         {"IMAGE"}, 1, "",
         [](const std::string& p) { return support::openFailureText + diagnostic(p, 0, "Input/output error"); }, {}},

        // Standard output lost: the files are still cut.
        {"standard output is full", [whole] { return Prepared{whole, {}}; }, {"IMAGE"}, 1, "",
         [](const std::string&) {
             // The fault is not the image's, so the line starts with the tool's path. Losing the
             // messages must not cost files: all fifty are still expected, and only the status
             // tells of the loss.
             return support::toolPath() + ": write error on standard output: No space left on device\n";
         },
         allNames(), "/dev/full"},

        // Options.
        {"--version", [] { return Prepared{}; }, {"--version"}, 0, "d88cut " D88CUT_EXPECTED_VERSION "\n",
         [](const std::string&) { return std::string(); }, {}},
        {"--version on a full standard output", [] { return Prepared{}; }, {"--version"}, 1, "",
         [](const std::string&) {
             return support::toolPath() + ": write error on standard output: No space left on device\n";
         },
         {}, "/dev/full"},
        {"an image named like an option", [] { return Prepared{}; }, {"./--help"}, 1, "",
         [](const std::string& p) { return support::openFailureText + diagnostic(p, 0, "No such file or directory"); },
         {}},
        {"an image named like an option after --", [] { return Prepared{}; }, {"--", "--help", "1"}, 1, "",
         [](const std::string&) {
             // The function is given args[0], which is "--" here, so the image's name is spelled
             // out. What follows "--" is taken as a file name even if it looks like an option.
             return support::openFailureText + diagnostic("--help", 0, "No such file or directory");
         },
         {}},
        {"three arguments", [] { return Prepared{}; }, {"a", "1", "c"}, 1, "",
         [](const std::string&) { return "Usage: " + support::toolPath() + " [d88file]\n"; }, {}},
    };
}

}  // namespace

// Runs each row in fresh directories and checks the status, both outputs, the directory listing
// and the contents of all fifty files. The EXPECT checks let the remaining rows run after a
// mismatch; a failed ASSERT while setting up ends the whole test.
TEST(DiagnosticsTest, EachCaseHasItsExactOutcome)
{
    const Disk complete = fixture::completeDisk();
    for (const DiagnosticCase& c : cases()) {
        SCOPED_TRACE(c.what);
        // Inputs are kept apart from the working directory, so the listing checked at the end must
        // hold the fifty names and nothing else.
        support::ScratchDir images;
        support::ScratchDir work;
        // Must come before the run: a file that is not cut is recognised by still holding these
        // bytes.
        for (const std::string& name : allNames()) {
            ASSERT_TRUE(fixture::writeFile(work.file(name), earlier(name)));
        }
        const Prepared prepared = c.prepare();
        const std::string imagePath = images.file("image.d88");
        ASSERT_TRUE(fixture::writeFile(imagePath, prepared.bytes));
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            // Only an argument that equals a placeholder is replaced; others, such as "./--help",
            // reach the tool unchanged. missing.d88 is never created.
            args.push_back(arg == "IMAGE" ? imagePath
                           : arg == "MISSING" ? images.file("missing.d88")
                           : arg == "DIR"     ? images.path()
                                              : arg);
        }
        support::RunOptions options;
        options.cwd = work.path();
        options.environment = prepared.environment;
        options.stdoutPath = c.stdoutPath;
        const RunResult result = support::runTool(args, options);

        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        // Takes the resolved argument, because messages quote the path as the tool received it and
        // scratch paths are not known when the table is written.
        EXPECT_EQ(result.err, c.err(args[0]));
        EXPECT_EQ(support::listDir(work.path()), allNames());  // no temporary file left
        for (const auto& cut : fixture::knownCuts()) {
            // Written files are compared with the unchanged disk, also for rows that alter the
            // image. This holds because the alterations leave the data of the files listed in
            // `written` as it was.
            const Bytes expected = c.written.count(cut.name) != 0
                                       ? fixture::expectedRun(complete, cut.track, cut.sector, cut.size)
                                       : earlier(cut.name);
            EXPECT_EQ(support::readFile(work.file(cut.name)), expected) << cut.name;
        }
    }
}

TEST(DiagnosticsTest, HelpGoesToStandardOutput)
{
    support::ScratchDir work;
    support::RunOptions options;
    options.cwd = work.path();
    const RunResult help = support::runTool({"--help"}, options);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // rfind() with position 0 can match only at the very start, so the usage line has to come
    // first. The text itself is printed if the check fails.
    EXPECT_EQ(help.out.rfind("Usage: d88cut [OPTION]... IMAGE [N]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("man d88cut"), std::string::npos);
    for (const char* option : {"--directory=DIR", "--list", "--test", "--keep-old-files", "--quiet", "--force"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    // The spaces on both sides tie the digit to a column of its own, so a digit elsewhere in the
    // text does not satisfy the check.
    for (const char* status : {"  0  ", "  1  ", "  2  ", "  3  "}) {
        EXPECT_NE(help.out.find(status), std::string::npos) << status;
    }
    const RunResult shortForm = support::runTool({"-h"}, options);
    EXPECT_EQ(shortForm.status, 0);
    // Both spellings must print the same text, so the checks above hold for -h as well.
    EXPECT_EQ(shortForm.out, help.out);
    // This directory starts out empty, unlike those of the table test, so any file left by either
    // run would show.
    EXPECT_TRUE(support::listDir(work.path()).empty());
}
