// The console's lines that no run here can reach (Windows' own, the
// system's errors a test cannot cause, a member too large to make) and the
// words for every kind of file and archive: said by the reporters of an
// outcome built in the test, in English and in Japanese.
#include <gtest/gtest.h>


#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "console_lines.h"
#include "exit_status.h"
#include "explorer_policy.h"
#include "lines.h"
#include "messages.h"
#include "test_support.h"
#include "verdict_words.h"

namespace {

// What a reporter says, in UTF-8 in either language: the lines it prints,
// then the text it gives back.
struct ReporterRow {
    // Label for the row, used by the test only in its SCOPED_TRACE text, so a failed comparison
    // names its case. It takes no part in the comparison itself.
    const char* what;
    // Runs one reporter on the console it is handed. Text printed to stdout or stderr is captured
    // around the call, and the returned string is added after it, so a reporter that only prints
    // must return an empty string or its expected text would no longer match.
    std::function<std::string(Console&)> say;
    // The whole expected output in UTF-8, newlines included, since the comparison is for equality
    // and not for a part of the text. Both pointers refer to string literals, so rows can be
    // copied freely and nothing here is owned.
    const char* english;
    const char* japanese;
};

// Turns a catalogue language name such as "en" or "ja" into its position in catalogueLanguages,
// the number that ConsoleRoom::language takes. Looking it up by name keeps the test independent of
// the order in which the catalogue lists its languages.
int languageIndex(const char* name)
{
    for (int i = 0; i < catalogueLanguageCount; ++i) {
        if (std::strcmp(catalogueLanguages[i].name, name) == 0) {
            return i;
        }
    }
    // A name the catalogue does not hold yields the first language rather than an error. The test
    // would then show it as a text mismatch, not as a failed lookup.
    return 0;
}

// `text`, in the encoding the process writes in, as UTF-8.
std::string toUtf8(const std::string& text)
{
    // Asked for on each call, because the same table of UTF-8 expectations has to hold whichever
    // encoding the process writes in. UTF-8 output is returned unchanged.
    const platform::TextEncoding encoding = platform::textEncoding();
    if (encoding == platform::TextEncoding::utf8) {
        return text;
    }
    // Only EUC-JP is told apart here; whatever else is not UTF-8 is read as CP932. An encoding
    // added to platform::TextEncoding needs its own branch, or its bytes would be decoded as CP932
    // and the Japanese rows would fail.
    return support::recoded(text, "UTF-8", encoding == platform::TextEncoding::eucJp ? "EUC-JP" : "CP932");
}

// Shared by the consoles that said() builds one after another, and at namespace scope so that it
// outlives each of them. The language left in it by one call is still there at the next, which is
// why said() sets it every time before a reporter runs.
ConsoleRoom room;

// Runs one row in one language and returns all it produced as UTF-8. It builds a new console,
// names the image, captures both streams around row.say, then joins the captured text with the
// returned text. Both captures are closed before it returns, so what googletest prints about a
// failed expectation is not swallowed.
std::string said(const ReporterRow& row, lines::Language language)
{
    Console console("d88cut", room);
    // Must come before row.say, since the row takes its words through this console. Any language
    // other than English is looked up as "ja", so a third lines::Language would need a change here
    // as well as in the two places that pick between row.english and row.japanese.
    room.language = languageIndex(language == lines::Language::english ? "en" : "ja");
    // This name is what the expected lines carry after the program's, as in "d88cut: IMAGE: not a
    // file; nothing was read". The rows about an output directory show "OUT" in the same place
    // instead.
    console.setImage("IMAGE");
    // Both streams are captured, so a row need not say which one its reporter writes to.
    // googletest allows one capture per stream at a time, so a reporter must not start its own.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string given = row.say(console);
    // Pushes out what the C library may still hold in its buffers before the captures are read.
    // Text left in a buffer could be missing from this row and turn up in the output of a later
    // one.
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The order is fixed: stdout, then stderr, then the returned text, whatever order they were
    // produced in. A reporter that writes to both streams must therefore have its stdout text
    // first in the expected string. The joined text is recoded as one, so the returned part has to
    // be in the process's encoding too, just like the printed parts.
    return toUtf8(out + err + given);
}

// A disk that is not the known disk, for what its identification sector is.
DiskOutcome& otherDisk(RunOutcome& outcome, int i)
{
    // The reference points into the outcome passed in, so it is good only while that outcome keeps
    // this disk. The rows call this right after resetting the shared outcome and use the result
    // before the next reset.
    DiskOutcome& disk = outcome.disks.fresh(i);
    // Counted from 0, while the words count from 1: the disk with index 1 is reported as "disk 2".
    disk.index = i;
    disk.headerRead = true;
    // This reason gives the words "(it has no track 0)" in the rows that speak of a single disk.
    // Another stop here would change the expected text of those rows in both languages.
    disk.id.stop = ReadReport::trackAbsent;
    return disk;
}

// One outcome serves all the rows that need one, so each of them assigns a new RunOutcome() before
// filling it in. Without that, the disks or the refused path of an earlier row would still be
// present, and a row's result would depend on its place in the table.
RunOutcome outcome;

// Builds the outcome of a refused path and has the reporter print it. The directory flag decides
// which name is used and how the line ends: "d88cut: IMAGE: ... nothing was read" for an image,
// "d88cut: OUT: ... nothing was made" for a directory. An image also gets the "ファイルをオープンできません."
// line first, in English as well as in Japanese.
std::string pathRefused(platform::PathProblem problem, bool directory, Console& console)
{
    outcome = RunOutcome();
    outcome.pathProblem = problem;
    outcome.pathIsDirectory = directory;
    // The line quotes the part and states what is wrong with it, so the sample has to suit the
    // problem: "NUL" for a device name, "a." for a trailing dot. Any other problem takes "a ",
    // which fits only the trailing space, so a new kind of problem needs its own sample.
    const char* part = problem == platform::PathProblem::reservedName ? "NUL"
                       : problem == platform::PathProblem::trailingDot ? "a."
                                                                       : "a ";
    // pathPart is an array inside the outcome, so the sample is copied into it and not pointed to.
    // The size given is that of the array; a longer sample would be cut to fit and still end in a
    // null.
    std::snprintf(outcome.pathPart, sizeof outcome.pathPart, "%s", part);
    say::pathRefused(console, outcome, "OUT");
    // The text was printed and is picked up by the capture in said(). The empty string is there so
    // that the call can stand inside SAYS, which needs a value to return.
    return "";
}

// Makes a verdict with a number in each field the words may quote, so one helper serves all the
// kinds and header parts. The kind and part choose the sentence and the rest only fills it in, so
// the numbers need not make the sentence true: offset 9,000 is quoted as lying "inside the disk
// header" although that header is 688 bytes long.
ImageVerdict verdictOf(ContentKind kind, HeaderPart part, int count)
{
    ImageVerdict verdict{};
    verdict.kind = kind;
    verdict.part = part;
    // The byte counts are large enough to show the grouping of digits, and differ from each other,
    // so a sentence that quoted the wrong one would not match: 327680 appears as "327,680", 348848
    // as "348,848", and 2000, the sector's data size, as "2,000".
    verdict.fileSize = 327680;
    verdict.diskSize = 348848;
    verdict.media = 0x55;
    verdict.track = 3;
    verdict.offset = 9000;
    verdict.sizeCode = 9;
    // Left to the caller because the English wording depends on it: 2 gives "its track 2 sectors"
    // and 1 gives "its track 1 sector".
    verdict.count = count;
    verdict.dataSize = 2000;
    return verdict;
}

// Gives the sentence for a kind of file in the console's language. Most rows need only the kind;
// those about a disk header name the part at fault as well, and one passes a count of 1 to get the
// singular.
std::string verdict(ContentKind kind, Console& console, HeaderPart part = HeaderPart::none, int count = 2)
{
    char text[512];
    // The words are written into the local buffer with its size as the limit, and the return below
    // copies them into a string before the buffer goes away. The buffer must hold the longest
    // sentence in either language, and Japanese text takes two or three bytes for most characters.
    describeVerdict(verdictOf(kind, part, count), text, sizeof text, console.voice());
    return text;
}

// Names a kind of archive in the console's language. Unlike the verdict sentences, the result is a
// bare noun phrase, such as "a ZIP archive", with no advice after it.
std::string archiveWords(ArchiveKind kind, Console& console)
{
    return archiveKindWords(kind, console.voice());
}

std::string stop(ReadReport::Stop how, Console& console)
{
    // Only the stop is filled in and the other fields keep their initial values. That is enough
    // for the three reasons the table asks about (complete, refused, noDisk), whose sentences
    // quote no track, sector or count. A reason whose words do quote one would need those fields
    // set too.
    ReadReport report{};
    report.stop = how;
    char text[256];
    describeStop(report, text, sizeof text, console.voice());
    return text;
}

// Takes an errno value as a plain number, so that errors the test cannot provoke can still be
// reported. Each expected text has the "ファイルをオープンできません." line first, then the image's name and the
// error's words. For ENXIO those words are the same English ones in both languages.
std::string openFailed(int error, Console& console)
{
    say::openFailed(console, error);
    return "";
}

// Explorer's summary of an image, of a summary changed by `change` from
// one whose every file was cut.
std::string summaryLine(Console& console, void (*change)(explorer::ImageSummary&, const Voice&))
{
    // Starts from the plain success that reads "a.d88: the fifty files are in C:\Disks\a". A row
    // then states only how it differs, so changing a value here changes the starting point of all
    // the summary rows.
    explorer::ImageSummary summary;
    // A full Windows path, of which the expected lines show only the last part, "a.d88". The
    // folder, by contrast, is shown whole.
    summary.image = "C:\\Disks\\a.d88";
    summary.folder = "C:\\Disks\\a";
    // Says that the folder has files in it. It matters to the rows about trouble, which end in
    // "any files cut are in C:\Disks\a" when it is true and in "nothing was cut" when it is false.
    summary.folderHolds = true;
    summary.status = 0;
    summary.headline = Headline::complete;
    summary.disks = 1;
    // Runs after the defaults, so that it can replace any of them, and before the summary is
    // described. The voice goes along for a change that must itself write text in the language
    // under test. The parameter is a plain function pointer, so the lambdas given for it cannot
    // capture anything.
    change(summary, console.voice());
    char text[1024];
    describeExplorerImage(summary, text, sizeof text, console.voice());
    return text;
}

// Wraps an expression in a lambda, so the reporter runs when said() calls the row and not while
// the table is being built. The argument must refer to the console by the name `console`, which is
// the lambda's parameter. Commas in the argument have to sit inside parentheses, as they do within
// a summaryLine(...) call; commas protected only by braces would split the macro's arguments.
#define SAYS(call) [](Console & console) { return call; }
// For a reporter that returns nothing of use: the call is a statement of its own, and the empty
// string leaves the captured output as the row's whole text.
#define PRINTS(call) [](Console & console) { call; return std::string(); }

// Builds the table anew on each call. Both the test and lines::reporterExpectations take it from
// here, so the texts compared and the texts handed out cannot drift apart. Building it runs no
// reporter and prints nothing, since each row holds only a function to be called later.
std::vector<ReporterRow> reporterRows()
{
    // A row depends on no other, as those that use the shared outcome reset it first, so rows may
    // be added or moved freely. Where an English text opens with "ファイルをオープンできません.", that is
    // intended: this line is expected in Japanese in both languages, and only the line below it is
    // translated.
    return {
        // Windows: a path that names what Windows would change, a folder
        // not held, --help.
        {"an image's part ending in a space", SAYS(pathRefused(platform::PathProblem::trailingSpace, false, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: 'a ' ends in a space, which Windows drops from a name; nothing was read\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: 'a ' は空白で終わっています。Windows は名前の末尾の空白を取り除きます。何も読んでいません\n"},
        {"an image's part ending in a dot", SAYS(pathRefused(platform::PathProblem::trailingDot, false, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: 'a.' ends in a dot, which Windows drops from a name; nothing was read\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: 'a.' はドットで終わっています。Windows は名前の末尾のドットを取り除きます。何も読んでいません\n"},
        {"an image's part that is a device name", SAYS(pathRefused(platform::PathProblem::reservedName, false, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: 'NUL' is a device name on Windows (NUL, CON, PRN, AUX, COM1-COM9, LPT1-LPT9, with any extension), not a file name; nothing was read\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: 'NUL' は Windows のデバイス名 (NUL、CON、PRN、AUX、COM1-COM9、LPT1-LPT9。拡張子が付いても同じ) で、ファイル名にはなりません。何も読んでいません\n"},
        {"a directory's part ending in a space", SAYS(pathRefused(platform::PathProblem::trailingSpace, true, console)),
         "d88cut: OUT: 'a ' ends in a space, which Windows drops from a name; nothing was made\n",
         u8"d88cut: OUT: 'a ' は空白で終わっています。Windows は名前の末尾の空白を取り除きます。何も作っていません\n"},
        {"a directory's part ending in a dot", SAYS(pathRefused(platform::PathProblem::trailingDot, true, console)),
         "d88cut: OUT: 'a.' ends in a dot, which Windows drops from a name; nothing was made\n",
         u8"d88cut: OUT: 'a.' はドットで終わっています。Windows は名前の末尾のドットを取り除きます。何も作っていません\n"},
        {"a directory's part that is a device name",
         SAYS(pathRefused(platform::PathProblem::reservedName, true, console)),
         "d88cut: OUT: 'NUL' is a device name on Windows (NUL, CON, PRN, AUX, COM1-COM9, LPT1-LPT9, with any extension), not a file name; nothing was made\n",
         u8"d88cut: OUT: 'NUL' は Windows のデバイス名 (NUL、CON、PRN、AUX、COM1-COM9、LPT1-LPT9。拡張子が付いても同じ) で、ファイル名にはなりません。何も作っていません\n"},
        {"a folder not held open", PRINTS(say::folderNotHeld(console, "OUT", EACCES)),
         "d88cut: OUT: cannot hold it open (Permission denied); it could be renamed or removed while this run writes\n",
         u8"d88cut: OUT: 開いたままにできません (許可がありません)。書き込みの間に名前が変わったり削除されたりするおそれがあります\n"},
        {"--help's last line on Windows", SAYS(std::string(words(console.voice(), Text::helpSeeReadme))),
         "See README.txt, beside d88cut.exe.\n",
         u8"詳しくは d88cut.exe と同じフォルダーにある README-ja.txt を見てください。\n"},

        // What a test cannot make here: a terminal, a block device, another
        // run's lock, a directory that cannot be read, a header that cannot
        // be read again.
        {"standard input at a terminal", PRINTS(say::notAFile(console, platform::NodeKind::terminal)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: standard input is a terminal; give the image through a pipe or a redirect: d88cut - < IMAGE\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: 標準入力が端末です。イメージはパイプかリダイレクトで渡してください: d88cut - < イメージ\n"},
        {"a block device", PRINTS(say::notAFile(console, platform::NodeKind::blockDevice)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: a block device, not a file; nothing was read\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: ファイルではなくブロックデバイスです。何も読んでいません\n"},
        {"another kind of node", PRINTS(say::notAFile(console, platform::NodeKind::other)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: not a file; nothing was read\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: ファイルではありません。何も読んでいません\n"},
        {"waiting for another run", PRINTS(say::waitingForDirectory(console, "")),
         "d88cut: .: waiting for another d88cut writing there\n",
         u8"d88cut: .: そこに書き込んでいる別の d88cut を待っています\n"},
        {"a directory that cannot be locked", PRINTS(say::directoryUnlockable(console, "OUT")),
         "d88cut: OUT: cannot lock it (no permission to read it); another d88cut could write there at the same time\n",
         u8"d88cut: OUT: ロックできません (読む権限がありません)。別の d88cut が同時に書き込むおそれがあります\n"},
        {"a disk header that cannot be read again", PRINTS(say::headerUnreadable(console, EIO)),
         "d88cut: IMAGE: cannot read the disk header: Input/output error\n",
         u8"d88cut: IMAGE: ディスクヘッダーを読めません: 入出力エラーです\n"},
        {"a disk header shorter than when the image was opened", PRINTS(say::headerUnreadable(console, 0)),
         "d88cut: IMAGE: cannot read the disk header: the image is shorter than when it was opened\n",
         u8"d88cut: IMAGE: ディスクヘッダーを読めません: イメージが開いたときより短くなっています\n"},

        // Explorer offers no -f.
        {"its disk is not the known disk, with no offer",
         [](Console& console) {
             outcome = RunOutcome();
             // The 1 is the number of disks in the image and false leaves out the offer. With a
             // single disk the line gives the reason, taken from the disk that otherDisk()
             // prepared: "(it has no track 0)".
             say::notKnown(console, otherDisk(outcome, 0), 1, false);
             return std::string();
         },
         "d88cut: IMAGE: its disk is not the known disk (it has no track 0); nothing was cut\n",
         u8"d88cut: IMAGE: そのディスクは既知のディスクではありません (トラック 0 がありません)。何も切り出していません\n"},
        {"none of its disks, with no offer",
         [](Console& console) {
             outcome = RunOutcome();
             // The same disk, but with 3 given as the number of disks. The line now counts them
             // and drops the reason. The outcome holds only one disk, so the "3" in the text comes
             // from this argument.
             say::notKnown(console, otherDisk(outcome, 0), 3, false);
             return std::string();
         },
         "d88cut: IMAGE: none of its 3 disks is the known disk; nothing was cut\n",
         u8"d88cut: IMAGE: 3 枚のディスクのどれも既知のディスクではありません。何も切り出していません\n"},
        {"the disk chosen, with no offer",
         [](Console& console) {
             outcome = RunOutcome();
             otherDisk(outcome, 0);
             otherDisk(outcome, 1);
             // An index counted from 0, so it picks the second of the two disks and the line says
             // "disk 2". As one disk is chosen, its reason is given too.
             const int chosen[] = {1};
             say::chosenNotKnown(console, outcome, chosen, 1, false);
             return std::string();
         },
         "d88cut: IMAGE: disk 2 is not the known disk (it has no track 0); nothing was cut\n",
         u8"d88cut: IMAGE: ディスク 2 は既知のディスクではありません (トラック 0 がありません)。何も切り出していません\n"},
        {"none of the disks chosen, with no offer",
         [](Console& console) {
             outcome = RunOutcome();
             otherDisk(outcome, 0);
             otherDisk(outcome, 1);
             // Both disks are chosen, so the line gives their number, "none of the 2 disks
             // chosen", and no reason. The count passed below must agree with the length of this
             // array.
             const int chosen[] = {0, 1};
             say::chosenNotKnown(console, outcome, chosen, 2, false);
             return std::string();
         },
         "d88cut: IMAGE: none of the 2 disks chosen is the known disk; nothing was cut\n",
         u8"d88cut: IMAGE: 指定した 2 枚のディスクのどれも既知のディスクではありません。何も切り出していません\n"},

        // Archives: a member too large, one that could not be spooled, more
        // images than are taken.
        {"a member too large", PRINTS(say::memberTooLarge(console, INT_MAX)),
         "d88cut: IMAGE: larger than a D88 image can be (more than 2147483647 bytes); not read\n",
         u8"d88cut: IMAGE: D88 イメージとしては大きすぎます (2147483647 バイトを超えています)。読んでいません\n"},
        {"a member that cannot be spooled", PRINTS(say::memberNotSpooled(console, ENOSPC)),
         "d88cut: IMAGE: cannot be read out of the archive: No space left on device\n",
         u8"d88cut: IMAGE: アーカイブから取り出せません: デバイスに空きがありません\n"},
        {"more images than are taken", PRINTS(say::tooManyImages(console, 64)),
         "d88cut: IMAGE: holds more than 64 D88 images; only the first 64 were read\n",
         u8"d88cut: IMAGE: 64 個より多くの D88 イメージがあります。最初の 64 個だけを読みました\n"},

        // The system's errors no test here causes, and one the catalogue
        // does not hold (the system's own words, in English).
        {"EACCES", SAYS(openFailed(EACCES, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: Permission denied\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: 許可がありません\n"},
        {"EPERM", SAYS(openFailed(EPERM, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: Operation not permitted\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: その操作は許されていません\n"},
        {"EDQUOT", SAYS(openFailed(EDQUOT, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: Disk quota exceeded\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: ディスクのクォータを超えました\n"},
        {"EROFS", SAYS(openFailed(EROFS, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: Read-only file system\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: 読み出し専用のファイルシステムです\n"},
        {"EEXIST", SAYS(openFailed(EEXIST, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: File exists\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: ファイルがすでにあります\n"},
        {"EMFILE", SAYS(openFailed(EMFILE, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: Too many open files\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: 開いているファイルが多すぎます\n"},
        {"EBUSY", SAYS(openFailed(EBUSY, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: Device or resource busy\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: デバイスまたはリソースが使用中です\n"},
        {"ETXTBSY", SAYS(openFailed(ETXTBSY, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: Text file busy\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: テキストファイルが使用中です\n"},
        {"EINVAL", SAYS(openFailed(EINVAL, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: Invalid argument\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: 引数が無効です\n"},
        {"EAGAIN", SAYS(openFailed(EAGAIN, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: Resource temporarily unavailable\n",
         u8"ファイルをオープンできません.\n"
         u8"d88cut: IMAGE: リソースが一時的に利用できません\n"},
        {"ENXIO, outside the catalogue", SAYS(openFailed(ENXIO, console)),
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: No such device or address\n",
         u8"ファイルをオープンできません.\n"
         "d88cut: IMAGE: No such device or address\n"},

        // Why a read ended, where no run's line says it.
        {"a read in full", SAYS(stop(ReadReport::complete, console)),
         "read in full",
         u8"すべて読めました"},
        {"a run the reader refuses", SAYS(stop(ReadReport::refused, console)),
         "not a run the reader takes",
         u8"読み取れない範囲です"},
        {"no disk selected", SAYS(stop(ReadReport::noDisk, console)),
         "no disk selected",
         u8"ディスクが選ばれていません"},

        // Every kind of file, and what to do about it.
        {"a D88 image", SAYS(std::string(kindWords(ContentKind::d88, console.voice()))),
         "a D88 image",
         u8"D88 イメージ"},
        {"a ZIP archive", SAYS(verdict(ContentKind::zip, console)),
         "a ZIP archive; unpack it first, or pipe it in: unzip -p FILE | d88cut -",
         u8"ZIP アーカイブです。先に展開するか、パイプで渡してください: unzip -p FILE | d88cut -"},
        {"an LZH archive", SAYS(verdict(ContentKind::lzh, console)),
         "an LZH archive; unpack it first, or pipe it in: lha pq FILE | d88cut -",
         u8"LZH アーカイブです。先に展開するか、パイプで渡してください: lha pq FILE | d88cut -"},
        {"a 7z archive", SAYS(verdict(ContentKind::sevenZip, console)),
         "a 7z archive; unpack it first, or pipe it in: 7z x -so FILE | d88cut -",
         u8"7z アーカイブです。先に展開するか、パイプで渡してください: 7z x -so FILE | d88cut -"},
        {"a RAR archive", SAYS(verdict(ContentKind::rar, console)),
         "a RAR archive; unpack it first, or pipe it in: unrar p -inul FILE | d88cut -",
         u8"RAR アーカイブです。先に展開するか、パイプで渡してください: unrar p -inul FILE | d88cut -"},
        {"a gzip file", SAYS(verdict(ContentKind::gzip, console)),
         "a gzip-compressed file; unpack it first, or pipe it in: gzip -dc FILE | d88cut -",
         u8"gzip で圧縮したファイルです。先に展開するか、パイプで渡してください: gzip -dc FILE | d88cut -"},
        {"an HFE image", SAYS(verdict(ContentKind::hfe, console)),
         "an HFE disk image; convert it to D88 first",
         u8"HFE ディスクイメージです。先に D88 に変換してください"},
        {"an IMD image", SAYS(verdict(ContentKind::imd, console)),
         "an IMD disk image; convert it to D88 first",
         u8"IMD ディスクイメージです。先に D88 に変換してください"},
        {"a TD0 image", SAYS(verdict(ContentKind::td0, console)),
         "a Teledisk (TD0) disk image; convert it to D88 first",
         u8"Teledisk (TD0) ディスクイメージです。先に D88 に変換してください"},
        {"a DSK image", SAYS(verdict(ContentKind::dsk, console)),
         "a CPC DSK disk image; convert it to D88 first",
         u8"CPC DSK ディスクイメージです。先に D88 に変換してください"},
        {"an EDSK image", SAYS(verdict(ContentKind::edsk, console)),
         "an extended CPC DSK (EDSK) disk image; convert it to D88 first",
         u8"拡張 CPC DSK (EDSK) ディスクイメージです。先に D88 に変換してください"},
        {"an NFD image", SAYS(verdict(ContentKind::nfd, console)),
         "an NFD disk image; convert it to D88 first",
         u8"NFD ディスクイメージです。先に D88 に変換してください"},
        {"an SCP image", SAYS(verdict(ContentKind::scp, console)),
         "an SCP flux image; convert it to D88 first",
         u8"SCP フラックスイメージです。先に D88 に変換してください"},
        {"an MFI image", SAYS(verdict(ContentKind::mfi, console)),
         "a MAME MFI disk image; convert it to D88 first",
         u8"MAME MFI ディスクイメージです。先に D88 に変換してください"},
        {"a DMK image", SAYS(verdict(ContentKind::dmk, console)),
         "a DMK disk image; convert it to D88 first",
         u8"DMK ディスクイメージです。先に D88 に変換してください"},
        {"an FDI image", SAYS(verdict(ContentKind::fdi, console)),
         "a PC-98 FDI disk image; convert it to D88 first",
         u8"PC-98 FDI ディスクイメージです。先に D88 に変換してください"},
        {"an HxC MFM image", SAYS(verdict(ContentKind::hxcmfm, console)),
         "an HxC MFM disk image; convert it to D88 first",
         u8"HxC MFM ディスクイメージです。先に D88 に変換してください"},
        {"a raw sector dump", SAYS(verdict(ContentKind::raw, console)),
         "a raw sector dump of 327,680 bytes; it holds sectors of one size only, and this disk has others; make a D88 image from the disk itself",
         u8"327,680 バイトのセクターをそのまま並べたダンプです。1 種類の大きさのセクターしか入りませんが、このディスクにはほかの大きさのセクターがあります。ディスクそのものから D88 イメージを作ってください"},
        {"a PNG picture", SAYS(verdict(ContentKind::png, console)),
         "a PNG picture; give the D88 image itself, not a picture of the disk",
         u8"PNG 画像です。ディスクの画像ではなく、D88 イメージそのものを渡してください"},
        {"a JPEG picture", SAYS(verdict(ContentKind::jpeg, console)),
         "a JPEG picture; give the D88 image itself, not a picture of the disk",
         u8"JPEG 画像です。ディスクの画像ではなく、D88 イメージそのものを渡してください"},
        {"a GIF picture", SAYS(verdict(ContentKind::gif, console)),
         "a GIF picture; give the D88 image itself, not a picture of the disk",
         u8"GIF 画像です。ディスクの画像ではなく、D88 イメージそのものを渡してください"},
        {"a PDF document", SAYS(verdict(ContentKind::pdf, console)),
         "a PDF document; give the D88 image itself, not a document",
         u8"PDF 文書です。文書ではなく、D88 イメージそのものを渡してください"},
        {"a Windows program", SAYS(verdict(ContentKind::exe, console)),
         "a Windows program; if it is a self-extracting archive, run it to unpack the image first",
         u8"Windows のプログラムです。自己解凍形式のアーカイブなら、実行して先にイメージを取り出してください"},
        {"an ELF program", SAYS(verdict(ContentKind::elf, console)),
         "an ELF program; give the D88 image itself, not a program",
         u8"ELF のプログラムです。プログラムではなく、D88 イメージそのものを渡してください"},
        {"a header that is no D88 header", SAYS(verdict(ContentKind::header, console)),
         "a disk header that is not a D88 image's",
         u8"D88 イメージのものではないディスクヘッダー"},
        {"a disk size below a header", SAYS(verdict(ContentKind::header, console, HeaderPart::diskSizeBelowHeader)),
         "the disk size field (348,848 bytes) is smaller than one disk header (688 bytes)",
         u8"ディスクサイズのフィールド (348,848 バイト) がディスクヘッダー 1 つ (688 バイト) より小さくなっています"},
        {"a disk size beyond the file", SAYS(verdict(ContentKind::header, console, HeaderPart::diskSizeBeyondFile)),
         "the disk size field (348,848 bytes) does not fit the file (327,680 bytes)",
         u8"ディスクサイズのフィールド (348,848 バイト) がファイル (327,680 バイト) に収まりません"},
        {"a disk size beyond a floppy", SAYS(verdict(ContentKind::header, console, HeaderPart::diskSizeBeyondFloppy)),
         "the disk size field (348,848 bytes) is larger than any floppy disk holds",
         u8"ディスクサイズのフィールド (348,848 バイト) がどのフロッピーディスクの容量よりも大きくなっています"},
        {"a track inside the header", SAYS(verdict(ContentKind::header, console, HeaderPart::trackInsideHeader)),
         "track 3's offset (9,000) lies inside the disk header",
         u8"トラック 3 のオフセット (9,000) がディスクヘッダーの中にあります"},
        {"a track past the disk", SAYS(verdict(ContentKind::header, console, HeaderPart::trackPastDisk)),
         "track 3's offset (9,000) lies past the end of the disk (348,848 bytes)",
         u8"トラック 3 のオフセット (9,000) がディスクの終わり (348,848 バイト) より後ろにあります"},
        {"a size code", SAYS(verdict(ContentKind::header, console, HeaderPart::sizeCode)),
         "the first sector of track 3 has size code 9 (at most 7 in a D88 image)",
         u8"トラック 3 の最初のセクターのサイズコードが 9 です (D88 イメージでは最大 7)"},
        {"a sector count", SAYS(verdict(ContentKind::header, console, HeaderPart::sectorCount)),
         "the first sector of track 3 gives its track 2 sectors",
         u8"トラック 3 の最初のセクターが、そのトラックのセクター数を 2 としています"},
        {"a sector count of one", SAYS(verdict(ContentKind::header, console, HeaderPart::sectorCount, 1)),
         "the first sector of track 3 gives its track 1 sector",
         u8"トラック 3 の最初のセクターが、そのトラックのセクター数を 1 としています"},
        {"a sector's data", SAYS(verdict(ContentKind::header, console, HeaderPart::sectorData)),
         "the first sector of track 3 holds 2,000 bytes, running past the end of the disk",
         u8"トラック 3 の最初のセクターが 2,000 バイトを持ち、ディスクの終わりを越えています"},

        // Explorer's window.
        {"Explorer: a double-click", SAYS(std::string(explorerUsage(console.voice()))),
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
         "There, d88cut.exe --help tells more.\n",
         u8"d88cut は、D88 ディスクイメージから既知のディスクの 50 個のファイルを切り出します。\n"
         "\n"
         u8"使うには、D88 イメージ (.d88 ファイル) を d88cut.exe にドロップしてください。\n"
         u8"ファイルはイメージの隣に作る、イメージと同じ名前のフォルダーに入ります。\n"
         u8"複数のイメージを一度にドロップできます。\n"
         "\n"
         u8"または、ファイルを入れたいフォルダーで、コンソール (cmd か PowerShell) から\n"
         u8"実行します:\n"
         "\n"
         u8"    d88cut.exe イメージ\n"
         "\n"
         u8"そこで d88cut.exe --help を実行すると、詳しい説明が出ます。\n"},
        {"Explorer: the prompt", SAYS(std::string(explorerPrompt(console.voice()))),
         "\n"
         "Press Enter to close this window.",
         "\n"
         u8"Enter キーを押すと、このウィンドウを閉じます。"},
        {"Explorer: the first image", [](Console& console) {
             char text[512];
             // The true marks the first image of the run, whose line comes with no blank line
             // before it.
             describeExplorerStart("C:\\Disks\\a.d88", "C:\\Disks\\a", true, text, sizeof text, console.voice());
             return std::string(text);
         },
         "Cutting C:\\Disks\\a.d88 into C:\\Disks\\a\n",
         u8"C:\\Disks\\a.d88 を C:\\Disks\\a に切り出します\n"},
        {"Explorer: the next image", [](Console& console) {
             char text[512];
             // The false marks a later image: the text then starts with a newline, which sets it
             // apart from the lines of the image before.
             describeExplorerStart("C:\\Disks\\b.d88", "C:\\Disks\\b", false, text, sizeof text, console.voice());
             return std::string(text);
         },
         "\n"
         "Cutting C:\\Disks\\b.d88 into C:\\Disks\\b\n",
         "\n"
         u8"C:\\Disks\\b.d88 を C:\\Disks\\b に切り出します\n"},
        {"Explorer: one more file dropped", [](Console& console) {
             char text[512];
             // The first number is how many files were left over and the second how many are taken
             // at a time. One left over gives the singular throughout: "1 more file was dropped"
             // and "drop it again".
             describeExplorerLeftOver(1, 63, text, sizeof text, console.voice());
             return std::string(text);
         },
         "1 more file was dropped; at most 63 are taken at a time, so drop it again:\n",
         u8"ドロップされたファイルがほかに 1 個あります。一度に受け付けるのは 63 個までなので、もう一度ドロップしてください:\n"},
        {"Explorer: more files dropped", [](Console& console) {
             char text[512];
             // Two are enough for the plural, "2 more files were dropped" and "drop them again".
             // The Japanese sentence is the same as for one, apart from the number.
             describeExplorerLeftOver(2, 63, text, sizeof text, console.voice());
             return std::string(text);
         },
         "2 more files were dropped; at most 63 are taken at a time, so drop them again:\n",
         u8"ドロップされたファイルがほかに 2 個あります。一度に受け付けるのは 63 個までなので、もう一度ドロップしてください:\n"},
        {"Explorer: every file cut", SAYS(summaryLine(console, [](explorer::ImageSummary&, const Voice&) {})),
         "a.d88: the fifty files are in C:\\Disks\\a\n",
         u8"a.d88: 50 個のファイルは C:\\Disks\\a にあります\n"},
        {"Explorer: cut as asked", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) { s.forced = 1; })),
         "a.d88: the fifty files are in C:\\Disks\\a, cut as asked, though it is not the known disk\n",
         u8"a.d88: 50 個のファイルは C:\\Disks\\a にあります。既知のディスクではありませんが、指示どおり切り出しました\n"},
        {"Explorer: one file damaged", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             // The headline picks the sentence and the count fills it, so a row about damage sets
             // both. One file gives "1 of them was read".
             s.headline = Headline::damaged;
             s.damaged = 1;
         })),
         "a.d88: the fifty files are in C:\\Disks\\a; 1 of them was read from sectors the drive reported damaged, see the lines above\n",
         u8"a.d88: 50 個のファイルは C:\\Disks\\a にあります。うち 1 個はドライブが損傷を報告したセクターから読んだものです。上の行を見てください\n"},
        {"Explorer: files damaged", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             s.headline = Headline::damaged;
             // Any number above one would do to reach the plural, "3 of them were read".
             s.damaged = 3;
         })),
         "a.d88: the fifty files are in C:\\Disks\\a; 3 of them were read from sectors the drive reported damaged, see the lines above\n",
         u8"a.d88: 50 個のファイルは C:\\Disks\\a にあります。うち 3 個はドライブが損傷を報告したセクターから読んだものです。上の行を見てください\n"},
        {"Explorer: one file not cut", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             // The files not cut have a headline and a count of their own, apart from the damaged
             // ones. One gives "1 file could not be cut", and the line still names the folder for
             // the others.
             s.headline = Headline::someNotCut;
             s.notCut = 1;
         })),
         "a.d88: 1 file could not be cut, see the lines above; the others are in C:\\Disks\\a\n",
         u8"a.d88: 1 個のファイルを切り出せませんでした。上の行を見てください。ほかのファイルは C:\\Disks\\a にあります\n"},
        {"Explorer: files not cut", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             s.headline = Headline::someNotCut;
             s.notCut = 4;
         })),
         "a.d88: 4 files could not be cut, see the lines above; the others are in C:\\Disks\\a\n",
         u8"a.d88: 4 個のファイルを切り出せませんでした。上の行を見てください。ほかのファイルは C:\\Disks\\a にあります\n"},
        {"Explorer: an archive without an image", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             s.headline = Headline::notD88;
             s.status = statusNoneTaken;
             // Says that the archive was opened and searched, so the line is "the archive holds no
             // D88 image" and points to the line above it. The kind of archive is not named in
             // this case.
             s.archive = true;
             s.kind = ContentKind::zip;
         })),
         "a.d88: nothing was cut: the archive holds no D88 image, see the line above\n",
         u8"a.d88: 何も切り出していません: アーカイブに D88 イメージがありません。上の行を見てください\n"},
        {"Explorer: an archive libarchive cannot read", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             // Headline, status and kind are those of the row above; only the archive flag is left
             // unset. That alone turns the line into "not a D88 image: a ZIP archive" with the
             // advice to unpack it and drop the image it holds.
             s.headline = Headline::notD88;
             s.status = statusNoneTaken;
             s.kind = ContentKind::zip;
         })),
         "a.d88: nothing was cut: not a D88 image: a ZIP archive; unpack it first, then drop the D88 image it holds onto d88cut.exe\n",
         u8"a.d88: 何も切り出していません: D88 イメージではなくZIP アーカイブです。先に展開してから、中の D88 イメージを d88cut.exe にドロップしてください\n"},
        {"Explorer: not a D88 image", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice& voice) {
             s.headline = Headline::notD88;
             s.status = statusNoneTaken;
             s.kind = ContentKind::text;
             // For a file that is no archive the line ends in the text held in `why`, so it has to
             // be filled in before the summary is described. It is written with the voice passed
             // in, or the Japanese summary would carry an English reason. The size is that of the
             // array in the summary.
             describeVerdict(verdictOf(ContentKind::text, HeaderPart::none, 0), s.why, sizeof s.why, voice);
         })),
         "a.d88: nothing was cut: not a D88 image: a text file; give the D88 image itself (a failed download can leave a web page in its place)\n",
         u8"a.d88: 何も切り出していません: D88 イメージではありません: テキストファイルです。D88 イメージそのものを渡してください (ダウンロードに失敗すると、代わりに Web ページが残ることがあります)\n"},
        {"Explorer: cut short", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             s.headline = Headline::noneKnown;
             // Takes precedence over the wording for an unknown disk: the headline is the same as
             // in the next two rows, yet the line says only that the image is cut short.
             s.cutShort = true;
         })),
         "a.d88: nothing was cut: the image is cut short\n",
         u8"a.d88: 何も切り出していません: イメージが途中で切れています\n"},
        {"Explorer: not the known disk", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             // The number of disks stays at the 1 set by summaryLine, which gives "its disk is not
             // the known disk".
             s.headline = Headline::noneKnown;
         })),
         "a.d88: nothing was cut: its disk is not the known disk\n",
         u8"a.d88: 何も切り出していません: そのディスクは既知のディスクではありません\n"},
        {"Explorer: none of three disks", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             s.headline = Headline::noneKnown;
             // More than one disk changes the sentence to the counted form, "none of its 3 disks
             // is the known disk".
             s.disks = 3;
         })),
         "a.d88: nothing was cut: none of its 3 disks is the known disk\n",
         u8"a.d88: 何も切り出していません: 3 枚のディスクのどれも既知のディスクではありません\n"},
        {"Explorer: changed", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             // The folder is still marked as holding files, but the line for this headline names
             // no folder and asks for the image to be dropped again.
             s.headline = Headline::changed;
         })),
         "a.d88: the image changed while it was read, see the lines above; drop it again once nothing writes to it\n",
         u8"a.d88: 読んでいる間にイメージが変わりました。上の行を見てください。書き込むものがなくなってから、もう一度ドロップしてください\n"},
        {"Explorer: trouble, with files cut", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             // folderHolds is still true from summaryLine, so the line says where any files that
             // were cut can be found.
             s.headline = Headline::trouble;
         })),
         "a.d88: not all went well, see the lines above; any files cut are in C:\\Disks\\a\n",
         u8"a.d88: うまくいかないことがありました。上の行を見てください。切り出したファイルは C:\\Disks\\a にあります\n"},
        {"Explorer: trouble, nothing cut", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             s.headline = Headline::trouble;
             // With the same headline as the row above, this alone replaces the folder's name with
             // "nothing was cut".
             s.folderHolds = false;
         })),
         "a.d88: not all went well, see the lines above; nothing was cut\n",
         u8"a.d88: うまくいかないことがありました。上の行を見てください。何も切り出していません\n"},
        {"Explorer: no folder", SAYS(summaryLine(console, [](explorer::ImageSummary& s, const Voice&) {
             // A null folder is a valid value and means that no name could be made for one. The
             // rest of the summary still describes a full success, with a headline of complete and
             // folderHolds true, so the describer has to look at the folder before it acts on
             // either of them.
             s.folder = nullptr;
         })),
         "a.d88: no folder can be named after it; nothing was cut\n",
         u8"a.d88: この名前からフォルダーの名前を作れません。何も切り出していません\n"},

        // Every kind of archive.
        {"no archive", SAYS(archiveWords(ArchiveKind::none, console)),
         "no archive",
         u8"アーカイブではないもの"},
        {"a ZIP", SAYS(archiveWords(ArchiveKind::zip, console)),
         "a ZIP archive",
         u8"ZIP アーカイブ"},
        {"an LZH", SAYS(archiveWords(ArchiveKind::lzh, console)),
         "an LZH archive",
         u8"LZH アーカイブ"},
        {"a 7z", SAYS(archiveWords(ArchiveKind::sevenZip, console)),
         "a 7z archive",
         u8"7z アーカイブ"},
        {"a RAR", SAYS(archiveWords(ArchiveKind::rar, console)),
         "a RAR archive",
         u8"RAR アーカイブ"},
        {"a tar", SAYS(archiveWords(ArchiveKind::tar, console)),
         "a tar archive",
         u8"tar アーカイブ"},
        {"a cabinet", SAYS(archiveWords(ArchiveKind::cab, console)),
         "a cabinet archive",
         u8"キャビネット (CAB) アーカイブ"},
        {"a cpio", SAYS(archiveWords(ArchiveKind::cpio, console)),
         "a cpio archive",
         u8"cpio アーカイブ"},
        {"an ISO 9660 image", SAYS(archiveWords(ArchiveKind::iso9660, console)),
         "an ISO 9660 image",
         u8"ISO 9660 イメージ"},
        {"a gzip", SAYS(archiveWords(ArchiveKind::gzip, console)),
         "a gzip file",
         u8"gzip ファイル"},
        {"a bzip2", SAYS(archiveWords(ArchiveKind::bzip2, console)),
         "a bzip2 file",
         u8"bzip2 ファイル"},
        {"an xz", SAYS(archiveWords(ArchiveKind::xz, console)),
         "an xz file",
         u8"xz ファイル"},
        {"an lzma", SAYS(archiveWords(ArchiveKind::lzma, console)),
         "an lzma file",
         u8"lzma ファイル"},
        {"a compress", SAYS(archiveWords(ArchiveKind::compress, console)),
         "a compress (.Z) file",
         u8"compress (.Z) ファイル"},
        {"a zstd", SAYS(archiveWords(ArchiveKind::zstd, console)),
         "a zstd file",
         u8"zstd ファイル"},
        {"another archive", SAYS(archiveWords(ArchiveKind::other, console)),
         "an archive",
         u8"アーカイブ"},
    };
}

}  // namespace

// Checks each row in both languages against its exact text. A mismatch does not end the test, so
// one run lists all the rows that differ.
TEST(ReporterLines, WhatNoRunHereReachesInEnglishAndInJapanese)
{
    // The vector returned here lives until the loop ends, so `row` and the pointers taken from it
    // stay valid throughout.
    for (const ReporterRow& row : reporterRows()) {
        for (const lines::Language language : {lines::Language::english, lines::Language::japanese}) {
            const bool english = language == lines::Language::english;
            // Attached to a failure reported within this pass of the loop. Without it a mismatch
            // would show two texts but not which row or language they belong to.
            SCOPED_TRACE(std::string(row.what) + (english ? " (English)" : " (Japanese)"));
            const std::string text = said(row, language);
            // `text` is a std::string, so the expected literal is compared by its contents and not
            // by its address.
            EXPECT_EQ(text, english ? row.english : row.japanese);
        }
    }
}

// Hands out the expected texts for one language, in the order of the table, without running any
// reporter. It stands outside the unnamed namespace so that other sources can link to it. The
// strings are in UTF-8, not in the encoding the process writes in, and the same index means the
// same row in either language.
std::vector<std::string> lines::reporterExpectations(Language language)
{
    std::vector<std::string> all;
    for (const ReporterRow& row : reporterRows()) {
        // Copies the literal into a string of the result, so the list does not depend on the
        // table, which is gone once the loop ends.
        all.push_back(language == Language::english ? row.english : row.japanese);
    }
    return all;
}
