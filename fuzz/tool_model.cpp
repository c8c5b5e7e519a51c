#include "tool_model.h"

#include <cstdio>
#include <cstring>

#include "d88_image.h"
#include "d88_writer.h"
#include "exit_status.h"
#include "kind_rules.h"
#include "streams.h"

namespace fuzz {

const char programName[] = "d88cut";

const char* const modeNames[] = {"cut", "quiet", "keep", "list", "test"};

namespace {

// Bytes 1-17 of the identification sector of the known disk.
const char knownSignature[] = "QAV-Mornel   Sys ";

std::string sectorText(const SectorAddress& s)
{
    return "(track " + std::to_string(s.track) + ", C " + std::to_string(s.c) + ", H " + std::to_string(s.h) +
           ", R " + std::to_string(s.r) + ", N " + std::to_string(s.n) + ")";
}

// "sector (...): REASON" for a run of the cut list that came up short; the
// stops no such run can have get no words.
std::string failureText(const ReadReport& report)
{
    std::string reason;
    switch (report.stop) {
    case ReadReport::trackAbsent:
        reason = "its track is absent from the disk";
        break;
    case ReadReport::trackOutside:
        reason = "its track lies outside the disk";
        break;
    case ReadReport::sectorNotFound:
        reason = "not on its track";
        break;
    case ReadReport::imageEndsBefore:
        reason = "the image ends before it";
        break;
    case ReadReport::sectorShort:
        reason = "holds " + std::to_string(report.dataSize) + " bytes, fewer than the " +
                 std::to_string(128 << report.sector.n) + " of its size code";
        break;
    case ReadReport::imageEndsInside:
        reason = "the image ends inside it";
        break;
    default:
        reason = "<no reason for stop " + std::to_string(static_cast<int>(report.stop)) + ">";
        break;
    }
    return "sector " + sectorText(report.sector) + ": " + reason;
}

std::string statusText(int status)
{
    switch (status) {
    case 0xA0:
        return "a CRC error in the ID field";
    case 0xB0:
        return "a CRC error in the data field";
    case 0xE0:
        return "no address mark";
    case 0xF0:
        return "no data mark";
    default:
        char text[32];
        std::snprintf(text, sizeof text, "drive status 0x%02X", static_cast<unsigned>(status));
        return text;
    }
}

// "sector (...) was read with WORDS[ (and K more damaged sectors)]"
std::string damageText(const ReadReport& report)
{
    std::string text = "sector " + sectorText(report.damaged) + " was read with " + statusText(report.damagedStatus);
    const int more = report.damagedCount - 1;
    if (more > 0) {
        text += " (and " + std::to_string(more) + " more damaged sector" + (more > 1 ? "s" : "") + ")";
    }
    return text;
}

// The disk selected in `model`, as the tool reads it.
DiskRuns modelDisk(Model& model)
{
    const std::vector<fixture::KnownCut>& cuts = fixture::knownCuts();
    DiskRuns disk;
    Bytes id;
    const int idLength = model.readSector(0, 0, 0, 1, 1, &id, 19);
    disk.signature = idLength >= 18 && std::memcmp(id.data() + 1, knownSignature, 17) == 0;
    if (model.report.stop == ReadReport::imageEndsBefore || model.report.stop == ReadReport::imageEndsInside) {
        disk.idCutShort = "identification " + failureText(model.report) + "; the image is cut short";
    }
    if (model.report.damagedCount > 0) {
        disk.idWarning = "warning: identification " + damageText(model.report) + "; the disk is taken as the known disk";
    }
    model.setSectorRange(1, 5);
    disk.cutBytes.resize(cuts.size());
    std::string firstFailure;
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        const fixture::KnownCut& cut = cuts[k];
        const int got =
            model.readSectors(cut.track, cut.track >> 1, cut.track & 1, cut.sector, 3, disk.cutBytes[k], cut.size);
        const ReadReport& report = model.report;
        // The model's own promise: a reason exactly for a run that fell
        // short.
        EXPECT((report.stop == ReadReport::complete) == (got == cut.size));
        disk.delivered.push_back(got == cut.size);
        if (got < cut.size) {
            disk.allDelivered = false;
            disk.afterList.push_back(cut.name + " not cut: " + failureText(report));
            disk.listed.emplace_back("not-cut", failureText(report));
            if (k == 0) {
                firstFailure = cut.name + ": " + failureText(report);
            }
            continue;
        }
        disk.out.push_back("cutting ... " + cut.name);
        if (report.damagedCount > 0) {
            disk.warnings.push_back("warning: " + cut.name + ": " + damageText(report) +
                                    "; written as the image holds it");
            disk.listed.emplace_back("damaged", damageText(report));
            disk.someDamaged = true;
        } else {
            disk.listed.emplace_back("cut", "");
        }
    }
    if (disk.afterList.size() == cuts.size()) {
        disk.afterList.assign(1, "none of the fifty files could be cut (" + firstFailure + ")");
    }
    return disk;
}

// Whether the file looks like a D88 image, and the words of why not, as
// the target's own rules judge it from the bytes; the reader of the
// target's own holds the disks the tool indexes.
void judgeImage(ImageRuns& runs, const std::uint8_t* data, std::size_t size, const std::string& path)
{
    static D88Image reader;
    EXPECT(reader.open(path.c_str()));
    const KindJudgement kind = judgeKind(data, size);
    runs.plausible = kind.d88;
    runs.why = kind.why;
    // A file of another kind than D88's is not scanned unless forced.
    runs.scanned = kind.d88 || kind.name == "header";
    // Words exactly for an image that does not look like one, on one line.
    EXPECT(runs.plausible == runs.why.empty());
    EXPECT(runs.why.find('\n') == std::string::npos);
    // A file without a disk header in full is never taken for an image.
    EXPECT(reader.getDiskCount() > 0 || !runs.plausible);
    EXPECT(reader.getDiskCount() == static_cast<int>(runs.disks.size()));
    EXPECT(reader.open(nullptr));
}


// "DISK 1 を認識しました." in Shift_JIS, as the C locale gets it.
const char recognitionLine[] = "DISK 1 \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.";

const char listHeader[] = "DISK NAME    SIZE TRACK SECTOR STATE    DETAIL";

std::string padded(const std::string& text, std::size_t width, bool right)
{
    if (text.size() >= width) {
        return text;
    }
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

// A line of the table: the columns under the header's, blanks between
// them, none at the end.
std::string listRow(int disk, const fixture::KnownCut& cut, const std::pair<std::string, std::string>& state)
{
    std::string line = padded(std::to_string(disk), 4, true) + " " + padded(cut.name, 6, false) + " " +
                       padded(std::to_string(cut.size), 5, true) + " " + padded(std::to_string(cut.track), 5, true) +
                       " " + padded(std::to_string(cut.sector), 6, true) + " " + padded(state.first, 8, false) + " " +
                       state.second;
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

}  // namespace

ImageRuns modelImage(const std::uint8_t* data, std::size_t size, const std::string& path)
{
    Model model(data, size);
    ImageRuns runs;
    runs.moreDisks = model.moreDisks;
    for (int index = 0; index < model.diskCount; ++index) {
        model.select(index);
        runs.disks.push_back(modelDisk(model));
    }
    judgeImage(runs, data, size, path);
    return runs;
}

// The image-level lines first (a forced run on a file that does not look
// like an image, a 65th disk), then each disk taken in turn: the warning of
// a damaged identification sector, then what the mode makes of its cuts.
// After all disks, the line for an image of which no disk was taken; a file
// without a disk, or of another kind than D88's and not forced, gets that
// line alone. A run that keeps old files runs over
// the files of a cut of the same image: every cut delivered is one of them
// and is kept, with a line that names it (`directory` in front, when given)
// in place of its warning of damage.
Expectation expectRun(const ImageRuns& runs, Mode mode, bool forced, const std::string& directory,
                      const std::string& imagePath)
{
    Expectation expected;
    const std::vector<fixture::KnownCut>& cuts = fixture::knownCuts();
    const int count = static_cast<int>(runs.disks.size());
    const std::string image = std::string(programName) + ": " + imagePath + ": ";
    const std::string notD88 = image + "not a D88 image: " + runs.why + "; nothing was cut";
    // A test ends with one line on standard output.
    const std::string verdict = imagePath + ": ";
    if (count == 0 || (!runs.scanned && !forced)) {
        expected.err.push_back(notD88);
        if (mode == Mode::test) {
            expected.out.push_back(verdict + "no disk was taken");
        }
        expected.status = statusNoneTaken;
        return expected;
    }
    if (forced && !runs.plausible) {
        expected.err.push_back(image + "warning: does not look like a D88 image: " + runs.why +
                               "; cutting it anyway, as asked");
    }
    if (runs.moreDisks) {
        expected.err.push_back(image + "holds more than 64 disks; only the first 64 were read");
    }
    int taken = 0;
    bool someNotCut = false;
    bool someDamaged = false;
    bool allCutShort = true;
    int notWhole = 0;
    std::vector<int> lacking;
    for (int index = 0; index < count; ++index) {
        const DiskRuns& disk = runs.disks[static_cast<std::size_t>(index)];
        const std::string prefix = count > 1 ? image + "disk " + std::to_string(index + 1) + ": " : image;
        if (!forced && !disk.signature) {
            if (!disk.idCutShort.empty()) {
                expected.err.push_back(prefix + disk.idCutShort);
            } else {
                allCutShort = false;
            }
            continue;
        }
        allCutShort = false;
        if (!disk.signature) {
            lacking.push_back(index + 1);
        }
        ++taken;
        someNotCut = someNotCut || !disk.allDelivered;
        // Kept files are the earlier cut's: their damage is not this run's.
        someDamaged = someDamaged || (disk.someDamaged && mode != Mode::keep);
        for (const auto& listed : disk.listed) {
            notWhole += listed.first != "cut" ? 1 : 0;
        }
        if (!forced && !disk.idWarning.empty()) {
            expected.err.push_back(prefix + disk.idWarning);
        }
        if (mode == Mode::list) {
            if (expected.out.empty()) {
                expected.out.push_back(listHeader);
            }
            for (std::size_t k = 0; k < cuts.size(); ++k) {
                expected.out.push_back(listRow(index + 1, cuts[k], disk.listed[k]));
            }
            continue;
        }
        if (mode == Mode::cut || mode == Mode::keep) {
            expected.out.push_back(recognitionLine);
            expected.out.insert(expected.out.end(), disk.out.begin(), disk.out.end());
        }
        if (mode == Mode::keep) {
            for (std::size_t k = 0; k < cuts.size(); ++k) {
                if (disk.delivered[k]) {
                    expected.err.push_back(std::string(programName) + ": " + directory +
                                           (directory.empty() ? "" : "/") + cuts[k].name +
                                           ": not replaced: a file of that name exists (--keep-old-files)");
                }
            }
        } else {
            for (const std::string& line : disk.warnings) {
                expected.err.push_back(prefix + line);
            }
        }
        for (const std::string& line : disk.afterList) {
            expected.err.push_back(prefix + line);
        }
        if (mode == Mode::test) {
            continue;
        }
        for (std::size_t k = 0; k < cuts.size(); ++k) {
            if (disk.delivered[k]) {
                expected.files[cuts[k].name] = &disk.cutBytes[k];
            }
        }
    }
    // Disks cut only because the run was forced, in one line; a file that
    // does not look like an image was said to be cut anyway already.
    if (!lacking.empty() && runs.plausible) {
        const std::string tail = " (their identification sectors lack the signature); cut anyway, as asked";
        if (count == 1) {
            expected.err.push_back(image + "warning: its disk is not the known disk (its identification sector "
                                           "lacks the signature); cut anyway, as asked");
        } else if (lacking.size() == 1) {
            expected.err.push_back(image + "warning: disk " + std::to_string(lacking[0]) +
                                   " is not the known disk (its identification sector lacks the signature); cut "
                                   "anyway, as asked");
        } else if (lacking.size() > 8) {
            expected.err.push_back(image + "warning: " + std::to_string(lacking.size()) + " of its " +
                                   std::to_string(count) + " disks are not the known disk" + tail);
        } else {
            std::string list;
            for (std::size_t i = 0; i < lacking.size(); ++i) {
                list += (i == 0 ? "" : i + 1 == lacking.size() ? " and " : ", ") + std::to_string(lacking[i]);
            }
            expected.err.push_back(image + "warning: disks " + list + " are not the known disk" + tail);
        }
    }
    if (taken == 0) {
        if (allCutShort) {
            // Each disk's line said it already.
        } else if (!runs.plausible) {
            expected.err.push_back(notD88);
        } else if (count == 1) {
            expected.err.push_back(image + "its disk is not the known disk; nothing was cut (-f cuts it anyway)");
        } else {
            expected.err.push_back(image + "none of its " + std::to_string(count) +
                                   " disks is the known disk; nothing was cut (-f cuts every disk anyway)");
        }
        expected.status = statusNoneTaken;
    } else {
        expected.status = someNotCut || someDamaged ? statusSomeNotCut : statusComplete;
    }
    if (mode == Mode::test) {
        std::string line;
        if (taken == 0) {
            line = "no disk was taken";
        } else if (taken == 1) {
            line = notWhole == 0    ? "all fifty files are whole"
                   : notWhole == 50 ? "none of the fifty files is whole"
                                    : std::to_string(notWhole) + " of the fifty files " +
                                          (notWhole == 1 ? "is" : "are") + " not whole";
        } else {
            const std::string files = std::to_string(taken * 50);
            const std::string disks = std::to_string(taken);
            line = notWhole == 0 ? "all fifty files of each of the " + disks + " disks taken are whole"
                   : notWhole == taken * 50
                       ? "none of the " + files + " files of the " + disks + " disks taken is whole"
                       : std::to_string(notWhole) + " of the " + files + " files of the " + disks + " disks taken " +
                             (notWhole == 1 ? "is" : "are") + " not whole";
        }
        expected.out.push_back(verdict + line);
    }
    return expected;
}

}  // namespace fuzz
