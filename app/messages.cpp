#include "messages.h"

#include <cstdio>
#include <cstring>

#include "catalogue.h"
#include "explorer_policy.h"
#include "format_text.h"
#include "language.h"
#include "verdict_words.h"
#include "output_file.h"
#include "quote.h"

namespace {

// Why a read ended, by ReadReport::Stop, where the words need no figures.
const char* const readStopText[] = {
    "read in full",
    "not a run the reader takes",
    "no disk selected",
    "its track is absent from the disk",
    "its track lies outside the disk",
    "not on its track",
    "the image ends before it",
    "",  // sectorShort: with its figures
    "the image ends inside it",
    "",  // readError: with the system's reason
};
static_assert(sizeof readStopText / sizeof readStopText[0] == ReadReport::readError + 1,
              "a text for every way a read can end");

// What a command line can get wrong, by CommandLineProblem::Kind; each line
// is followed by the hint at --help.
const char* const wrongText[] = {
    "",
    "unknown option '%s'",
    "option '%s' needs a directory",
    "option '%s' needs a list of disks, such as 2, 1,3 or 2-4",
    "option '%s' takes a list of disks from 1 to 64, such as 2, 1,3 or 2-4, not '%s'",
    "%s cannot be given together with %s",
    "'%s' after IMAGE is not a number; options come before IMAGE, and one image is taken at a time",
};
static_assert(sizeof wrongText / sizeof wrongText[0] == CommandLineProblem::notANumber + 1,
              "a sentence for every wrong command line");
static_assert(DiskSelection::maxDisk == 64, "the sentence of --disk names the highest disk");

// What a name that was refused is; nullptr for a kind with no word of its own.
const char* notAFileWords(platform::NodeKind kind)
{
    switch (kind) {
    case platform::NodeKind::fifo:
        return "a FIFO";
    case platform::NodeKind::socket:
        return "a socket";
    case platform::NodeKind::characterDevice:
        return "a character device";
    case platform::NodeKind::blockDevice:
        return "a block device";
    default:
        return nullptr;
    }
}

// Why a part of a path is refused on Windows, after the part itself.
const char* pathProblemWords(platform::PathProblem problem)
{
    switch (problem) {
    case platform::PathProblem::trailingSpace:
        return "ends in a space, which Windows drops from a name";
    case platform::PathProblem::trailingDot:
        return "ends in a dot, which Windows drops from a name";
    default:
        return "is a device name on Windows (NUL, CON, PRN, AUX, COM1-COM9, LPT1-LPT9, with any extension), not a "
               "file name";
    }
}

// The words for a file's note, as the listing and the JSON document give
// them; "" for none.
const char* noteWords(FileOutcome::Note note)
{
    switch (note) {
    case FileOutcome::isImage:
        return "the image itself";
    case FileOutcome::heldByDirectory:
        return "a directory of that name exists";
    case FileOutcome::heldByFifo:
        return "a FIFO of that name exists";
    case FileOutcome::heldByOther:
        return "something that is not a file has that name";
    case FileOutcome::danglingLink:
        return "a symbolic link of that name exists, to nothing";
    case FileOutcome::noFreeName:
        return "no free temporary file name";
    default:
        return "";
    }
}

// "; its temporary file T could not be removed: REASON" for a file whose
// temporary file stayed, into `text`; "" for one whose did not.
const char* temporaryLeftWords(const FileOutcome& file, OutputFolder* folder, char* text, int size)
{
    text[0] = '\0';
    if (file.temporaryError != 0 && folder != nullptr) {
        std::snprintf(text, static_cast<std::size_t>(size), "; its temporary file %s could not be removed: %s",
                      quoted(folder->temporaryPathOf(file.row->name, file.temporaryAttempt)),
                      std::strerror(file.temporaryError));
    }
    return text;
}

}  // namespace

namespace say {

void usage(Console& console)
{
    console.say(Console::Lead::none, Text::usage, {console.program()});
}

void wrongCommandLine(Console& console, const CommandLineProblem& problem)
{
    console.line(wrongText[problem.kind], problem.what, problem.other != nullptr ? problem.other : "");
    console.text("Try '%s --help'.", console.program());
}

void openFailed(Console& console, int error)
{
    console.japanese(stderr, JapaneseLine::openFailure);
    console.aboutImage("%s", std::strerror(error));
}

void notAFile(Console& console, platform::NodeKind kind)
{
    console.japanese(stderr, JapaneseLine::openFailure);
    switch (kind) {
    case platform::NodeKind::terminal:
        console.aboutImage("standard input is a terminal; give the image through a pipe or a redirect: d88cut - < "
                           "IMAGE");
        break;
    case platform::NodeKind::fifo:
        console.aboutImage("a FIFO, not a file; nothing was read (to read what comes through it: d88cut - < %s)",
                           console.image());
        break;
    default:
        if (notAFileWords(kind) != nullptr) {
            console.aboutImage("%s, not a file; nothing was read", notAFileWords(kind));
        } else {
            console.aboutImage("not a file; nothing was read");
        }
        break;
    }
}

void pathRefused(Console& console, const RunOutcome& outcome, const char* directory)
{
    const char* part = quoted(outcome.pathPart);
    const char* words = pathProblemWords(outcome.pathProblem);
    if (outcome.pathIsDirectory) {
        console.line("%s: '%s' %s; nothing was made", quoted(directory), part, words);
        return;
    }
    console.japanese(stderr, JapaneseLine::openFailure);
    console.aboutImage("'%s' %s; nothing was read", part, words);
}

void waitingForDirectory(Console& console, const char* directory)
{
    console.line("%s: waiting for another d88cut writing there", quoted(*directory != '\0' ? directory : "."));
}

void directoryUnlockable(Console& console, const char* directory)
{
    console.line("%s: cannot lock it (no permission to read it); another d88cut could write there at the same time",
                 quoted(*directory != '\0' ? directory : "."));
}

void folderNotHeld(Console& console, const char* directory, int error)
{
    console.line("%s: cannot hold it open (%s); it could be renamed or removed while this run writes",
                 quoted(*directory != '\0' ? directory : "."), std::strerror(error));
}

void leftoversRemoved(Console& console, const char* directory, int count)
{
    console.line("%s: removed %d temporary file%s left by an earlier run that was stopped",
                 quoted(*directory != '\0' ? directory : "."), count, count == 1 ? "" : "s");
}

void notD88(Console& console, const ImageVerdict& verdict)
{
    char why[512];
    describeVerdict(verdict, why, sizeof why);
    console.aboutImage("not a D88 image: %s; nothing was cut", why);
}

void forcedImplausible(Console& console, const ImageVerdict& verdict)
{
    char why[512];
    describeVerdict(verdict, why, sizeof why);
    console.aboutImage("warning: does not look like a D88 image: %s; cutting it anyway, as asked", why);
}

void notKnown(Console& console, int disks, bool offerForce)
{
    if (disks == 1) {
        console.aboutImage("its disk is not the known disk; nothing was cut%s",
                           offerForce ? " (-f cuts it anyway)" : "");
    } else {
        console.aboutImage("none of its %d disks is the known disk; nothing was cut%s", disks,
                           offerForce ? " (-f cuts every disk anyway)" : "");
    }
}

void forcedNotKnown(Console& console, const int* disks, int count, int diskCount)
{
    if (diskCount == 1) {
        console.aboutImage("warning: its disk is not the known disk (its identification sector lacks the "
                           "signature); cut anyway, as asked");
        return;
    }
    if (count == 1) {
        console.aboutImage("warning: disk %d is not the known disk (its identification sector lacks the "
                           "signature); cut anyway, as asked",
                           disks[0] + 1);
        return;
    }
    // Up to eight disks by number, more by their count.
    constexpr int named = 8;
    if (count > named) {
        console.aboutImage("warning: %d of its %d disks are not the known disk (their identification sectors lack "
                           "the signature); cut anyway, as asked",
                           count, diskCount);
        return;
    }
    char list[named * 8];
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const char* joint = i == 0 ? "" : i == count - 1 ? " and " : ", ";
        used += std::snprintf(list + used, sizeof list - static_cast<std::size_t>(used), "%s%d", joint, disks[i] + 1);
    }
    console.aboutImage("warning: disks %s are not the known disk (their identification sectors lack the "
                       "signature); cut anyway, as asked",
                       list);
}

void idCutShort(Console& console, const ReadReport& id)
{
    char reason[512];
    describeReadFailure(id, reason, sizeof reason);
    console.aboutImage("identification %s; the image is cut short", reason);
}

}  // namespace say

namespace {

// ": SENTENCE\n" of the catalogue for a test of `taken` disks of which
// `notWhole` files are not whole, into `line`.
void notWholeSentence(const Voice& voice, int taken, int notWhole, char* line, int size)
{
    line[0] = ':';
    line[1] = ' ';
    const int room = size - 3;
    const int files = taken * cutCount;
    int used = 0;
    if (taken == 1) {
        used = notWhole >= files ? formatText(line + 2, room, words(voice, Text::testNoneWhole), {})
                                 : formatText(line + 2, room, words(voice, Text::testSomeNotWhole, notWhole), {notWhole});
    } else {
        used = notWhole >= files
                   ? formatText(line + 2, room, words(voice, Text::testNoneWholeOfDisks), {files, taken})
                   : formatText(line + 2, room, words(voice, Text::testSomeNotWholeOfDisks, notWhole),
                                {notWhole, files, taken});
    }
    std::memcpy(line + 2 + (used >= 0 ? used : room - 1), "\n", 2);
}

}  // namespace

namespace say {

void testVerdict(Console& console, int taken, int notWhole, bool changed)
{
    char line[256];
    if (taken == 0) {
        std::snprintf(line, sizeof line, ": no disk was taken\n");
    } else if (changed) {
        std::snprintf(line, sizeof line, ": the image changed while it was read; test it again\n");
    } else if (taken == 1 && notWhole == 0) {
        std::snprintf(line, sizeof line, ": all fifty files are whole\n");
    } else if (notWhole == 0) {
        std::snprintf(line, sizeof line, ": all fifty files of each of the %d disks taken are whole\n", taken);
    } else {
        notWholeSentence(console.voice(stdout), taken, notWhole, line, sizeof line);
    }
    console.outWords(console.image());
    console.outWords(line);
}

void diskPastLast(Console& console, int highest, int disks)
{
    console.say(Console::Lead::image, Text::diskPastLast, disks, {highest, disks});
}

void chosenNotKnown(Console& console, const int* chosen, int count, bool offerForce)
{
    if (count == 1) {
        console.aboutImage("disk %d is not the known disk; nothing was cut%s", chosen[0] + 1,
                           offerForce ? " (-f cuts it anyway)" : "");
    } else {
        console.aboutImage("none of the %d disks chosen is the known disk; nothing was cut%s", count,
                           offerForce ? " (-f cuts every disk anyway)" : "");
    }
}

void moreDisks(Console& console, int indexed)
{
    console.aboutImage("holds more than %d disks; only the first %d were read", indexed, indexed);
}

void changed(Console& console)
{
    console.aboutImage("the image changed while it was read; the files cut from it may mix old and new data");
}

void headerUnreadable(Console& console, int error)
{
    console.aboutImage("cannot read the disk header: %s",
                       error != 0 ? std::strerror(error) : "the image is shorter than when it was opened");
}

void idReadError(Console& console, const ReadReport& id)
{
    char reason[512];
    describeReadFailure(id, reason, sizeof reason);
    console.aboutImage("identification %s", reason);
}

void idDamaged(Console& console, const ReadReport& id)
{
    char sector[96];
    char status[32];
    describeSector(id.damaged, sector, sizeof sector);
    console.aboutImage("warning: identification sector %s was read with %s; the disk is taken as the known disk",
                       sector, describeDriveStatus(id.damagedStatus, status, sizeof status));
}

void directoryFailed(Console& console, const char* directory, const char* reason)
{
    console.line("%s: cannot make the directory: %s", quoted(directory), reason);
}

void recognised(Console& console)
{
    console.japanese(stdout, JapaneseLine::recognition);
}

void cutting(Console& console, const char* name)
{
    console.out("cutting ... ");
    console.out(name);
    console.out("\n");
}

void writeNoted(Console& console, OutputFolder& folder, const FileOutcome& file)
{
    char left[1024];
    temporaryLeftWords(file, &folder, left, sizeof left);
    const char* shown = quoted(folder.pathOf(file.row->name));
    switch (file.note) {
    case FileOutcome::isImage:
        console.aboutImage("%s is the image itself; not replaced", shown);
        return;
    case FileOutcome::heldByDirectory:
    case FileOutcome::heldByFifo:
    case FileOutcome::heldByOther:
        console.line("%s: not written: %s (--keep-old-files)%s", shown, noteWords(file.note), left);
        return;
    case FileOutcome::danglingLink:
        console.line("%s: not replaced: %s (--keep-old-files)%s", shown, noteWords(file.note), left);
        return;
    case FileOutcome::plainly:
    case FileOutcome::noFreeName:
        break;
    }
    switch (file.state) {
    case FileOutcome::notWritten:
        console.line("cannot write %s: %s%s", shown,
                     file.note == FileOutcome::noFreeName ? noteWords(file.note) : file.writeReasonInFull, left);
        break;
    case FileOutcome::kept:
        if (file.temporaryError != 0) {
            console.line("cannot write %s: a file of that name exists and was kept%s", shown, left);
        } else {
            console.line("%s: not replaced: a file of that name exists (--keep-old-files)", shown);
        }
        break;
    default:
        if (file.temporaryError != 0) {
            console.line("%s: cut, but its temporary file %s could not be removed: %s", shown,
                         quoted(folder.temporaryPathOf(file.row->name, file.temporaryAttempt)),
                         std::strerror(file.temporaryError));
        }
        break;
    }
}

void damage(Console& console, const char* name, const ReadReport& report)
{
    char words[256];
    describeDamage(report, words, sizeof words, console.voice());
    console.aboutImage("warning: %s: %s; written as the image holds it", name, words);
}

void notCut(Console& console, const char* name, const ReadReport& report)
{
    char reason[512];
    describeReadFailure(report, reason, sizeof reason);
    console.aboutImage("%s not cut: %s", name, reason);
}

void noneCut(Console& console, const char* firstName, const ReadReport& firstReport)
{
    char reason[512];
    describeReadFailure(firstReport, reason, sizeof reason);
    console.aboutImage("none of the fifty files could be cut (%s: %s)", firstName, reason);
}

void interruptBeforeAnyFile(Console& console, bool writes)
{
    console.prepareInterrupt("%s", writes ? "interrupted before a file was cut" : "interrupted");
}

void interruptDuring(Console& console, const char* name, int after)
{
    if (after == 0) {
        const char* const parts[] = {"interrupted: ", name, " was not cut"};
        console.prepareInterruptParts(parts, 3);
        return;
    }
    console.prepareInterrupt(Text::interruptedWithFilesAfter, after, {name, after});
}

void interruptBetweenFiles(Console& console)
{
    console.prepareInterrupt("interrupted; no file was being written");
}

void help(Console& console)
{
    const Voice voice = console.voice(stdout);
    console.outWords(words(voice, Text::help));
    console.outWords(words(voice, platform::manualIsReadme() ? Text::helpSeeReadme : Text::helpSeeManPage));
}

const char versionText[] = "d88cut " D88CUT_VERSION "\n";

}  // namespace say

void describeStop(const ReadReport& report, char* text, int size)
{
    const std::size_t room = static_cast<std::size_t>(size);
    switch (report.stop) {
    case ReadReport::sectorShort:
        std::snprintf(text, room, "holds %d bytes, fewer than the %d of its size code", report.dataSize,
                      report.sector.n >= 0 && report.sector.n <= 23 ? 128 << report.sector.n : 0);
        break;
    case ReadReport::readError:
        std::snprintf(text, room, "read error: %s", std::strerror(report.errorNumber));
        break;
    default:
        std::snprintf(text, room, "%s", readStopText[report.stop]);
        break;
    }
}

void describeDamage(const ReadReport& report, char* text, int size, const Voice& voice)
{
    char sector[96];
    char status[32];
    describeSector(report.damaged, sector, sizeof sector);
    const char* drive = describeDriveStatus(report.damagedStatus, status, sizeof status);
    if (report.damagedCount > 1) {
        const int more = report.damagedCount - 1;
        formatText(text, size, words(voice, Text::readWithDamageAndMore, more), {sector, drive, more});
        return;
    }
    std::snprintf(text, static_cast<std::size_t>(size), "sector %s was read with %s", sector, drive);
}

void describeSector(const SectorAddress& sector, char* text, int size)
{
    std::snprintf(text, static_cast<std::size_t>(size), "(track %d, C %d, H %d, R %d, N %d)", sector.track,
                  sector.c, sector.h, sector.r, sector.n);
}

const char* describeDriveStatus(int status, char* text, int size)
{
    switch (status) {
    case DriveStatus::idCrcError:
        return "a CRC error in the ID field";
    case DriveStatus::dataCrcError:
        return "a CRC error in the data field";
    case DriveStatus::noAddressMark:
        return "no address mark";
    case DriveStatus::noDataMark:
        return "no data mark";
    default:
        std::snprintf(text, static_cast<std::size_t>(size), "drive status 0x%02X", static_cast<unsigned>(status));
        return text;
    }
}

void describeReadFailure(const ReadReport& report, char* text, int size)
{
    char sector[96];
    describeSector(report.sector, sector, sizeof sector);
    char why[160];
    describeStop(report, why, sizeof why);
    std::snprintf(text, static_cast<std::size_t>(size), "sector %s: %s", sector, why);
}

const char* describeFileState(const FileOutcome& file, OutputFolder* folder, char* detail, int size)
{
    detail[0] = '\0';
    switch (file.state) {
    case FileOutcome::notCut:
        describeReadFailure(file.read, detail, size);
        return "not-cut";
    case FileOutcome::damaged:
        describeDamage(file.read, detail, size);
        return "damaged";
    case FileOutcome::kept: {
        char left[1024];
        std::snprintf(detail, static_cast<std::size_t>(size), "%s%s",
                      file.note != FileOutcome::plainly ? noteWords(file.note) : "a file of that name exists",
                      temporaryLeftWords(file, folder, left, sizeof left));
        return "kept";
    }
    case FileOutcome::notWritten: {
        char left[1024];
        std::snprintf(detail, static_cast<std::size_t>(size), "%s%s",
                      file.note != FileOutcome::plainly ? noteWords(file.note) : file.writeReason,
                      temporaryLeftWords(file, folder, left, sizeof left));
        return "not-written";
    }
    default:
        if (file.temporaryError != 0) {
            char left[1024];
            std::snprintf(detail, static_cast<std::size_t>(size), "%s", temporaryLeftWords(file, folder, left, sizeof left) + 2);
        }
        return "cut";
    }
}

const char explorerUsageText[] =
    "d88cut cuts the fifty files of the known disk out of a D88 disk image.\n"
    "\n"
    "To use it, drop a D88 image (a .d88 file) onto d88cut.exe: its files go\n"
    "into a folder beside the image, named after it. Several images may be\n"
    "dropped at once.\n"
    "\n"
    "Or run it from a console (cmd or PowerShell), in the folder the files\n"
    "are to go to:\n"
    "\n"
    "    d88cut.exe IMAGE\n"
    "\n"
    "There, d88cut.exe --help tells more.\n";

const char explorerPromptText[] = "\nPress Enter to close this window.";

namespace {

// Where the file name of `path` starts: after the last separator, or after
// the drive of "C:name".
const char* fileName(const char* path)
{
    const char* start = path;
    for (int i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '\\' || path[i] == '/' || (i == 1 && path[1] == ':')) {
            start = path + i + 1;
        }
    }
    return start;
}

// A sentence of the catalogue and a line end into `text`; its length, or
// -1 when it did not fit.
int sentenceLine(char* text, int size, const char* sentence, std::initializer_list<TextArgument> arguments)
{
    const int used = formatText(text, size - 1, sentence, arguments);
    if (used < 0) {
        return -1;
    }
    text[used] = '\n';
    text[used + 1] = '\0';
    return used + 1;
}

// Cut short by its buffer, a line still ends as a line.
void endAsLine(int used, char* text, int size)
{
    if (used < 0 || used > size - 2) {
        text[size - 2] = '\n';
        text[size - 1] = '\0';
    }
}

}  // namespace

void describeExplorerStart(const char* image, const char* folder, bool first, char* text, int size)
{
    if (size < 2) {
        return;
    }
    const int used =
        std::snprintf(text, static_cast<std::size_t>(size), "%sCutting %s into %s\n", first ? "" : "\n", image, folder);
    endAsLine(used, text, size);
}

void describeExplorerImage(const explorer::ImageSummary& s, char* text, int size, const Voice& voice)
{
    if (size < 2) {
        return;
    }
    const char* name = fileName(s.image);
    const std::size_t room = static_cast<std::size_t>(size);
    int used = 0;
    if (s.folder == nullptr) {
        used = std::snprintf(text, room, "%s: no folder can be named after it; nothing was cut\n", name);
    } else if (s.archive && s.status == statusNoneTaken && s.headline == Headline::notD88) {
        used = std::snprintf(text, room, "%s: nothing was cut: the archive holds no D88 image, see the line above\n",
                             name);
    } else {
        switch (s.headline) {
        case Headline::complete:
            used = std::snprintf(text, room, "%s: the fifty files are in %s\n", name, s.folder);
            break;
        case Headline::damaged:
            used = sentenceLine(text, size, words(voice, Text::explorerDamaged, s.damaged), {name, s.folder, s.damaged});
            break;
        case Headline::someNotCut:
            used = sentenceLine(text, size, words(voice, Text::explorerSomeNotCut, s.notCut), {name, s.notCut, s.folder});
            break;
        case Headline::notD88:
            // A pipe is no advice for someone who dropped a file.
            used = isArchive(s.kind) ? std::snprintf(text, room,
                                                     "%s: nothing was cut: not a D88 image: %s; unpack it first, then "
                                                     "drop the D88 image it holds onto d88cut.exe\n",
                                                     name, kindWords(s.kind))
                                     : std::snprintf(text, room, "%s: nothing was cut: not a D88 image: %s\n", name, s.why);
            break;
        case Headline::noneKnown:
            if (s.cutShort) {
                used = std::snprintf(text, room, "%s: nothing was cut: the image is cut short\n", name);
            } else if (s.disks == 1) {
                used = std::snprintf(text, room, "%s: nothing was cut: its disk is not the known disk\n", name);
            } else {
                used = std::snprintf(text, room, "%s: nothing was cut: none of its %d disks is the known disk\n", name,
                                     s.disks);
            }
            break;
        case Headline::changed:
            used = std::snprintf(text, room,
                                 "%s: the image changed while it was read, see the lines above; drop it again once "
                                 "nothing writes to it\n",
                                 name);
            break;
        case Headline::trouble:
            used = s.folderHolds ? std::snprintf(text, room,
                                                 "%s: not all went well, see the lines above; any files cut are in %s\n",
                                                 name, s.folder)
                                 : std::snprintf(text, room, "%s: not all went well, see the lines above; nothing was cut\n",
                                                 name);
            break;
        }
    }
    endAsLine(used, text, size);
}

void describeExplorerLeftOver(int left, int taken, char* text, int size, const Voice& voice)
{
    if (size < 2) {
        return;
    }
    endAsLine(sentenceLine(text, size, words(voice, Text::explorerLeftOver, left), {left, taken}), text, size);
}

void describeExplorerNotTaken(const char* image, char* text, int size)
{
    if (size < 2) {
        return;
    }
    const int used = std::snprintf(text, static_cast<std::size_t>(size), "  %s\n", fileName(image));
    endAsLine(used, text, size);
}
