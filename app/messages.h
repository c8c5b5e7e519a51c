// Every sentence the tool says, to the console, in the listing and in
// Explorer's summary: the words for each part of a run's outcome.
#ifndef D88CUT_APP_MESSAGES_H
#define D88CUT_APP_MESSAGES_H

#include "catalogue.h"
#include "archive_reader.h"
#include "d88_image.h"
#include "lines.h"
#include "options.h"
#include "outcome.h"
#include "output_file.h"

namespace say {

// The command line.
void usage(Console& console);
// What is wrong with it, then the hint at --help.
void wrongCommandLine(Console& console, const CommandLineProblem& problem);
// --help, in the user's words, to standard output.
void help(Console& console);
extern const char versionText[];

// The image as a whole.
void openFailed(Console& console, int error);
// Not opened for not being a file: what it is (RunOutcome::refused).
void notAFile(Console& console, platform::NodeKind kind);
// The image's or the directory's path holds a part Windows would change.
void pathRefused(Console& console, const RunOutcome& outcome, const char* directory);
// Another run writes into the directory; this one waits.
void waitingForDirectory(Console& console, const char* directory);
// The directory may be written but not read: no lock can be taken on it.
void directoryUnlockable(Console& console, const char* directory);
// Windows: the folder could not be held open while the run writes.
void folderNotHeld(Console& console, const char* directory, int error);
// The run removed `count` temporary files that a stopped run left there.
void leftoversRemoved(Console& console, const char* directory, int count);
void notD88(Console& console, const ImageVerdict& verdict);
void forcedImplausible(Console& console, const ImageVerdict& verdict);
// `offerForce`: the line ends by saying that -f cuts it anyway.
void notKnown(Console& console, int disks, bool offerForce);
// Disks (0-based, `count` of them, of `diskCount`) that were cut because
// the run was forced, though they lack the signature.
void forcedNotKnown(Console& console, const int* disks, int count, int diskCount);
void moreDisks(Console& console, int indexed);
// --disk named disk `highest`, past the last of `disks`.
void diskPastLast(Console& console, int highest, int disks);
// None of the disks --disk chose (0-based, `count` of them) is the known disk.
void chosenNotKnown(Console& console, const int* chosen, int count, bool offerForce);
void changed(Console& console);

// A disk.
void headerUnreadable(Console& console, int error);
void idReadError(Console& console, const ReadReport& id);
void idDamaged(Console& console, const ReadReport& id);
void idCutShort(Console& console, const ReadReport& id);
void directoryFailed(Console& console, const char* directory, const char* reason);
void recognised(Console& console);

// The closing line of a test, on standard output: "IMAGE: all fifty files
// are whole", "IMAGE: 3 of the fifty files are not whole", ...
void testVerdict(Console& console, int taken, int notWhole, bool changed);

// A file.
void cutting(Console& console, const char* name);
// A file not written, or kept, for what had its name (FileOutcome::note),
// and a temporary file that stayed; `path` as lines name the output.
void writeNoted(Console& console, OutputFolder& folder, const FileOutcome& file);
void damage(Console& console, const char* name, const ReadReport& report);
void notCut(Console& console, const char* name, const ReadReport& report);
void noneCut(Console& console, const char* firstName, const ReadReport& firstReport);

// What an interrupt says from now on.
void interruptBeforeAnyFile(Console& console, bool writes);
void interruptDuring(Console& console, const char* name, int after);
void interruptBetweenFiles(Console& console);

// An archive and its members; the console names the member (or the archive,
// for the archive's own lines).
void memberProtected(Console& console);
void memberDamaged(Console& console, const char* reason);
void memberTooLarge(Console& console, long long limit);
void memberNotSpooled(Console& console, int error);
void memberNested(Console& console, ContentKind kind);
void memberNotImage(Console& console, ContentKind kind);
void archiveBroken(Console& console, const char* reason);
// `held`: the members' names, joined by ", ".
void archiveWithoutImage(Console& console, ArchiveKind kind, const char* held);
void tooManyImages(Console& console, int cut);

}  // namespace say

// The kind of an archive: "zip", "lzh", "7z", ..., for scripts; and in
// words: "a ZIP archive", "an LZH archive", "a gzip file".
const char* archiveKindName(ArchiveKind kind);
const char* archiveKindWords(ArchiveKind kind);
// What kept a member from being read, for the JSON document: "protected by
// a password", "larger than a D88 image can be", or the system's reason
// (`error`) for a temporary file that could not be written.
void describeMemberProblem(ArchiveMember::State state, int error, char* text, int size);

// Why a read ended, in words, for a line that names the sector first:
// "sector (track T, C c, H h, R r, N n): REASON". Writes into `text`.
void describeReadFailure(const ReadReport& report, char* text, int size);

// Why a read ended, without the sector: "its track is absent from the disk".
void describeStop(const ReadReport& report, char* text, int size);

// The words for a run that came from damaged sectors: "sector (...) was read
// with STATUS[ (and M more damaged sectors)]" as `voice` says it. Writes
// into `text`.
void describeDamage(const ReadReport& report, char* text, int size, const Voice& voice = englishVoice);

// The sector in the form "(track T, C c, H h, R r, N n)".
void describeSector(const SectorAddress& sector, char* text, int size);

// A drive status that is an error, in words ("a CRC error in the data
// field", ..., "drive status 0x5A").
const char* describeDriveStatus(int status, char* text, int size);

// The word for a file's state as the listing and the JSON document give it
// (cut, damaged, not-cut, kept, not-written), and its detail into `detail`.
const char* describeFileState(const FileOutcome& file, OutputFolder* folder, char* detail, int size);

// Explorer's window: what a double-click shows, the prompt it waits at, the
// line before each image, the summary of each image and of the files that
// were dropped but not taken.
namespace explorer {
struct ImageSummary;
}
extern const char explorerUsageText[];
extern const char explorerPromptText[];
void describeExplorerStart(const char* image, const char* folder, bool first, char* text, int size);
// The summary's sentences and the line on the files left over are in
// `voice`'s words.
void describeExplorerImage(const explorer::ImageSummary& summary, char* text, int size,
                           const Voice& voice = englishVoice);
void describeExplorerLeftOver(int left, int taken, char* text, int size, const Voice& voice = englishVoice);
void describeExplorerNotTaken(const char* image, char* text, int size);

#endif
