// The catalogue of words: its formatter, the choice of the user's language,
// and the sentences it holds as the tool says them, in English and in
// Japanese in each encoding a terminal may have.
#include <gtest/gtest.h>


#include <cstring>
#include <string>
#include <vector>

#include "catalogue.h"
#include "d88_writer.h"
#include "explorer_policy.h"
#include "format_text.h"
#include "language_choice.h"
#include "messages.h"
#include "test_support.h"

using fixture::Disk;
using support::RunResult;

namespace {

// Japanese texts in UTF-8, as the tool says them.
// "使い方: " and " [D88ファイル]"
const std::string usageJa = "\xe4\xbd\xbf\xe3\x81\x84\xe6\x96\xb9: ";
// Held apart from usageJa because the tool's path, which differs from one build to another, goes
// between the two.
const std::string usageJaEnd = " [D88\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab]\n";
// "詳しくは man d88cut を見てください。"
const std::string seeManJa = "\xe8\xa9\xb3\xe3\x81\x97\xe3\x81\x8f\xe3\x81\xaf man d88cut "
                             "\xe3\x82\x92\xe8\xa6\x8b\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84\xe3\x80\x82\n";
// "50 個のファイルはどれも完全ではありません"
const std::string noneWholeJa = "50 \xe5\x80\x8b\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\xaf"
                                "\xe3\x81\xa9\xe3\x82\x8c\xe3\x82\x82\xe5\xae\x8c\xe5\x85\xa8\xe3\x81\xa7\xe3\x81\xaf"
                                "\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\n";
// "50 個のファイルのうち 1 個が完全ではありません"
const std::string oneNotWholeJa = "50 \xe5\x80\x8b\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\xae"
                                  "\xe3\x81\x86\xe3\x81\xa1 1 \xe5\x80\x8b\xe3\x81\x8c\xe5\xae\x8c\xe5\x85\xa8\xe3\x81\xa7"
                                  "\xe3\x81\xaf\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\n";
// "対象の 2 枚のディスクの 100 個のファイルはどれも完全ではありません"
const std::string noneOfDisksWholeJa =
    "\xe5\xaf\xbe\xe8\xb1\xa1\xe3\x81\xae 2 \xe6\x9e\x9a\xe3\x81\xae\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf"
    "\xe3\x81\xae 100 \xe5\x80\x8b\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\xaf\xe3\x81\xa9"
    "\xe3\x82\x8c\xe3\x82\x82\xe5\xae\x8c\xe5\x85\xa8\xe3\x81\xa7\xe3\x81\xaf\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81"
    "\x9b\xe3\x82\x93\n";
// "--disk でディスク 3 が指定されましたが、イメージにあるディスクは 1 枚です"
const std::string pastLastJa =
    "--disk \xe3\x81\xa7\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf 3 \xe3\x81\x8c\xe6\x8c\x87\xe5\xae\x9a\xe3\x81"
    "\x95\xe3\x82\x8c\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f\xe3\x81\x8c\xe3\x80\x81\xe3\x82\xa4\xe3\x83\xa1\xe3\x83\xbc"
    "\xe3\x82\xb8\xe3\x81\xab\xe3\x81\x82\xe3\x82\x8b\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf\xe3\x81\xaf 1 "
    "\xe6\x9e\x9a\xe3\x81\xa7\xe3\x81\x99";
// "中断しました: MA000 とその後の 47 個のファイルは切り出していません"
const std::string interruptedJa =
    "\xe4\xb8\xad\xe6\x96\xad\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f: MA000 \xe3\x81\xa8\xe3\x81\x9d\xe3\x81"
    "\xae\xe5\xbe\x8c\xe3\x81\xae 47 \xe5\x80\x8b\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81"
    "\xaf\xe5\x88\x87\xe3\x82\x8a\xe5\x87\xba\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x84\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93";

// `utf8` in the encoding iconv calls `encoding`.
std::string converted(const std::string& utf8, const char* encoding)
{
    // The target encoding is given before the source encoding; swapping the two would read the
    // UTF-8 text as if it were already in the terminal's encoding.
    return support::recoded(utf8, encoding, "UTF-8");
}

// The environments of a Japanese user, by the encoding their terminal takes:
// locales named but not installed, which the tool takes by their names.
struct JapaneseTerminal {
    // Goes into LANG. The part after the dot is what tells the tool which encoding to write.
    const char* locale;
    // The name used to convert the expected text, which need not be spelled as in the locale: SJIS
    // is compared as CP932.
    const char* iconvName;
};
// UTF-8 has to stay first: the help test takes the first terminal's output as its UTF-8 reference
// and converts it for the others.
const JapaneseTerminal japaneseTerminals[] = {
    {"ja_XX.UTF-8", "UTF-8"},
    {"ja_XX.SJIS", "CP932"},
    {"ja_XX.EUC-JP", "EUC-JP"},
};

// Options for a run in `cwd` where LANG alone decides the language and the encoding.
support::RunOptions inLocale(const std::string& cwd, const char* locale)
{
    support::RunOptions options;
    options.cwd = cwd;
    // The variables that outrank LANG are set to empty, which counts as unset, so a value such as
    // LC_ALL=C cannot turn the expected Japanese into English.
    options.environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}, {"LANG", locale}};
    return options;
}

// Writes the disks one after another into a single image.d88 in `dir` and returns its path. A
// second call with the same `dir` names the same file, so tests that need different images use a
// directory for each.
std::string imageOf(const support::ScratchDir& dir, const std::vector<Disk>& disks)
{
    fixture::Bytes bytes;
    for (const Disk& disk : disks) {
        fixture::append(bytes, fixture::build(disk));
    }
    const std::string path = dir.file("image.d88");
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns a string.
    EXPECT_TRUE(fixture::writeFile(path, bytes));
    return path;
}

}  // namespace

// Each case formats with the same three arguments, {1} = "MA000", {2} = -2147483648 and {3} = 42,
// and checks the returned length, the text and the byte just past the allowed size.
TEST(CatalogueTest, SentencesTakeTheirArgumentsInAnyOrderAndNeverOverrunTheBuffer)
{
    struct Case {
        const char* sentence;
        // The room given to formatText, counting the terminating zero: "abc" fits in 4, while
        // "abcd" in 4 is cut to "abc".
        int size;
        const char* text;
        // The length without the terminating zero, or -1 when the text was cut. "MA000 of
        // -2147483648" is 5 + 4 + 11 = 20.
        int length;
    };
    const Case cases[] = {
        {"{1} of {2}", 64, "MA000 of -2147483648", 20},
        {"{2} before {1}", 64, "-2147483648 before MA000", 24},
        {"{1}{1}{3}", 64, "MA000MA00042", 12},
        // Braces that name no argument are themselves.
        {"{} {0} {4} {x} {", 64, "{} {0} {4} {x} {", 16},
        // What does not fit is said to have not fitted.
        {"{1} of {2}", 9, "MA000 of", -1},
        {"{1}", 3, "MA", -1},
        {"abc", 4, "abc", 3},
        {"abcd", 4, "abc", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        // Larger than the largest size in the table, 64, so that text[c.size] is still inside the
        // array when it is read as a guard.
        char text[80];
        // Filled anew for each case, so a '#' left at the guard position shows that nothing was
        // written there.
        std::memset(text, '#', sizeof text);
        // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit a
        // 32-bit long, and the minus sign would be applied only after the literal is read. It is
        // the longest 32-bit number to print, with a sign and ten digits.
        EXPECT_EQ(formatText(text, c.size, c.sentence, {"MA000", -2147483647L - 1, 42}), c.length);
        // A text that was cut must still be terminated; this comparison would otherwise run on
        // into the '#' filling.
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(text[c.size], '#');
    }
}

// Gives chooseLanguage the sources directly instead of changing the environment, so the rules for
// POSIX and for Windows are both tested on whichever system runs the test.
TEST(CatalogueTest, TheLanguageIsChosenByGettextsRules)
{
    struct Case {
        const char* what;
        platform::LanguageSources sources;
        const char* language;
    };
    // The parameters stand in order of precedence among the locale variables, after LANGUAGE. A
    // null pointer is a variable that is not set, and `system` keeps its default.
    const auto posix = [](const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
        platform::LanguageSources sources;
        sources.language = language;
        sources.lcAll = lcAll;
        sources.lcMessages = lcMessages;
        sources.lang = lang;
        return sources;
    };
    // `system` is the interface's language, used when LANG is not set. LC_ALL and LC_MESSAGES keep
    // their defaults here.
    const auto windows = [](const char* language, const char* lang, const char* system) {
        platform::LanguageSources sources;
        sources.language = language;
        sources.lang = lang;
        sources.system = system;
        return sources;
    };
    // Two steps are told apart. The locale comes from the first of LC_ALL, LC_MESSAGES and LANG
    // that is not empty; if it is C or POSIX, LANGUAGE is not looked at. Otherwise LANGUAGE is
    // searched from the left: in "de:fr_FR:ja_JP:en" the first two are not in the catalogue, so
    // ja_JP gives "ja" although "en" follows. When none of its entries is known the result is
    // English, even with a Japanese LANG.
    const Case cases[] = {
        {"nothing set is the C locale", posix(nullptr, nullptr, nullptr, nullptr), "en"},
        {"LANG", posix(nullptr, nullptr, nullptr, "ja_JP.UTF-8"), "ja"},
        {"a language alone", posix(nullptr, nullptr, nullptr, "ja"), "ja"},
        {"another language", posix(nullptr, nullptr, nullptr, "de_DE.UTF-8"), "en"},
        {"LC_MESSAGES over LANG", posix(nullptr, nullptr, "ja_JP.eucJP", "en_US.UTF-8"), "ja"},
        {"LC_ALL over LC_MESSAGES", posix(nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8"), "en"},
        {"LC_ALL=C keeps English", posix(nullptr, "C", nullptr, "ja_JP.UTF-8"), "en"},
        {"empty is unset", posix("", "", "", "ja_JP.SJIS"), "ja"},
        {"LANGUAGE over the locale", posix("ja", nullptr, nullptr, "en_US.UTF-8"), "ja"},
        {"LANGUAGE's first language the catalogue has", posix("de:fr_FR:ja_JP:en", nullptr, nullptr, "en_US"), "ja"},
        {"LANGUAGE's English before Japanese", posix("en:ja", nullptr, nullptr, "ja_JP.UTF-8"), "en"},
        {"LANGUAGE of none the catalogue has", posix("de:fr", nullptr, nullptr, "ja_JP.UTF-8"), "en"},
        {"no LANGUAGE in the C locale", posix("ja", nullptr, nullptr, "C"), "en"},
        {"nor in POSIX", posix("ja", "POSIX", nullptr, nullptr), "en"},
        {"nor in C.UTF-8", posix("ja", nullptr, nullptr, "C.UTF-8"), "en"},
        {"nor with no locale at all", posix("ja", nullptr, nullptr, nullptr), "en"},
        {"the code in capitals", posix(nullptr, nullptr, nullptr, "JA_JP"), "ja"},
        {"a code that only begins like it", posix(nullptr, nullptr, nullptr, "jav_ID"), "en"},
        {"Windows: the interface's language", windows(nullptr, nullptr, "ja"), "ja"},
        {"Windows: another interface language", windows(nullptr, nullptr, "fr"), "en"},
        {"Windows: LANG over the interface", windows(nullptr, "en_US", "ja"), "en"},
        {"Windows: LANG=C", windows(nullptr, "C", "ja"), "en"},
        {"Windows: LANGUAGE with the interface's locale", windows("ja-JP", nullptr, "en"), "ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is an index into catalogueLanguages. Comparing names keeps the cases
        // independent of the order of that table.
        EXPECT_STREQ(catalogueLanguages[chooseLanguage(c.sources)].name, c.language);
    }
}

// The usage line and --help: English in the C locale, as they always were;
// Japanese in a Japanese locale, in its encoding.
TEST(CatalogueTest, UsageAndHelpInTheUsersLanguage)
{
    support::ScratchDir work;
    support::RunOptions c;
    c.cwd = work.path();
    const RunResult usage = support::runTool({}, c);
    EXPECT_EQ(usage.err, "Usage: " + support::toolPath() + " [d88file]\n");
    const RunResult help = support::runTool({"--help"}, c);
    // The first line is 36 bytes with its newline, and the 37th is the first letter of the next
    // line, which shows that no blank line comes between.
    EXPECT_EQ(help.out.substr(0, 37), "Usage: d88cut [OPTION]... IMAGE [N]\nC");
    // The last 18 bytes: two newlines, the 15 letters and spaces of the sentence, and the final
    // newline.
    EXPECT_EQ(help.out.substr(help.out.size() - 18), "\n\nSee man d88cut.\n");

    // Set by the first pass of the loop and read by the later ones.
    std::string helpInUtf8;
    for (const JapaneseTerminal& terminal : japaneseTerminals) {
        SCOPED_TRACE(terminal.locale);
        const support::RunOptions options = inLocale(work.path(), terminal.locale);
        const RunResult ja = support::runTool({}, options);
        // A run without arguments is an error in Japanese too, with the usage line on standard
        // error, while --help succeeds and writes to standard output.
        EXPECT_EQ(ja.status, 1);
        EXPECT_EQ(ja.err, converted(usageJa + support::toolPath() + usageJaEnd, terminal.iconvName));
        const RunResult jaHelp = support::runTool({"--help"}, options);
        EXPECT_EQ(jaHelp.status, 0);
        const std::string end = converted(seeManJa, terminal.iconvName);
        // Fatal, because the subtraction in the next line is unsigned: with output shorter than
        // `end` it would wrap round and substr would throw.
        ASSERT_GT(jaHelp.out.size(), end.size());
        EXPECT_EQ(jaHelp.out.substr(jaHelp.out.size() - end.size()), end);
        // The same text in each encoding.
        if (helpInUtf8.empty()) {
            helpInUtf8 = jaHelp.out;
            // Anchors the reference itself to a known Japanese beginning. Without this, help that
            // stayed in English up to its last sentence would agree with itself in all three
            // encodings.
            EXPECT_EQ(helpInUtf8.substr(0, usageJa.size()), usageJa);
        } else {
            // Compares the whole help byte for byte, so a character lost or replaced in one
            // encoding shows up even in sentences that are not spelled out here.
            EXPECT_EQ(jaHelp.out, converted(helpInUtf8, terminal.iconvName));
        }
    }
}

// The closing line of a test of which no file is whole, or one is not, of
// one disk and of two; and --disk past the last disk.
TEST(CatalogueTest, TestVerdictsAndTheDiskPastTheLast)
{
    Disk damaged = fixture::completeDisk();
    // One sector with this status is enough for one file of the fifty to be counted as not whole;
    // the other 49 stay whole.
    fixture::findSector(damaged, 49, 2)->status = 0xB0;
    struct Case {
        const char* what;
        // The number of disks chooses the sentence: one disk speaks of the fifty files, two disks
        // of 2 x 50 = 100 files and of the disks taken.
        std::vector<Disk> disks;
        std::vector<std::string> args;
        std::string english;   // after "IMAGE: "
        std::string japanese;  // the same, in UTF-8
    };
    const Case cases[] = {
        {"no file whole", {fixture::noFileWholeDisk()}, {"-t"}, "none of the fifty files is whole\n", noneWholeJa},
        {"one file not whole", {damaged}, {"-t"}, "1 of the fifty files is not whole\n", oneNotWholeJa},
        {"no file of two disks whole", {fixture::noFileWholeDisk(), fixture::noFileWholeDisk()}, {"-t"},
         "none of the 100 files of the 2 disks taken is whole\n", noneOfDisksWholeJa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, as imageOf uses the same file name every time.
        support::ScratchDir dir;
        const std::string image = imageOf(dir, c.disks);
        std::vector<std::string> args = c.args;
        args.push_back(image);
        support::RunOptions options;
        options.cwd = dir.path();
        // The same arguments are run first without a locale of their own, which must give the
        // English sentence, and then once for each Japanese terminal.
        EXPECT_EQ(support::runTool(args, options).out, image + ": " + c.english);
        for (const JapaneseTerminal& terminal : japaneseTerminals) {
            SCOPED_TRACE(terminal.locale);
            // The image's path is left as it is and only the sentence is converted.
            EXPECT_EQ(support::runTool(args, inLocale(dir.path(), terminal.locale)).out,
                      image + ": " + converted(c.japanese, terminal.iconvName));
        }
    }
    support::ScratchDir dir;
    const std::string image = imageOf(dir, {fixture::completeDisk()});
    for (const JapaneseTerminal& terminal : japaneseTerminals) {
        SCOPED_TRACE(terminal.locale);
        // The image holds one disk, so disk 3 is past the last. The option is given in its short
        // form, yet the expected message names it as --disk.
        const RunResult past = support::runTool({"-d", "3", image}, inLocale(dir.path(), terminal.locale));
        EXPECT_EQ(past.status, 1);
        // The text is put into the full diagnostic line before the conversion, so everything the
        // tool writes to standard error is compared, not just the sentence.
        EXPECT_EQ(past.err, converted(support::diagnostic(image, 0, pastLastJa), terminal.iconvName));
    }
}

// The line an interrupt leaves, prepared in the user's language for each file.
TEST(CatalogueTest, TheInterruptLineInJapanese)
{
    support::ScratchDir dir;
    support::ScratchDir work;
    const std::string image = imageOf(dir, {fixture::completeDisk()});
    for (const JapaneseTerminal& terminal : japaneseTerminals) {
        SCOPED_TRACE(terminal.locale);
        // A copy that can be changed, since the variable that triggers the signal is added to the
        // five locale variables.
        support::RunOptions options = inLocale(work.path(), terminal.locale);
        // A SIGTERM at the first write: MA000 comes after OPMDRV and PSGDRV.
        options.environment.push_back({"D88CUT_FAIL_SIGNAL", "3:15"});
        // MA000 is the third file, so 50 - 3 = 47 files come after it, the number in
        // interruptedJa.
        const RunResult result = support::runTool({"-q", image}, options);
        // The tool must end by the signal itself, not by an ordinary exit with some status, so
        // that whoever started it can see that it was interrupted.
        EXPECT_EQ(result.signal, 15);
        EXPECT_EQ(result.err, converted(support::diagnostic(image, 0, interruptedJa), terminal.iconvName));
    }
}

// The sentences of Explorer's window and of damaged sectors as a voice says
// them: English as ever, Japanese from the catalogue.
TEST(CatalogueTest, ExplorerAndDamageInEitherLanguage)
{
    // Passed as the last argument where Japanese is wanted; the calls below that leave it out get
    // English.
    Voice japanese;
    // The lambda is called on the spot, to fill in the one source that matters and leave the
    // others at their defaults.
    japanese.language = chooseLanguage([] {
        platform::LanguageSources sources;
        sources.lang = "ja_JP.UTF-8";
        return sources;
    }());
    // Fatal, since every Japanese comparison after it would fail for the wrong reason if the
    // language were not the expected one.
    ASSERT_STREQ(catalogueLanguages[japanese.language].name, "ja");

    explorer::ImageSummary summary;
    // The sentences show the last component, "a.d88", while the folder is shown in full.
    // Backslashes are separators here on every system that runs the test.
    summary.image = "C:\\Disks\\a.d88";
    summary.folder = "C:\\Disks\\a";
    summary.headline = Headline::damaged;
    summary.damaged = 2;
    char text[512];
    // `summary` and `text` are used again by the calls that follow; each call writes the buffer
    // from its start, and the fields not set again keep their values.
    describeExplorerImage(summary, text, sizeof text, japanese);
    // "a.d88: 50 個のファイルは C:\Disks\a にあります。うち 2 個は..."
    const std::string start =
        "a.d88: 50 \xe5\x80\x8b\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\xaf C:\\Disks\\a ";
    // Only the beginning and the final newline are compared in Japanese; the English sentences
    // below are compared whole.
    EXPECT_EQ(std::string(text).substr(0, start.size()), start);
    EXPECT_EQ(text[std::strlen(text) - 1], '\n');
    // One damaged file needs the singular, "1 of them was read".
    summary.damaged = 1;
    describeExplorerImage(summary, text, sizeof text);
    EXPECT_STREQ(text, "a.d88: the fifty files are in C:\\Disks\\a; 1 of them was read from sectors the drive reported "
                       "damaged, see the lines above\n");
    // The headline picks the sentence: `damaged` is still 1 from the call before, but this
    // sentence gives `notCut` and does not mention damage.
    summary.headline = Headline::someNotCut;
    summary.notCut = 3;
    describeExplorerImage(summary, text, sizeof text);
    EXPECT_STREQ(text, "a.d88: 3 files could not be cut, see the lines above; the others are in C:\\Disks\\a\n");

    ReadReport report;
    // In the order the sentence prints them: track, C, H, R, N. Track 55 agrees with C 27 and H 1,
    // as 2 x 27 + 1 = 55.
    report.damaged = SectorAddress{55, 27, 1, 3, 3};
    report.damagedStatus = DriveStatus::dataCrcError;
    // Counts the sector named in `damaged` too, so 2 is worded as "1 more damaged sector".
    report.damagedCount = 2;
    describeDamage(report, text, sizeof text);
    EXPECT_STREQ(text, "sector (track 55, C 27, H 1, R 3, N 3) was read with a CRC error in the data field (and 1 more "
                       "damaged sector)");
    // With 3 the sentence has to speak of 2 others. Unlike the sentences for Explorer, a damage
    // description has no newline at its end, in either language.
    report.damagedCount = 3;
    describeDamage(report, text, sizeof text, japanese);
    // "セクター (トラック 55、C 27、H 1、R 3、N 3) の読み取りで「データフィールドの CRC エラー」が報告されました (ほかに損傷したセクターが 2 個あります)"
    EXPECT_EQ(std::string(text),
              "\xe3\x82\xbb\xe3\x82\xaf\xe3\x82\xbf\xe3\x83\xbc (\xe3\x83\x88\xe3\x83\xa9\xe3\x83\x83\xe3\x82\xaf 5"
              "5\xe3\x80\x81"
              "C 27\xe3\x80\x81H 1\xe3\x80\x81R 3\xe3\x80\x81N 3) \xe3\x81\xae\xe8\xaa\xad\xe3\x81\xbf\xe5\x8f\x96"
              "\xe3\x82\x8a\xe3\x81\xa7\xe3\x80\x8c\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xbc\xe3"
              "\x83\xab\xe3\x83\x89\xe3\x81\xae CRC \xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc\xe3\x80\x8d\xe3\x81\x8c\xe5\xa0\xb1"
              "\xe5\x91\x8a\xe3\x81\x95\xe3\x82\x8c\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f (\xe3\x81\xbb\xe3\x81\x8b"
              "\xe3\x81\xab\xe6\x90\x8d\xe5\x82\xb7\xe3\x81\x97\xe3\x81\x9f\xe3\x82\xbb\xe3\x82\xaf\xe3\x82\xbf\xe3"
              "\x83\xbc\xe3\x81\x8c 2 \xe5\x80\x8b\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x99)");
}
