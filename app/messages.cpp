/*
 * Turns the outcomes of a run into sentences in the user's language. The functions in namespace
 * say pick a catalogue sentence and hand it with its arguments to the Console, while the describe
 * functions write into a buffer the caller owns, for use inside a sentence, in the listing or in
 * Explorer's summaries. A ReadReport passes through describeSector and describeStop, or through
 * describeDamage, before its words become arguments of a larger sentence. The Voice asked of the
 * Console fixes language and encoding, so it must be that of the stream the words will go to. The
 * file keeps no state of its own beyond constant tables, two of which are indexed directly by enum
 * values.
 */
#include "messages.h"

#include <cstdio>
#include <cstring>

#include "catalogue.h"
#include "error_words.h"
#include "explorer_policy.h"
#include "format_text.h"
#include "language.h"
#include "verdict_words.h"
#include "output_file.h"
#include "quote.h"

namespace {

// Why a read ended, by ReadReport::Stop; sectorShort and readError take
// their figures and reason.
const Text readStopText[] = {
    Text::stopComplete,   Text::stopRefused,         Text::stopNoDisk,      Text::stopTrackAbsent,
    Text::stopTrackOutside, Text::stopNotFound,      Text::stopImageEndsBefore, Text::stopSectorShort,
    Text::stopImageEndsInside, Text::stopReadError,
};
// describeStop indexes the table with report.stop and no range check. The assertion catches a
// missing or surplus entry but not a wrong order, so a new Stop value needs its text at the same
// position as in the enum.
static_assert(sizeof readStopText / sizeof readStopText[0] == ReadReport::readError + 1,
              "a text for every way a read can end");

// Says `text` of a read that ended short: the file's `name` first when
// there is one, then the sector and why the read ended there.
void sayReadEnd(Console& console, Text text, const char* name, const ReadReport& report)
{
    // Both pieces are composed before the sentence is said, and say() uses them within the call,
    // so local buffers are enough.
    char sector[96];
    char why[160];
    const Voice voice = console.voice();
    describeSector(report.sector, sector, sizeof sector, voice);
    describeStop(report, why, sizeof why, voice);
    // The two forms pass different numbers of arguments, so the sentence given as `text` has to
    // match: name, sector and reason with a name, sector and reason without one. notCut and
    // noneCut use the first form, idCutShort and idReadError the second.
    if (name != nullptr) {
        console.say(Console::Lead::image, text, {name, sector, why});
    } else {
        console.say(Console::Lead::image, text, {sector, why});
    }
}

// What a command line can get wrong, by CommandLineProblem::Kind; each line
// is followed by the hint at --help.
const Text wrongText[] = {
    Text::wrongUnknownOption, Text::wrongUnknownOption, Text::wrongNeedsDirectory, Text::wrongNeedsDisks,
    Text::wrongDiskList,      Text::wrongTogether,      Text::wrongNotANumber,
};
// problem.kind is the index, so the entries keep the order of CommandLineProblem::Kind; the count
// is checked here, the order is not.
static_assert(sizeof wrongText / sizeof wrongText[0] == CommandLineProblem::notANumber + 1,
              "a sentence for every wrong command line");
// The highest disk is part of the sentence's wording and is not passed as an argument, so a change
// of maxDisk stops the build until the catalogue is changed with it.
static_assert(DiskSelection::maxDisk == 64, "the sentence of --disk names the highest disk");

// A list of disks is digits, commas, hyphens and blanks; `value` that holds
// anything else is no list at all (a directory, as unzip's -d takes).
bool looksLikeList(const char* value)
{
    // This looks at the characters and not at the syntax: "1,3-5" passes, "out" fails at its first
    // letter, and a malformed "3--" still passes as a list that was written wrongly.
    for (const char* at = value; *at != '\0'; ++at) {
        if ((*at < '0' || *at > '9') && *at != ',' && *at != '-' && *at != ' ') {
            return false;
        }
    }
    // An empty value passes the loop untouched, so it is ruled out here and counts as no list.
    return *value != '\0';
}

// The sentence for a name that was refused for what it is.
Text notAFileText(platform::NodeKind kind)
{
    // The default answers for kinds that have no sentence of their own, so a new NodeKind still
    // gets a general one.
    switch (kind) {
    case platform::NodeKind::terminal:
        return Text::stdinTerminal;
    case platform::NodeKind::fifo:
        return Text::notFileFifo;
    case platform::NodeKind::socket:
        return Text::notFileSocket;
    case platform::NodeKind::characterDevice:
        return Text::notFileCharacterDevice;
    case platform::NodeKind::blockDevice:
        return Text::notFileBlockDevice;
    default:
        return Text::notFile;
    }
}

// Why a part of a path is refused on Windows: of the directory, or of the
// image.
Text pathProblemText(platform::PathProblem problem, bool directory)
{
    // A device name is the default, so a problem added to PathProblem would be reported as one
    // until it has its own case.
    switch (problem) {
    case platform::PathProblem::trailingSpace:
        return directory ? Text::directoryTrailingSpace : Text::imageTrailingSpace;
    case platform::PathProblem::trailingDot:
        return directory ? Text::directoryTrailingDot : Text::imageTrailingDot;
    default:
        return directory ? Text::directoryDeviceName : Text::imageDeviceName;
    }
}

// The words for a file's note, as the lines, the listing and the JSON
// document give them; "" for none.
const char* noteWords(FileOutcome::Note note, const Voice& voice)
{
    switch (note) {
    case FileOutcome::isImage:
        return words(voice, Text::noteIsImage);
    case FileOutcome::heldByDirectory:
        return words(voice, Text::noteDirectory);
    case FileOutcome::heldByFifo:
        return words(voice, Text::noteFifo);
    case FileOutcome::heldByOther:
        return words(voice, Text::noteOther);
    case FileOutcome::danglingLink:
        return words(voice, Text::noteDangling);
    case FileOutcome::noFreeName:
        return words(voice, Text::noteNoFreeName);
    default:
        return "";
    }
}

// "; its temporary file T could not be removed: REASON" for a file whose
// temporary file stayed, into `text`; "" for one whose did not.
const char* temporaryLeftWords(const FileOutcome& file, OutputFolder* folder, char* text, int size,
                               const Voice& voice)
{
    // The text is ended before anything is tested, so a caller can append it to another text
    // whether or not a temporary file stayed; `size` must be at least 1.
    text[0] = '\0';
    // The path of the temporary file comes from the folder, so without one nothing can be named
    // and the text stays empty even if temporaryError is set. Listing::row passes no folder.
    if (file.temporaryError != 0 && folder != nullptr) {
        char shown[QuoteRing::slotSize];
        formatText(text, size, words(voice, Text::temporaryLeft),
                   {quoteName(folder->temporaryPathOf(file.row->name, file.temporaryAttempt), localeIsUtf8(), shown,
                              sizeof shown),
                    systemErrorWords(file.temporaryError, voice)});
    }
    return text;
}

// The directory as the lines name it: "." for the current one.
const char* shownDirectory(Console& console, const char* directory)
{
    // An empty name stands for the current directory and would leave a gap in the sentence.
    return console.quoted(*directory != '\0' ? directory : ".");
}

// What a disk's identification sector is, when the disk is not the known
// disk.
Text idSectorText(const DiskOutcome& disk)
{
    switch (idSectorOf(disk)) {
    case IdSector::absent:
        // An absent sector has two causes worth telling apart: a stop at an absent or outside
        // track means that there is no track to look in, and other stops mean that the track lacks
        // the sector.
        return disk.id.stop == ReadReport::trackAbsent || disk.id.stop == ReadReport::trackOutside
                   ? Text::idNoTrackZero
                   : Text::idNoSector;
    case IdSector::shortened:
        return Text::idShort;
    case IdSector::damaged:
        return Text::idDamagedUnsigned;
    case IdSector::present:
        break;
    }
    return Text::idOtherSignature;
}

}  // namespace

namespace say {

// The program name is an argument of the sentence itself, which is why no lead is put before the
// line.
void usage(Console& console)
{
    console.say(Console::Lead::none, Text::usage, {console.program()});
}

void wrongCommandLine(Console& console, const CommandLineProblem& problem)
{
    // problem.other may be null, but looksLikeList reads through the pointer and the sentence
    // takes it as an argument, so an empty text takes its place.
    const char* other = problem.other != nullptr ? problem.other : "";
    // A notDisks problem has two sentences. With "1,,2" the value is a list gone wrong and the
    // table's sentence is used; with "out" or an empty value the user probably meant something
    // else, and the sentence says that it is no list.
    const Text text = problem.kind == CommandLineProblem::notDisks && !looksLikeList(other)
                          ? Text::wrongDiskListNotList
                          : wrongText[problem.kind];
    console.say(Console::Lead::program, text, {problem.what, other});
    console.say(Console::Lead::none, Text::tryHelp, {console.program()});
}

void openFailed(Console& console, int error)
{
    // The Japanese line goes first and the reason follows as a line of its own; notAFile and
    // pathRefused keep the same order for an image.
    console.japanese(stderr, JapaneseLine::openFailure);
    // The system's words are passed as an argument to "%s" and not as the format, so a percent
    // sign in them is printed as it is.
    console.aboutImage("%s", systemErrorWords(error, console.voice()));
}

void notAFile(Console& console, platform::NodeKind kind)
{
    console.japanese(stderr, JapaneseLine::openFailure);
    console.say(Console::Lead::image, notAFileText(kind), {console.image()});
}

void pathRefused(Console& console, const RunOutcome& outcome, const char* directory)
{
    const char* part = console.quoted(outcome.pathPart);
    const Text text = pathProblemText(outcome.pathProblem, outcome.pathIsDirectory);
    // A refused directory concerns the run and not an image, so it is said with the program's
    // lead, names the whole directory beside the refused part, and leaves out the Japanese open
    // failure.
    if (outcome.pathIsDirectory) {
        console.say(Console::Lead::program, text, {console.quoted(directory), part});
        return;
    }
    console.japanese(stderr, JapaneseLine::openFailure);
    console.say(Console::Lead::image, text, {part});
}

void waitingForDirectory(Console& console, const char* directory)
{
    console.say(Console::Lead::program, Text::waitingForDirectory, {shownDirectory(console, directory)});
}

void directoryUnlockable(Console& console, const char* directory)
{
    console.say(Console::Lead::program, Text::directoryUnlockable, {shownDirectory(console, directory)});
}

void folderNotHeld(Console& console, const char* directory, int error)
{
    console.say(Console::Lead::program, Text::folderNotHeld,
                {shownDirectory(console, directory), systemErrorWords(error, console.voice())});
}

void leftoversRemoved(Console& console, const char* directory, int count)
{
    // The count is given twice: first to choose the singular or plural form of the sentence, then
    // as the figure shown in it.
    console.say(Console::Lead::program, Text::leftoversRemoved, count, {shownDirectory(console, directory), count});
}

void notD88(Console& console, const ImageVerdict& verdict)
{
    char why[512];
    describeVerdict(verdict, why, sizeof why, console.voice());
    console.say(Console::Lead::image, Text::notD88, {why});
}

void forcedImplausible(Console& console, const ImageVerdict& verdict)
{
    char why[512];
    describeVerdict(verdict, why, sizeof why, console.voice());
    console.say(Console::Lead::image, Text::forcedImplausible, {why});
}

// With one disk the sentence can say what is wrong with its identification sector, taken from
// `only`. With several disks the reasons may differ, so just their number is given and `only` is
// not used.
void notKnown(Console& console, const DiskOutcome& only, int disks, bool offerForce)
{
    if (disks == 1) {
        console.say(Console::Lead::image, offerForce ? Text::notKnownOneOffer : Text::notKnownOne,
                    {words(console.voice(), idSectorText(only))});
    } else {
        console.say(Console::Lead::image, offerForce ? Text::notKnownManyOffer : Text::notKnownMany, {disks});
    }
}

void forcedNotKnown(Console& console, const DiskOutcome& disk)
{
    console.say(Console::Lead::image, Text::forcedNotKnown, {words(console.voice(), idSectorText(disk))});
}

void idCutShort(Console& console, const ReadReport& id)
{
    sayReadEnd(console, Text::idCutShort, nullptr, id);
}

}  // namespace say

namespace {

// The sentence of the catalogue for a test of `taken` disks of which
// `notWhole` files are not whole.
void notWholeSentence(const Voice& voice, int taken, int notWhole, char* line, int size)
{
    // Each disk taken contributes cutCount files, so "none whole" is reached when notWhole equals
    // taken times cutCount. Two disks with cutCount files not whole are therefore "some", although
    // that would be none of a single disk.
    const int files = taken * cutCount;
    if (taken == 1) {
        if (notWhole >= files) {
            formatText(line, size, words(voice, Text::testNoneWhole), {});
        } else {
            // Where a count is passed to words(), it selects the grammatical form, and it is the
            // count of files not whole, not the total.
            formatText(line, size, words(voice, Text::testSomeNotWhole, notWhole), {notWhole});
        }
    } else if (notWhole >= files) {
        formatText(line, size, words(voice, Text::testNoneWholeOfDisks), {files, taken});
    } else {
        formatText(line, size, words(voice, Text::testSomeNotWholeOfDisks, notWhole), {notWhole, files, taken});
    }
}

}  // namespace

namespace say {

// The verdict of a test goes to standard output, unlike the diagnostics, so the voice is that of
// stdout and the line is put together here from the image name, a colon and the sentence.
void testVerdict(Console& console, int taken, int notWhole, bool changed)
{
    const Voice voice = console.voice(stdout);
    char line[256];
    // The order of the tests matters. With no disk taken notWhole can be 0 as well, which would
    // otherwise read as everything being whole; a changed image comes next, because it makes the
    // counts unreliable whatever they are.
    if (taken == 0) {
        formatText(line, sizeof line, words(voice, Text::testNoDisk), {});
    } else if (changed) {
        formatText(line, sizeof line, words(voice, Text::testChanged), {});
    } else if (taken == 1 && notWhole == 0) {
        formatText(line, sizeof line, words(voice, Text::testAllWhole), {});
    } else if (notWhole == 0) {
        formatText(line, sizeof line, words(voice, Text::testAllWholeOfDisks), {taken});
    } else {
        notWholeSentence(voice, taken, notWhole, line, sizeof line);
    }
    console.outWords(console.image());
    console.outWords(": ");
    console.outWords(line);
    console.outWords("\n");
}

void diskPastLast(Console& console, int highest, int disks)
{
    // `disks` is both the count that picks the form and the second figure, so the wording agrees
    // with how many disks the image has and not with the number asked for.
    console.say(Console::Lead::image, Text::diskPastLast, disks, {highest, disks});
}

void chosenNotKnown(Console& console, const RunOutcome& outcome, const int* chosen, int count, bool offerForce)
{
    // `chosen` holds 0-based disk indexes: chosen[0] = 2 looks up outcome.disks[2] and is shown as
    // disk 3. The array is read when count is 1, and otherwise the count alone is said.
    if (count == 1) {
        console.say(Console::Lead::image, offerForce ? Text::chosenNotKnownOneOffer : Text::chosenNotKnownOne,
                    {chosen[0] + 1, words(console.voice(), idSectorText(outcome.disks[chosen[0]]))});
    } else {
        console.say(Console::Lead::image, offerForce ? Text::chosenNotKnownManyOffer : Text::chosenNotKnownMany,
                    {count});
    }
}

void moreDisks(Console& console, int indexed)
{
    console.say(Console::Lead::image, Text::moreDisks, {indexed});
}

void changed(Console& console)
{
    console.say(Console::Lead::image, Text::imageChanged, {});
}

void filesReplaced(Console& console, int last, int first, int earlier)
{
    // `last` and `first` are 0-based and shown from 1. With last = 2, first = 0 and earlier = 1
    // the figures are 3 and 1; with earlier = 2 they are 3, 2 and 1, the middle one being the
    // number of earlier disks.
    if (earlier == 1) {
        console.say(Console::Lead::image, Text::filesReplaced, {last + 1, first + 1});
        return;
    }
    console.say(Console::Lead::image, Text::filesReplacedOfMany, {last + 1, earlier, first + 1});
}

void headerUnreadable(Console& console, int error)
{
    // An error of 0 means that no system call failed and the header simply ended early, so there
    // are no system words to give.
    if (error == 0) {
        console.say(Console::Lead::image, Text::headerShorter, {});
        return;
    }
    console.say(Console::Lead::image, Text::headerUnreadable, {systemErrorWords(error, console.voice())});
}

void idReadError(Console& console, const ReadReport& id)
{
    sayReadEnd(console, Text::idReadError, nullptr, id);
}

void idDamaged(Console& console, const ReadReport& id)
{
    char sector[96];
    char status[64];
    const Voice voice = console.voice();
    // The address comes from id.damaged, the sector that was read with an error, and not from
    // id.sector, which sayReadEnd uses for the place where a read ended.
    describeSector(id.damaged, sector, sizeof sector, voice);
    // describeDriveStatus may return a catalogue text and leave `status` unwritten, so its result
    // is what is passed on.
    console.say(Console::Lead::image, Text::idDamaged,
                {sector, describeDriveStatus(id.damagedStatus, status, sizeof status, voice)});
}

void directoryFailed(Console& console, const char* directory, int error)
{
    console.say(Console::Lead::program, Text::directoryFailed,
                {console.quoted(directory), systemErrorWords(error, console.voice())});
}

void recognised(Console& console)
{
    console.japanese(stdout, JapaneseLine::recognition);
}

void cutting(Console& console, const char* name)
{
    char line[64];
    // One byte is held back from formatText for the line end. The buffer has 64 bytes, so text of
    // up to 62 bytes is followed by its newline at index 62 at the latest and the terminator at
    // 63; a negative result puts both at those last two places.
    const int used = formatText(line, sizeof line - 1, words(console.voice(stdout), Text::cutting), {name});
    const int end = used >= 0 ? used : static_cast<int>(sizeof line) - 2;
    line[end] = '\n';
    line[end + 1] = '\0';
    console.outWords(line);
}

// Says what there is to say about one file's writing. The note is looked at first, because a name
// held by something else explains the outcome better than the state; the state decides for a plain
// note or for noFreeName.
void writeNoted(Console& console, OutputFolder& folder, const FileOutcome& file)
{
    const Voice voice = console.voice();
    char left[1024];
    // The words for a leftover temporary file are composed ahead of the switch, as several
    // sentences take them as their last argument; they are empty when none stayed.
    temporaryLeftWords(file, &folder, left, sizeof left, voice);
    const char* shown = console.quoted(folder.pathOf(file.row->name));
    switch (file.note) {
    case FileOutcome::isImage:
        console.say(Console::Lead::image, Text::isImageNotReplaced, {shown});
        return;
    case FileOutcome::heldByDirectory:
    case FileOutcome::heldByFifo:
    case FileOutcome::heldByOther:
        console.say(Console::Lead::program, Text::heldNotWritten, {shown, noteWords(file.note, voice), left});
        return;
    case FileOutcome::danglingLink:
        console.say(Console::Lead::program, Text::danglingNotReplaced, {shown, noteWords(file.note, voice), left});
        return;
    case FileOutcome::plainly:
    case FileOutcome::noFreeName:
        break;
    }
    // noFreeName reaches this switch too, and under notWritten its note replaces the words of
    // writeFailureWords as the reason.
    switch (file.state) {
    case FileOutcome::notWritten:
        console.say(Console::Lead::program, Text::cannotWrite,
                    {shown,
                     file.note == FileOutcome::noFreeName ? noteWords(file.note, voice)
                                                          : writeFailureWords(file, voice),
                     left});
        break;
    case FileOutcome::kept:
        if (file.temporaryError != 0) {
            console.say(Console::Lead::program, Text::keptTemporaryLeft, {shown, left});
        } else {
            console.say(Console::Lead::program, Text::keptPlain, {shown});
        }
        break;
    // In the remaining states nothing is said here unless a temporary file stayed behind, so a
    // file that was cut without trouble adds no line to standard error.
    default:
        if (file.temporaryError != 0) {
            console.say(Console::Lead::program, Text::cutTemporaryLeft,
                        {shown, console.quoted(folder.temporaryPathOf(file.row->name, file.temporaryAttempt)),
                         systemErrorWords(file.temporaryError, voice)});
        }
        break;
    }
}

void damage(Console& console, const char* name, const ReadReport& report)
{
    char text[256];
    describeDamage(report, text, sizeof text, console.voice());
    console.say(Console::Lead::image, Text::fileDamaged, {name, text});
}

void notCut(Console& console, const char* name, const ReadReport& report)
{
    sayReadEnd(console, Text::notCut, name, report);
}

void noneCut(Console& console, const char* firstName, const ReadReport& firstReport)
{
    sayReadEnd(console, Text::noneCut, firstName, firstReport);
}

// The interrupt functions write nothing themselves. They set the sentence an interrupt would use
// from then on, so a caller has to call the fitting one before the run enters the stage it
// describes.
void interruptBeforeAnyFile(Console& console, bool writes)
{
    console.prepareInterrupt(writes ? Text::interruptedBeforeFile : Text::interrupted, 1, {});
}

void interruptDuring(Console& console, const char* name, int after)
{
    // `after` is the number of files still to come. At 0 the sentence for the last file is used,
    // so the other one never has to speak of no files; with 3 it gets the name and 3, in the form
    // for 3.
    if (after == 0) {
        console.prepareInterrupt(Text::interruptedDuringLast, 1, {name});
        return;
    }
    console.prepareInterrupt(Text::interruptedWithFilesAfter, after, {name, after});
}

void interruptBetweenFiles(Console& console)
{
    console.prepareInterrupt(Text::interruptedBetween, 1, {});
}

void help(Console& console)
{
    const Voice voice = console.voice(stdout);
    console.outWords(words(voice, Text::help));
    // The closing words depend on where the platform keeps the manual, so they are a separate text
    // after the common help.
    console.outWords(words(voice, platform::manualIsReadme() ? Text::helpSeeReadme : Text::helpSeeManPage));
}

// The pieces are joined at compile time, so D88CUT_VERSION has to be defined as a quoted string
// literal.
const char versionText[] = "d88cut " D88CUT_VERSION "\n";

}  // namespace say

void describeStop(const ReadReport& report, char* text, int size, const Voice& voice)
{
    switch (report.stop) {
    case ReadReport::sectorShort:
        // The size a sector should have is 128 shifted left by its n, so n = 3 gives 1024. The
        // bounds keep the shift inside a 32-bit int: n = 23 gives 1073741824 and 24 would
        // overflow. Outside 0 to 23, which an image may well contain, 0 is shown.
        formatText(text, size, words(voice, Text::stopSectorShort, report.dataSize),
                   {report.dataSize, report.sector.n >= 0 && report.sector.n <= 23 ? 128 << report.sector.n : 0});
        break;
    case ReadReport::readError:
        formatText(text, size, words(voice, Text::stopReadError), {systemErrorWords(report.errorNumber, voice)});
        break;
    // These reasons take no arguments, so the table entry is the whole text. sectorShort and
    // readError also have entries, which keep the positions right but are not reached from here.
    default:
        formatText(text, size, words(voice, readStopText[report.stop]), {});
        break;
    }
}

void describeDamage(const ReadReport& report, char* text, int size, const Voice& voice)
{
    char sector[96];
    char status[64];
    describeSector(report.damaged, sector, sizeof sector, voice);
    const char* drive = describeDriveStatus(report.damagedStatus, status, sizeof status, voice);
    // One damaged sector is described and the others are counted: damagedCount = 4 gives that
    // sector, its status and 3 more. The form follows the 3 and not the 4.
    if (report.damagedCount > 1) {
        const int more = report.damagedCount - 1;
        formatText(text, size, words(voice, Text::readWithDamageAndMore, more), {sector, drive, more});
        return;
    }
    formatText(text, size, words(voice, Text::readWithDamage), {sector, drive});
}

void describeSector(const SectorAddress& sector, char* text, int size, const Voice& voice)
{
    formatText(text, size, words(voice, Text::sectorAddress), {sector.track, sector.c, sector.h, sector.r, sector.n});
}

// Returns either a catalogue text, leaving `text` untouched, or `text` itself for a status without
// a name. Callers must use the returned pointer and keep `text` alive as long as they do.
const char* describeDriveStatus(int status, char* text, int size, const Voice& voice)
{
    switch (status) {
    case DriveStatus::idCrcError:
        return words(voice, Text::driveIdCrcError);
    case DriveStatus::dataCrcError:
        return words(voice, Text::driveDataCrcError);
    case DriveStatus::noAddressMark:
        return words(voice, Text::driveNoAddressMark);
    case DriveStatus::noDataMark:
        return words(voice, Text::driveNoDataMark);
    default: {
        char hex[8];
        // The mask keeps the low eight bits, so the result is four characters and fits `hex` even
        // for a negative or oversized status; -1 would show as 0xFF.
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(status) & 0xFFu);
        formatText(text, size, words(voice, Text::driveStatus), {hex});
        return text;
    }
    }
}

void describeReadFailure(const ReadReport& report, char* text, int size, const Voice& voice)
{
    char sector[96];
    describeSector(report.sector, sector, sizeof sector, voice);
    char why[160];
    describeStop(report, why, sizeof why, voice);
    formatText(text, size, words(voice, Text::readFailure), {sector, why});
}

// Returns the state as a fixed English word, the same in every language because scripts read it,
// and writes the explanation for people into `detail`. The words returned are literals and need no
// freeing; changing one changes the listing's STATE column.
const char* describeFileState(const FileOutcome& file, OutputFolder* folder, char* detail, int size,
                              const Voice& voice)
{
    // `detail` is ended at once, so it holds a valid text on every path; `size` must be at least
    // 1.
    detail[0] = '\0';
    char left[1024];
    temporaryLeftWords(file, folder, left, sizeof left, voice);
    switch (file.state) {
    case FileOutcome::notCut:
        describeReadFailure(file.read, detail, size, voice);
        return "not-cut";
    case FileOutcome::damaged:
        describeDamage(file.read, detail, size, voice);
        return "damaged";
    case FileOutcome::kept:
        // The reason comes first and the temporary file's words follow directly, since those bring
        // their own separator. A plain note means that the file was kept because it already
        // exists. Text that does not fit is cut off by snprintf.
        std::snprintf(detail, static_cast<std::size_t>(size), "%s%s",
                      file.note != FileOutcome::plainly ? noteWords(file.note, voice)
                                                        : words(voice, Text::noteFileExists),
                      left);
        return "kept";
    case FileOutcome::notWritten:
        std::snprintf(detail, static_cast<std::size_t>(size), "%s%s",
                      file.note != FileOutcome::plainly ? noteWords(file.note, voice) : writeFailureWords(file, voice),
                      left);
        return "not-written";
    default:
        // The words of the temporary file that stayed, without the English
        // lead "; " (a lead of another language is kept whole).
        std::snprintf(detail, static_cast<std::size_t>(size), "%s",
                      left[0] == ';' && left[1] == ' ' ? left + 2 : left);
        return "cut";
    }
}

const char* explorerUsage(const Voice& voice)
{
    return words(voice, Text::explorerUsage);
}

const char* explorerPrompt(const Voice& voice)
{
    return words(voice, Text::explorerPrompt);
}

namespace {

// Where the file name of `path` starts: after the last separator, or after
// the drive of "C:name".
const char* fileName(const char* path)
{
    // `start` moves on at each separator, so the last one wins: "C:\a\b.d88" gives "b.d88" and
    // "C:b.d88" gives "b.d88" through the colon at index 1. The result points into `path`, and a
    // path ending in a separator gives an empty name.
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
    // formatText gets one byte less than the buffer has, which leaves room for the newline: with
    // size 10 the text takes at most 8 bytes, the newline lands at index 8 and the terminator at
    // 9.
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
    // Takes a negative length or one that reaches the end of the buffer, as snprintf returns for a
    // cut text. With size 10 a line that just fits has length 9 and is caught as well, but the
    // newline at 8 and the terminator at 9 are already there, so nothing changes. `size` must be
    // at least 2.
    if (used < 0 || used > size - 2) {
        text[size - 2] = '\n';
        text[size - 1] = '\0';
    }
}

}  // namespace

void describeExplorerStart(const char* image, const char* folder, bool first, char* text, int size,
                           const Voice& voice)
{
    // Three bytes are the least that hold the blank line's newline, the sentence's newline and the
    // terminator; below that the buffer is left as it was.
    if (size < 3) {
        return;
    }
    // A blank line between one image's lines and the next's.
    const int lead = first ? 0 : 1;
    // Written in both cases: for the first image the sentence starts at index 0 and overwrites it,
    // for later ones it starts at index 1 and the newline stays.
    text[0] = '\n';
    const int used = sentenceLine(text + lead, size - lead, words(voice, Text::explorerStart), {image, folder});
    // The length is counted from the start of `text`, so the leading newline is added; a failure
    // stays -1, as -1 + 1 would look like an empty line that fitted.
    endAsLine(used < 0 ? -1 : used + lead, text, size);
}

namespace {

// The sentence of an image's summary, by how its run ended.
Text summaryText(const explorer::ImageSummary& s)
{
    // Tested first because the other sentences may name the folder; past this point s.folder is
    // not null, which describeExplorerImage relies on when it passes it.
    if (s.folder == nullptr) {
        return Text::explorerNoFolder;
    }
    // This has to come before the switch, where the same headline would give the sentence for a
    // file that is no image.
    if (s.archive && s.status == statusNoneTaken && s.headline == Headline::notD88) {
        return Text::explorerArchiveWithoutImage;
    }
    switch (s.headline) {
    case Headline::complete:
        return s.forced > 0 ? Text::explorerCompleteForced : Text::explorerComplete;
    case Headline::damaged:
        return Text::explorerDamaged;
    case Headline::someNotCut:
        return Text::explorerSomeNotCut;
    case Headline::notD88:
        // A pipe is no advice for someone who dropped a file.
        return isArchive(s.kind) ? Text::explorerArchiveNotImage : Text::explorerNotD88;
    case Headline::noneKnown:
        // A cut-short image is told ahead of the number of disks, so it gets that sentence even
        // when it holds a single disk.
        return s.cutShort ? Text::explorerCutShort : s.disks == 1 ? Text::explorerNotKnown : Text::explorerNoneKnown;
    case Headline::changed:
        return Text::explorerChanged;
    case Headline::trouble:
        break;
    }
    // Reached for trouble alone among the listed headlines; whether the folder holds files decides
    // between the two sentences.
    return s.folderHolds ? Text::explorerTroubleSomeCut : Text::explorerTroubleNoneCut;
}

}  // namespace

void describeExplorerImage(const explorer::ImageSummary& s, char* text, int size, const Voice& voice)
{
    if (size < 2) {
        return;
    }
    const char* name = fileName(s.image);
    const Text sentence = summaryText(s);
    // Two of the sentences vary with a number, and the form must follow the figure that is shown:
    // damaged files for one, files not cut for the other. The rest use the form for 1.
    const long count = sentence == Text::explorerDamaged ? s.damaged : sentence == Text::explorerSomeNotCut ? s.notCut : 1;
    const char* said = words(voice, sentence, count);
    int used = 0;
    // The switch is on the sentence and not on the headline, because one headline can lead to
    // several sentences with different arguments. Their order here has to match what the catalogue
    // text expects: the folder comes before the count for damaged files and after it for files not
    // cut.
    switch (sentence) {
    case Text::explorerDamaged:
        used = sentenceLine(text, size, said, {name, s.folder, s.damaged});
        break;
    case Text::explorerSomeNotCut:
        used = sentenceLine(text, size, said, {name, s.notCut, s.folder});
        break;
    case Text::explorerArchiveNotImage:
        used = sentenceLine(text, size, said, {name, kindWords(s.kind, voice)});
        break;
    case Text::explorerNotD88:
        used = sentenceLine(text, size, said, {name, s.why});
        break;
    case Text::explorerNoneKnown:
        used = sentenceLine(text, size, said, {name, s.disks});
        break;
    default:
        // The folder is null here just for the sentence that none could be made, and an empty text
        // then fills the argument.
        used = sentenceLine(text, size, said, {name, s.folder != nullptr ? s.folder : ""});
        break;
    }
    endAsLine(used, text, size);
}

void describeExplorerLeftOver(int left, int taken, char* text, int size, const Voice& voice)
{
    if (size < 2) {
        return;
    }
    // The form follows the number left over, and a result of -1 from sentenceLine goes straight to
    // endAsLine, which closes the line.
    endAsLine(sentenceLine(text, size, words(voice, Text::explorerLeftOver, left), {left, taken}), text, size);
}

void describeExplorerNotTaken(const char* image, char* text, int size)
{
    if (size < 2) {
        return;
    }
    // snprintf returns the length the whole line would have had, which is how endAsLine learns of
    // a cut: with size 10 a 12-byte name gives 2 + 12 + 1 = 15, so the newline is put back at
    // index 8.
    const int used = std::snprintf(text, static_cast<std::size_t>(size), "  %s\n", fileName(image));
    endAsLine(used, text, size);
}
