// The two Japanese texts in the encoding of the user's locale, whatever the
// locale's state: one that is set, one that is named but not installed,
// and, where the system can make them, an EUC-JP and a Shift_JIS locale
// generated for the test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "d88_writer.h"
#include "test_support.h"

using support::RunResult;

namespace {

// The recognition text and the open-failure text in one encoding.
struct Texts {
    std::string recognition;
    std::string openFailure;
    // The start of a cutting line, and the words of ENOENT.
    std::string cutting = "cutting ... ";
    std::string noEntry = "No such file or directory";
};

const Texts shiftJis = {support::recognitionText, support::openFailureText};

const Texts utf8 = {
    "DISK 1 \xe3\x82\x92\xe8\xaa\x8d\xe8\xad\x98\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f.\n",
    "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\x92\xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x97"
    "\xe3\x83\xb3\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93.\n",
};

const Texts eucJp = {
    "DISK 1 \xa4\xf2\xc7\xa7\xbc\xb1\xa4\xb7\xa4\xde\xa4\xb7\xa4\xbf.\n",
    "\xa5\xd5\xa5\xa1\xa5\xa4\xa5\xeb\xa4\xf2\xa5\xaa\xa1\xbc\xa5\xd7"
    "\xa5\xf3\xa4\xc7\xa4\xad\xa4\xde\xa4\xbb\xa4\xf3.\n",
};

// A Japanese user's: the catalogue's Japanese words too, in the locale's
// encoding. "切り出し中 ... ", "そのようなファイルやディレクトリーはありません"
const Texts eucJpJapanese = {eucJp.recognition, eucJp.openFailure,
    "\xc0\xda\xa4\xea\xbd\xd0\xa4\xb7\xc3\xe6 ... ",
    "\xa4\xbd\xa4\xce\xa4\xe8\xa4\xa6\xa4\xca\xa5\xd5\xa5\xa1\xa5\xa4\xa5\xeb\xa4\xe4\xa5\xc7\xa5\xa3\xa5"
    "\xec\xa5\xaf\xa5\xc8\xa5\xea\xa1\xbc\xa4\xcf\xa4\xa2\xa4\xea\xa4\xde\xa4\xbb\xa4\xf3"};

const Texts shiftJisJapanese = {shiftJis.recognition, shiftJis.openFailure,
    "\x90\xd8\x82\xe8\x8fo\x82\xb5\x92\x86 ... ",
    "\x82\xbb\x82\xcc\x82\xe6\x82\xa4\x82\xc8\x83t\x83@\x83"
    "C\x83\x8b\x82\xe2\x83"
    "f\x83"
    "B\x83\x8c\x83N\x83g\x83\x8a\x81[\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"};

using Environment = std::vector<std::pair<std::string, std::string>>;

// A cut of the complete disk and a run on an image that does not exist,
// each with exactly the texts of `texts`.
void expectTexts(const Environment& environment, const Texts& texts)
{
    support::ScratchDir images;
    support::ScratchDir work;
    const std::string image = images.file("image.d88");
    ASSERT_TRUE(fixture::writeFile(image, fixture::build(fixture::completeDisk())));
    support::RunOptions options;
    options.cwd = work.path();
    options.environment = environment;

    const RunResult cut = support::runTool({image}, options);
    std::string out = texts.recognition;
    for (const auto& known : fixture::knownCuts()) {
        out += texts.cutting + known.name + "\n";
    }
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.out, out);
    EXPECT_EQ(cut.err, "");

    const std::string missing = images.file("missing.d88");
    const RunResult failed = support::runTool({missing}, options);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, texts.openFailure + support::diagnostic(missing, 0, texts.noEntry));
}

// The locale variables as a shell without them would leave them: empty
// is unset to the C library. Then `settings` on top.
Environment locale(const Environment& settings)
{
    Environment environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", ""}};
    for (const auto& setting : settings) {
        for (auto& variable : environment) {
            if (variable.first == setting.first) {
                variable.second = setting.second;
            }
        }
        if (setting.first == "LOCPATH") {
            environment.push_back(setting);
        }
    }
    return environment;
}

}  // namespace

// Locales that are set and locales that are only named (no system has
// the territory "XX"): a name the C library cannot set is taken by the
// codeset it gives, from the first of LC_ALL, LC_CTYPE and LANG that is set.
TEST(EncodingTest, TheTextsFollowTheLocaleSetOrOnlyNamed)
{
    struct Case {
        const char* what;
        Environment settings;
        const Texts& texts;
    };
    const Case cases[] = {
        {"no locale at all", {}, shiftJis},
        {"C", {{"LC_ALL", "C"}}, shiftJis},
        {"POSIX", {{"LANG", "POSIX"}}, shiftJis},
        {"C.UTF-8, set", {{"LC_CTYPE", "C.UTF-8"}}, utf8},
        {"a UTF-8 LANG that is not installed", {{"LANG", "xx_XX.UTF-8"}}, utf8},
        {"utf8 spelled as the C library spells it", {{"LANG", "xx_XX.utf8"}}, utf8},
        {"a UTF-8 LC_CTYPE that is not installed, over LANG", {{"LC_CTYPE", "xx_XX.UTF-8"}, {"LANG", "C"}}, utf8},
        {"a UTF-8 LC_ALL that is not installed, with a modifier", {{"LC_ALL", "xx_XX.UTF-8@euro"}}, utf8},
        {"an EUC-JP LANG that is not installed", {{"LANG", "xx_XX.EUC-JP"}}, eucJp},
        {"eucJP as other systems spell it", {{"LC_ALL", "xx_XX.eucJP"}}, eucJp},
        {"a Shift_JIS LANG that is not installed", {{"LANG", "xx_XX.SJIS"}}, shiftJis},
        {"a name without a codeset", {{"LANG", "xx_XX"}}, shiftJis},
        {"LC_ALL not installed and of another codeset wins over a UTF-8 LANG",
         {{"LC_ALL", "xx_XX.ISO-8859-1"}, {"LANG", "xx_XX.UTF-8"}}, shiftJis},
        {"LC_ALL=C wins over a UTF-8 LANG that is not installed", {{"LC_ALL", "C"}, {"LANG", "xx_XX.UTF-8"}},
         shiftJis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectTexts(locale(c.settings), c.texts);
    }
}

namespace {

// A directory for LOCPATH holding the locale `name` made from the ja_JP
// source in `charmap`; "" when the system cannot make it (no localedef,
// or no locale sources: Debian's package "locales" holds them).
std::string generatedLocale(const support::ScratchDir& dir, const std::string& name, const std::string& charmap)
{
    const std::string command =
        "localedef -c -i ja_JP -f " + charmap + " '" + dir.file(name) + "' >/dev/null 2>&1";
    // -c: a Shift_JIS locale is made despite the warning that its character
    // map is not ASCII; the status then is 1 with the locale made.
    const int status = std::system(command.c_str());
    struct stat made;
    if (status == -1 || stat(dir.file(name + "/LC_CTYPE").c_str(), &made) != 0) {
        return "";
    }
    return dir.path();
}

}  // namespace

// In an EUC-JP locale the texts go out in EUC-JP, with the catalogue's
// Japanese words; in a Shift_JIS locale as the Shift_JIS bytes they are.
TEST(EncodingTest, GeneratedJapaneseLocales)
{
    struct Case {
        const char* name;
        const char* charmap;
        const Texts& texts;
    };
    const Case cases[] = {
        {"ja_JP.EUC-JP", "EUC-JP", eucJpJapanese},
        // A name that gives no codeset: the locale's own says EUC-JP.
        {"ja_XX", "EUC-JP", eucJpJapanese},
        {"ja_JP.SJIS", "SHIFT_JIS", shiftJisJapanese},
    };
    support::ScratchDir locales;
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = generatedLocale(locales, c.name, c.charmap);
        if (path.empty()) {
            skipped += std::string(skipped.empty() ? "" : ", ") + c.name;
            continue;
        }
        expectTexts(locale({{"LOCPATH", path}, {"LC_ALL", c.name}}), c.texts);
    }
    if (!skipped.empty()) {
        GTEST_SKIP() << "localedef could not make " << skipped
                     << " (it needs the locale sources, on Debian the package locales)";
    }
}
