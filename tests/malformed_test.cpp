// Damaged and malformed images, run through the built tool: one table of
// malformations with the exact outcome of each, and a sweep over an image
// cut short at every sector boundary.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using fixture::Sector;
using support::RunResult;
using support::changed;
using support::cuttingLine;
using support::recognitionText;

namespace {

// The bytes of a disk carrying only the identification sector.
Bytes idOnlyImage()
{
    return fixture::build(fixture::idOnlyDisk());
}

// Every cut missing, the first for `reason`: the disk gives none of them.
const std::map<std::string, std::string> allCuts(const std::string& reason)
{
    return {{"*", reason}};
}

using support::cutSector;

struct MalformedCase {
    const char* what;
    std::function<Bytes()> image;
    bool forced;
    int disks;         // disks in the index
    int recognitions;  // times the disk is announced and cut
    // Cuts that deliver nothing, each with its sector and reason ("*": all
    // of them, with the reason of the first).
    std::map<std::string, std::string> missing;
    // Why the file does not look like a D88 image, when it does not.
    std::string notD88 = {};
    // Disks beyond the 64 the index holds.
    bool moreDisks = false;
    // Forced, though the disk has no track 0: said after its recognition.
    bool lacksSignature = false;
    // The fault library's settings the tool runs with, and the status a read
    // error gives instead of the one the missing cuts imply.
    std::vector<std::pair<std::string, std::string>> environment = {};
    int status = -1;
};

std::vector<MalformedCase> malformedCases()
{
    const Disk complete = fixture::completeDisk();
    const Bytes whole = fixture::build(complete);
    const std::string outside = ": its track lies outside the disk";
    const std::string notOnTrack = ": not on its track";
    const std::string readError = ": read error: Input/output error";
    return {
        {"first track offset 0", [] { return fixture::build(changed([](Disk& d) { d.trackEntry[0] = 0; })); },
         false, 1, 0, {}},
        {"first track offset 0, forced",
         [] { return fixture::build(changed([](Disk& d) { d.trackEntry[0] = 0; })); }, true, 1, 1, {}, "", false,
         true},
        {"first track offset inside the disk header",
         [] { return fixture::build(changed([](Disk& d) { d.trackEntry[0] = 0x10; })); }, false, 1, 0, {},
         "track 0's offset (16) lies inside the disk header"},
        // The walk reads the track table as a header: a count of 0.
        {"a cut track's offset inside the disk header, forced",
         [] { return fixture::build(changed([](Disk& d) { d.trackEntry[65] = 0x20; })); }, true, 1, 1,
         {{"OPMDRV", cutSector(65, 1) + notOnTrack}}, "track 65's offset (32) lies inside the disk header"},
        // A disk size short of the file puts a second "disk" inside track 71.
        {"track entry equal to the disk size",
         [] {
             return fixture::build(changed([](Disk& d) { d.diskSize = fixture::laidOutEntry(d, 71); }));
         },
         false, 2, 1, {}},
        {"track entry one past the disk size",
         [] {
             return fixture::build(changed([](Disk& d) { d.diskSize = fixture::laidOutEntry(d, 71) - 1; }));
         },
         false, 2, 1, {{"MB023", cutSector(71, 3) + outside}}},
        // A size smaller than a disk header ends the index with this disk.
        {"disk size 0: every track lies past the size",
         [] { return fixture::build(changed([](Disk& d) { d.diskSize = 0; })); }, false, 1, 0, {},
         "the disk size field (0 bytes) is smaller than one disk header (688 bytes)"},
        {"disk size 0, forced: the disk once",
         [] { return fixture::build(changed([](Disk& d) { d.diskSize = 0; })); }, true, 1, 1,
         allCuts(cutSector(65, 1) + outside), "the disk size field (0 bytes) is smaller than one disk header (688 bytes)"},
        {"disk size negative as a signed value: no track is present",
         [] { return fixture::build(changed([](Disk& d) { d.diskSize = 0xFFFFFFF0u; })); }, false, 1, 0, {},
         "the disk size field (4,294,967,280 bytes) does not fit the file (147,376 bytes)"},
        {"disk size negative as a signed value, forced",
         [] { return fixture::build(changed([](Disk& d) { d.diskSize = 0x80000000u; })); }, true, 1, 1,
         allCuts(cutSector(65, 1) + outside),
         "the disk size field (2,147,483,648 bytes) does not fit the file (147,376 bytes)"},
        {"disk size larger than the file",
         [] { return fixture::build(changed([](Disk& d) { d.diskSize = 0x00F00000u; })); }, false, 1, 1, {}},
        {"track entry of 2^31",
         [] { return fixture::build(changed([](Disk& d) { d.trackEntry[65] = 0x80000000u; })); }, false, 1, 1,
         {{"OPMDRV", cutSector(65, 1) + outside}}},
        {"track entry of 2^32 - 1",
         [] { return fixture::build(changed([](Disk& d) { d.trackEntry[12] = 0xFFFFFFFFu; })); }, false, 1, 1,
         {{"MB000", cutSector(12, 2) + outside},
          {"MB001", cutSector(12, 3) + outside},
          {"MB002", cutSector(12, 4) + outside},
          {"MB003", cutSector(12, 5) + outside}}},
        {"sector count 0 in a track's first header",
         [] { return fixture::build(changed([](Disk& d) { d.tracks[65][0].count = 0; })); }, false, 1, 1,
         {{"OPMDRV", cutSector(65, 1) + notOnTrack}}},
        {"sector count 0 in a later header",
         [] { return fixture::build(changed([](Disk& d) { d.tracks[48][2].count = 0; })); }, false, 1, 1,
         {{"MA002", cutSector(48, 3) + notOnTrack}, {"MA003", cutSector(48, 4) + notOnTrack}}},
        {"sector count larger than the records, sought sector missing",
         [] {
             return fixture::build(changed([](Disk& d) {
                 d.tracks[12].erase(d.tracks[12].begin() + 1);
                 for (Sector& s : d.tracks[12]) {
                     s.count = 9;
                 }
             }));
         },
         false, 1, 1, {{"MB000", cutSector(12, 2) + notOnTrack}}},
        // Sector 2 says its track has one sector: a walk that passes it ends.
        {"sector counts differing between the headers of one track",
         [] { return fixture::build(changed([](Disk& d) { d.tracks[65][1].count = 1; })); }, false, 1, 1,
         {{"OPMDRV", cutSector(65, 3) + notOnTrack}}},
        {"sector-count bytes swapped (5 read as 1280)",
         [] {
             return fixture::build(changed([](Disk& d) {
                 for (Sector& s : d.tracks[65]) {
                     s.count = 0x0500;
                 }
             }));
         },
         false, 1, 1, {}},
        {"sector-count bytes swapped, sought sector missing: the walk reads on to the end of the file",
         [] {
             return fixture::build(changed([](Disk& d) {
                 d.tracks[71].erase(d.tracks[71].begin() + 3);
                 for (Sector& s : d.tracks[71]) {
                     s.count = 0x0500;
                 }
             }));
         },
         false, 1, 1, {{"MB023", cutSector(71, 4) + ": the image ends before it"}}},
        {"data size running past the end of the file",
         [complete, whole] {
             Bytes bytes = whole;
             bytes.resize(fixture::recordOffset(complete, 71, 4) + 16 + 1000);
             return bytes;
         },
         false, 1, 1, {{"MB023", cutSector(71, 4) + ": the image ends inside it"}}},
        {"data size field larger than the data of the last sector",
         [] { return fixture::build(changed([](Disk& d) { fixture::findSector(d, 71, 5)->dataSize = 0xFFFF; })); },
         false, 1, 1, {}},
        {"truncated sector header",
         [complete, whole] {
             Bytes bytes = whole;
             bytes.resize(fixture::recordOffset(complete, 71, 4) + 8);
             return bytes;
         },
         false, 1, 1, {{"MB023", cutSector(71, 4) + ": the image ends before it"}}},
        {"truncated disk header on the second disk",
         [whole] {
             Bytes bytes = whole;
             bytes.insert(bytes.end(), whole.begin(), whole.begin() + 687);
             return bytes;
         },
         false, 1, 1, {}},
        {"more than 64 disks",
         [] {
             Bytes bytes;
             for (int i = 0; i < 65; ++i) {
                 fixture::append(bytes, idOnlyImage());
             }
             return bytes;
         },
         false, 64, 64, allCuts(cutSector(65, 1) + ": its track is absent from the disk"), {}, true},
        {"second disk's size runs past 2^31 - 1",
         [whole] {
             Bytes bytes = whole;
             fixture::append(bytes, fixture::build(changed([](Disk& d) { d.diskSize = 0x7FFFFFF0u; })));
             fixture::append(bytes, whole);
             return bytes;
         },
         false, 2, 2, {}},

        // A read error at a sector header is met by the lookups that must
        // pass it, and only by them, however the track was read before.
        {"a read error at a sector header that lookups pass",
         [whole] { return whole; }, false, 1, 1,
         {{"MA002", cutSector(48, 3) + readError}, {"MA003", cutSector(48, 4) + readError}}, {}, false, false,
         {{"D88CUT_FAIL_READ", std::to_string(fixture::recordOffset(complete, 48, 3) + 3)}}, 1},
        {"a read error at a sector header past every sector sought in its track",
         [whole] { return whole; }, false, 1, 1, {}, {}, false, false,
         {{"D88CUT_FAIL_READ", std::to_string(fixture::recordOffset(complete, 66, 4) + 3)}}, 0},
        {"a read error in the data of a sector no cut takes",
         [whole] { return whole; }, false, 1, 1, {}, {}, false, false,
         {{"D88CUT_FAIL_READ", std::to_string(fixture::recordOffset(complete, 66, 4) + 16 + 500)}}, 0},
    };
}

class MalformedTest : public ::testing::Test {
protected:
    support::ScratchDir images;
};

}  // namespace

TEST_F(MalformedTest, EachMalformationHasItsExactOutcome)
{
    const Disk complete = fixture::completeDisk();
    for (const MalformedCase& c : malformedCases()) {
        SCOPED_TRACE(c.what);
        support::ScratchDir work;
        const std::string path = images.file("image.d88");
        ASSERT_TRUE(fixture::writeFile(path, c.image()));
        support::RunOptions options;
        options.cwd = work.path();
        options.environment = c.environment;
        std::vector<std::string> args = {path};
        if (c.forced) {
            args.push_back("1");
        }
        const RunResult result = support::runTool(args, options);
        // No disk taken: 3; a disk taken that lacks some file: 2.
        EXPECT_EQ(result.status, c.status >= 0       ? c.status
                                 : c.recognitions == 0 ? 3
                                 : c.missing.empty()   ? 0
                                                       : 2);

        const bool noneCut = c.missing.count("*") != 0;
        std::string perDisk = recognitionText;
        std::set<std::string> names;
        for (const auto& cut : fixture::knownCuts()) {
            if (!noneCut && c.missing.count(cut.name) == 0) {
                perDisk += cuttingLine(cut.name);
                names.insert(cut.name);
            }
        }
        std::string out;
        std::string err;
        if (c.recognitions == 0) {
            err = c.notD88.empty() ? support::notKnownText(path, c.disks, "it has no track 0")
                                   : support::diagnostic(path, 0, "not a D88 image: " + c.notD88 + "; nothing was cut");
        } else if (!c.notD88.empty()) {
            err = support::diagnostic(path, 0, "warning: does not look like a D88 image: " + c.notD88 +
                                                   "; cutting it anyway, as asked");
        }
        if (c.moreDisks) {
            err = support::diagnostic(path, 0, "holds more than 64 disks; only the first 64 were read");
        }
        for (int i = 0; i < c.recognitions; ++i) {
            out += perDisk;
            const int disk = c.disks > 1 ? i + 1 : 0;
            if (c.lacksSignature) {
                err += support::diagnostic(path, disk,
                                           "warning: the disk is not the known disk (it has no track 0); cut "
                                           "anyway, as asked");
            }
            if (noneCut) {
                err += support::noneCutText(path, disk, c.missing.at("*"));
            }
            for (const auto& cut : fixture::knownCuts()) {
                if (!noneCut && c.missing.count(cut.name) != 0) {
                    err += support::diagnostic(path, disk, support::notCut(cut.name, c.missing.at(cut.name)));
                }
            }
        }
        // Disks taken one after another: whose files remain is said last.
        if (c.recognitions == 2) {
            err += support::diagnostic(path, 0, "disk 2's files replace disk 1's; --disk 1 cuts disk 1 alone");
        } else if (c.recognitions > 2) {
            err += support::diagnostic(path, 0, "disk " + std::to_string(c.recognitions) +
                                                    "'s files replace those of the " +
                                                    std::to_string(c.recognitions - 1) +
                                                    " disks taken before it; --disk 1 cuts disk 1 alone");
        }
        EXPECT_EQ(result.out, out);
        EXPECT_EQ(result.err, err);
        if (c.recognitions == 0) {
            names.clear();
        }
        EXPECT_EQ(support::listDir(work.path()), names);
        for (const auto& cut : fixture::knownCuts()) {
            if (names.count(cut.name) != 0) {
                EXPECT_EQ(support::readFile(work.file(cut.name)),
                          fixture::expectedRun(complete, cut.track, cut.sector, cut.size))
                    << cut.name;
            }
        }
    }
}

TEST_F(MalformedTest, ACompleteDiskCutShortAtAnyLength)
{
    const Disk complete = fixture::completeDisk();
    const Bytes whole = fixture::build(complete);

    // Cut from the whole image, and the sectors of each cut: where each
    // record starts, in file order.
    struct Step {
        int track;
        int r;
        std::size_t record;
    };
    std::map<std::string, Bytes> reference;
    std::map<std::string, std::vector<Step>> stepsOf;
    for (const auto& cut : fixture::knownCuts()) {
        reference[cut.name] = fixture::expectedRun(complete, cut.track, cut.sector, cut.size);
        int track = cut.track;
        int r = cut.sector;
        for (int step = 0; step < cut.size / 1024; ++step) {
            stepsOf[cut.name].push_back({track, r, fixture::recordOffset(complete, track, r)});
            if (r == 5) {
                ++track;
                r = 1;
            } else {
                ++r;
            }
        }
    }
    // The first sector of a cut that an image of `length` bytes does not
    // hold whole, and why; empty when it holds them all.
    auto failureOf = [&](const std::string& name, std::size_t length) -> std::string {
        for (const Step& step : stepsOf[name]) {
            if (length < step.record + 16 + 1024) {
                return support::cutSector(step.track, step.r) +
                       (length >= step.record + 16 ? ": the image ends inside it" : ": the image ends before it");
            }
        }
        return "";
    };
    const std::size_t idData = fixture::recordOffset(complete, 0, 1) + 16;

    // Every sector boundary and one byte either side, every length through
    // the identification sector, and the lengths around the disk header.
    std::set<std::size_t> lengths = {0, 1, 687, 688, 689, whole.size() - 1, whole.size()};
    for (int t = 0; t < fixture::trackCount; ++t) {
        for (const Sector& sector : complete.tracks[t]) {
            const std::size_t record = fixture::recordOffset(complete, t, sector.r);
            for (std::size_t at : {record, record + 16}) {
                lengths.insert(at - 1);
                lengths.insert(at);
                lengths.insert(at + 1);
            }
        }
    }
    for (std::size_t at = idData - 16; at <= idData + 256 + 1; ++at) {
        lengths.insert(at);
    }

    const std::string path = images.file("short.d88");
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        ASSERT_TRUE(fixture::writeFile(path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))));
        support::ScratchDir work;
        support::RunOptions options;
        options.cwd = work.path();
        const RunResult result = support::runTool({path}, options);

        const bool recognised = length >= idData + 18;
        std::string out = recognised ? recognitionText : "";
        std::string err;
        std::set<std::string> names;
        for (const auto& cut : fixture::knownCuts()) {
            const std::string failure = failureOf(cut.name, length);
            if (!recognised) {
                continue;
            }
            if (failure.empty()) {
                out += cuttingLine(cut.name);
                names.insert(cut.name);
            } else {
                err += support::diagnostic(path, 0, support::notCut(cut.name, failure));
            }
        }
        if (length < 688) {
            err = length == 0 ? support::notD88Text(path, support::emptyFileWhy) : support::notD88Text(path);
        } else if (!recognised) {
            err = support::diagnostic(path, 0,
                                      std::string("identification sector (track 0, C 0, H 0, R 1, N 1): ") +
                                          (length < idData ? "the image ends before it" : "the image ends inside it") +
                                          "; the image is cut short");
        } else if (names.empty()) {
            err = support::noneCutText(path, 0, failureOf("OPMDRV", length));
        }
        ASSERT_EQ(result.out, out);
        ASSERT_EQ(result.err, err);
        ASSERT_EQ(result.status, !recognised ? 3 : names.size() == fixture::knownCuts().size() ? 0 : 2);
        ASSERT_EQ(support::listDir(work.path()), names);
        for (const std::string& name : names) {
            ASSERT_EQ(support::readFile(work.file(name)), reference[name]) << name;
        }
    }
}

// The tracks of every disk are walked together, as far as the lookups of
// the disk being cut need: a read error in a disk that is not taken, met by
// the walks on the way, is said by no lookup, and the run is the one the
// image gives without it.
TEST_F(MalformedTest, AReadErrorInADiskNotTakenIsNotSaid)
{
    const Disk other = fixture::completeDisk(false);
    Bytes bytes = fixture::build(other);
    fixture::append(bytes, fixture::build(fixture::completeDisk()));
    const std::string path = images.file("two.d88");
    ASSERT_TRUE(fixture::writeFile(path, bytes));
    std::vector<RunResult> results;
    for (const bool faulty : {false, true}) {
        SCOPED_TRACE(faulty);
        support::ScratchDir work;
        support::RunOptions options;
        options.cwd = work.path();
        if (faulty) {
            options.environment = {{"D88CUT_FAIL_READ", std::to_string(fixture::recordOffset(other, 48, 3) + 3)}};
        }
        results.push_back(support::runTool({path}, options));
        EXPECT_EQ(support::listDir(work.path()).size(), 50u);
    }
    EXPECT_EQ(results[0].status, 0);
    EXPECT_EQ(results[1].status, results[0].status);
    EXPECT_EQ(results[1].out, results[0].out);
    EXPECT_EQ(results[1].err, results[0].err);
}
