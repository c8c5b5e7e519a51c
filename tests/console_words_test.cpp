// The console's words as they are so: the identification sector said as it
// is, in the lines and in the JSON document; a file that is no D88 image
// holds no disk; and the lines of a Japanese user, from the catalogue.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "d88_writer.h"
#include "explorer_policy.h"
#include "language_choice.h"
#include "messages.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using support::RunResult;

namespace {

// A disk of the fifty files whose identification sector is changed by
// `change`.
Disk withIdSector(const std::function<void(Disk&)>& change)
{
    return support::changed(change);
}

struct IdCase {
    const char* what;
    Disk disk;
    const char* words;     // what the lines say of the sector
    const char* document;  // the document's "idSector"
};

std::vector<IdCase> idCases()
{
    return {
        {"no track 0", withIdSector([](Disk& d) { d.trackEntry[0] = 0; }), "it has no track 0", "absent"},
        {"track 0 without C 0 H 0 R 1 N 1", withIdSector([](Disk& d) { d.tracks[0][0].n = 2; }),
         "its track 0 holds no sector C 0, H 0, R 1, N 1", "absent"},
        {"a sector cut short", withIdSector([](Disk& d) { d.tracks[0][0].data.resize(10); }),
         "its identification sector is cut short", "short"},
        {"a damaged sector without the signature",
         withIdSector([](Disk& d) {
             d.tracks[0][0] = fixture::identificationSector(false);
             d.tracks[0][0].status = 0xB0;
         }),
         "its identification sector is damaged and lacks the signature", "damaged"},
        {"another signature", fixture::completeDisk(false), "its identification sector holds another signature",
         "present"},
    };
}

std::string put(const support::ScratchDir& dir, const Bytes& bytes)
{
    const std::string path = dir.file("image.d88");
    EXPECT_TRUE(fixture::writeFile(path, bytes));
    return path;
}

support::RunOptions in(const support::ScratchDir& work,
                       const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    support::RunOptions options;
    options.cwd = work.path();
    options.environment = environment;
    return options;
}

}  // namespace

TEST(ConsoleWordsTest, TheIdentificationSectorIsSaidAsItIs)
{
    for (const IdCase& c : idCases()) {
        SCOPED_TRACE(c.what);
        support::ScratchDir images;
        support::ScratchDir work;
        const std::string image = put(images, fixture::build(c.disk));

        const RunResult plain = support::runTool({image}, in(work));
        EXPECT_EQ(plain.status, 3);
        EXPECT_EQ(plain.err, support::notKnownText(image, 1, c.words));

        // Forced: the warning, then (on standard output) the cutting lines.
        const RunResult forced = support::runTool({"-q", "-f", image}, in(work));
        EXPECT_EQ(forced.err, support::diagnostic(image, 0,
                                                  std::string("warning: the disk is not the known disk (") + c.words +
                                                      "); cut anyway, as asked"));

        const RunResult document = support::runTool({"--json", image}, in(work));
        EXPECT_NE(document.out.find(std::string("\"disks\": 1,\n  \"idSectors\": [\"") + c.document + "\"]"),
                  std::string::npos)
            << document.out;
        const RunResult forcedDocument = support::runTool({"-f", "--json", image}, in(work));
        EXPECT_NE(forcedDocument.out.find(std::string("\"recognised\": false, \"idSector\": \"") + c.document + "\""),
                  std::string::npos)
            << forcedDocument.out;
    }
}

TEST(ConsoleWordsTest, AKnownDiskIsPresentAndAFileThatIsNoImageHoldsNoDisk)
{
    support::ScratchDir images;
    support::ScratchDir work;
    const std::string image = put(images, fixture::build(fixture::completeDisk()));
    const RunResult known = support::runTool({"--json", image}, in(work));
    EXPECT_NE(known.out.find("\"recognised\": true, \"idSector\": \"present\""), std::string::npos) << known.out;

    const std::string text = images.file("notes.txt");
    ASSERT_TRUE(fixture::writeFile(text, Bytes(1000, 'x')));
    const RunResult document = support::runTool({"--json", text}, in(work));
    EXPECT_NE(document.out.find("\"d88\": false"), std::string::npos) << document.out;
    EXPECT_NE(document.out.find("\"disks\": 0"), std::string::npos) << document.out;
}

namespace {

// A Japanese user's environment, in UTF-8.
support::RunOptions japanese(const support::ScratchDir& work)
{
    return in(work, {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}, {"LANG", "ja_XX.UTF-8"}});
}

// "PROGRAM: " and `text`, one line.
std::string programLine(const std::string& text)
{
    return support::toolPath() + ": " + text + "\n";
}

const std::string recognitionJa = std::string("DISK 1 \xe3\x82\x92\xe8\xaa\x8d\xe8\xad\x98\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f.\n");
const std::string openFailureJa = std::string("\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\x92\xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x97\xe3"
                "\x83\xb3\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93.\n");

std::string cuttingJa()
{
    std::string out = recognitionJa;
    for (const auto& cut : fixture::knownCuts()) {
        out += std::string("\xe5\x88\x87\xe3\x82\x8a\xe5\x87\xba\xe3\x81\x97\xe4\xb8\xad ... ") + cut.name + "\n";
    }
    return out;
}

}  // namespace

// A Japanese user's lines, each from the catalogue: the same runs as the
// English tables, in Japanese.
TEST(ConsoleWordsTest, AJapaneseUserReadsEveryLineInJapanese)
{
    struct Case {
        const char* what;
        std::vector<Disk> disks;
        std::vector<std::string> args;  // IMAGE for the image
        int status;
        std::function<std::string()> out;
        std::function<std::string(const std::string& image)> err;
    };
    const Disk known = fixture::completeDisk();
    const Disk other = fixture::completeDisk(false);
    const Disk damaged = support::changed([](Disk& d) { fixture::findSector(d, 49, 2)->status = 0xB0; });
    const auto none = [] { return std::string(); };
    const Case cases[] = {
        // "そのディスクは既知のディスクではありません (識別セクターのシグネチャーが違います)。..."
        {"a disk of another kind", {other}, {"IMAGE"}, 3, none,
         [](const std::string& p) {
             return support::diagnostic(p, 0, std::string("\xe3\x81\x9d\xe3\x81\xae\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf\xe3\x81\xaf\xe6\x97\xa2\xe7"
                "\x9f\xa5\xe3\x81\xae\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf\xe3\x81\xa7\xe3\x81\xaf\xe3\x81"
                "\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93 (\xe8\xad\x98\xe5\x88\xa5\xe3\x82\xbb\xe3\x82"
                "\xaf\xe3\x82\xbf\xe3\x83\xbc\xe3\x81\xae\xe3\x82\xb7\xe3\x82\xb0\xe3\x83\x8d\xe3\x83\x81\xe3\x83\xa3"
                "\xe3\x83\xbc\xe3\x81\x8c\xe9\x81\x95\xe3\x81\x84\xe3\x81\xbe\xe3\x81\x99)\xe3\x80\x82\xe4\xbd\x95"
                "\xe3\x82\x82\xe5\x88\x87\xe3\x82\x8a\xe5\x87\xba\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x84\xe3\x81\xbe\xe3"
                "\x81\x9b\xe3\x82\x93 (-f \xe3\x82\x92\xe4\xbb\x98\xe3\x81\x91\xe3\x82\x8c\xe3\x81\xb0\xe5\x88\x87"
                "\xe3\x82\x8a\xe5\x87\xba\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99)"));
         }},
        {"forced: the warning before the cutting lines", {other}, {"-f", "IMAGE"}, 0, cuttingJa,
         [](const std::string& p) {
             return support::diagnostic(p, 0, std::string("\xe8\xad\xa6\xe5\x91\x8a: \xe3\x81\x93\xe3\x81\xae\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf"
                "\xe3\x81\xaf\xe6\x97\xa2\xe7\x9f\xa5\xe3\x81\xae\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf\xe3"
                "\x81\xa7\xe3\x81\xaf\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93 (\xe8\xad\x98\xe5"
                "\x88\xa5\xe3\x82\xbb\xe3\x82\xaf\xe3\x82\xbf\xe3\x83\xbc\xe3\x81\xae\xe3\x82\xb7\xe3\x82\xb0\xe3\x83"
                "\x8d\xe3\x83\x81\xe3\x83\xa3\xe3\x83\xbc\xe3\x81\x8c\xe9\x81\x95\xe3\x81\x84\xe3\x81\xbe\xe3\x81\x99"
                ")\xe3\x80\x82\xe6\x8c\x87\xe7\xa4\xba\xe3\x81\xa9\xe3\x81\x8a\xe3\x82\x8a\xe5\x88\x87\xe3\x82\x8a"
                "\xe5\x87\xba\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99"));
         }},
        {"an image that is not there", {}, {"MISSING"}, 1, none,
         [](const std::string& p) {
             return openFailureJa + support::diagnostic(p, 0, std::string("\xe3\x81\x9d\xe3\x81\xae\xe3\x82\x88\xe3\x81\x86\xe3\x81\xaa\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3"
                "\x83\xab\xe3\x82\x84\xe3\x83\x87\xe3\x82\xa3\xe3\x83\xac\xe3\x82\xaf\xe3\x83\x88\xe3\x83\xaa\xe3\x81"
                "\xaf\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93"));
         }},
        {"-d given a directory", {known}, {"-d", "out", "IMAGE"}, 1, none,
         [](const std::string&) {
             return programLine(std::string("\xe3\x82\xaa\xe3\x83\x97\xe3\x82\xb7\xe3\x83\xa7\xe3\x83\xb3 '-d' \xe3\x81\xab\xe3\x81\xaf 1 \xe3"
                "\x81\x8b\xe3\x82\x89 64 \xe3\x81\xbe\xe3\x81\xa7\xe3\x81\xae\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3"
                "\x82\xaf\xe3\x81\xae\xe3\x83\xaa\xe3\x82\xb9\xe3\x83\x88 (2\xe3\x80\x81"
                "1,3\xe3\x80\x81"
                "2-4 \xe3\x81\xaa\xe3\x81\xa9) \xe3\x82\x92\xe6\x8c\x87\xe5\xae\x9a\xe3\x81\x97\xe3\x81\xa6\xe3\x81"
                "\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84\xe3\x80\x82'out' \xe3\x81\xaf\xe6\x8c\x87\xe5\xae\x9a\xe3"
                "\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93 (\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3"
                "\x83\xab\xe3\x81\xae\xe5\x87\xba\xe5\x8a\x9b\xe5\x85\x88\xe3\x82\x92\xe9\x81\xb8\xe3\x81\xb6\xe3\x81"
                "\xab\xe3\x81\xaf -C DIR)")) +
                    std::string("\xe8\xa9\xb3\xe3\x81\x97\xe3\x81\x8f\xe3\x81\xaf '") + support::toolPath() + std::string(" --help' \xe3\x82\x92\xe5\xae\x9f\xe8\xa1\x8c\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3"
                "\x81\x95\xe3\x81\x84\xe3\x80\x82\n");
         }},
        {"two known disks under the same names", {known, known}, {"IMAGE"}, 0,
         [] { return cuttingJa() + cuttingJa(); },
         [](const std::string& p) {
             return support::diagnostic(p, 0, std::string("\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf 2 \xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4"
                "\xe3\x83\xab\xe3\x81\x8c\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf 1 \xe3\x81\xae\xe3\x83\x95"
                "\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\x92\xe7\xbd\xae\xe3\x81\x8d\xe6\x8f\x9b\xe3\x81\x88\xe3"
                "\x81\xbe\xe3\x81\x97\xe3\x81\x9f\xe3\x80\x82\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf 1 \xe3"
                "\x81\xa0\xe3\x81\x91\xe3\x82\x92\xe5\x88\x87\xe3\x82\x8a\xe5\x87\xba\xe3\x81\x99\xe3\x81\xab\xe3\x81"
                "\xaf --disk 1"));
         }},
        {"a file read from a damaged sector", {damaged}, {"IMAGE"}, 2, cuttingJa,
         [](const std::string& p) {
             return support::diagnostic(p, 0, std::string("\xe8\xad\xa6\xe5\x91\x8a: MA005: \xe3\x82\xbb\xe3\x82\xaf\xe3\x82\xbf\xe3\x83\xbc (\xe3\x83\x88\xe3"
                "\x83\xa9\xe3\x83\x83\xe3\x82\xaf 49\xe3\x80\x81"
                "C 24\xe3\x80\x81H 1\xe3\x80\x81R 2\xe3\x80\x81N 3) \xe3\x81\xae\xe8\xaa\xad\xe3\x81\xbf\xe5\x8f\x96"
                "\xe3\x82\x8a\xe3\x81\xa7\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xbc\xe3"
                "\x83\xab\xe3\x83\x89\xe3\x81\xae CRC \xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc\xe3\x81\x8c\xe5\xa0\xb1"
                "\xe5\x91\x8a\xe3\x81\x95\xe3\x82\x8c\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f\xe3\x80\x82\xe3\x82\xa4\xe3"
                "\x83\xa1\xe3\x83\xbc\xe3\x82\xb8\xe3\x81\xab\xe3\x81\x82\xe3\x82\x8b\xe3\x81\xa8\xe3\x81\x8a\xe3\x82"
                "\x8a\xe3\x81\xab\xe6\x9b\xb8\xe3\x81\x8d\xe8\xbe\xbc\xe3\x81\xbf\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f"));
         }},
        // A line about one disk of several names it in Japanese too; a test
        // says whose files a cut would leave.
        {"the second of two disks damaged", {known, damaged}, {"-t", "IMAGE"}, 2,
         [] {
             return std::string("IMAGE: ") +
                    std::string("\xe5\xaf\xbe\xe8\xb1\xa1\xe3\x81\xae 2 \xe6\x9e\x9a\xe3\x81\xae\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9"
                                "\xe3\x82\xaf\xe3\x81\xae 100 \xe5\x80\x8b\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83"
                                "\xab\xe3\x81\xae\xe3\x81\x86\xe3\x81\xa1 1 \xe5\x80\x8b\xe3\x81\x8c\xe5\xae\x8c\xe5\x85\xa8\xe3\x81"
                                "\xa7\xe3\x81\xaf\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\n");
         },
         [](const std::string& p) {
             return support::toolPath() + ": " + p + ": " +
                    std::string("\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf 2: ") +
                    std::string("\xe8\xad\xa6\xe5\x91\x8a: MA005: \xe3\x82\xbb\xe3\x82\xaf\xe3\x82\xbf\xe3\x83\xbc (\xe3\x83\x88\xe3"
                                "\x83\xa9\xe3\x83\x83\xe3\x82\xaf 49\xe3\x80\x81"
                                "C 24\xe3\x80\x81H 1\xe3\x80\x81R 2\xe3\x80\x81N 3) \xe3\x81\xae\xe8\xaa\xad\xe3\x81\xbf\xe5\x8f\x96"
                                "\xe3\x82\x8a\xe3\x81\xa7\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xbc\xe3"
                                "\x83\xab\xe3\x83\x89\xe3\x81\xae CRC \xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc\xe3\x81\x8c\xe5\xa0\xb1"
                                "\xe5\x91\x8a\xe3\x81\x95\xe3\x82\x8c\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f\xe3\x80\x82\xe3\x82\xa4\xe3"
                                "\x83\xa1\xe3\x83\xbc\xe3\x82\xb8\xe3\x81\xab\xe3\x81\x82\xe3\x82\x8b\xe3\x81\xa8\xe3\x81\x8a\xe3\x82"
                                "\x8a\xe3\x81\xab\xe6\x9b\xb8\xe3\x81\x8d\xe8\xbe\xbc\xe3\x81\xbf\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f") + "\n" +
                    support::diagnostic(p, 0, std::string("\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf 2 \xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4"
                                                              "\xe3\x83\xab\xe3\x81\x8c\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf 1 \xe3\x81\xae\xe3\x83\x95"
                                                              "\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\x92\xe7\xbd\xae\xe3\x81\x8d\xe6\x8f\x9b\xe3\x81\x88\xe3"
                                                              "\x81\xbe\xe3\x81\x97\xe3\x81\x9f\xe3\x80\x82\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf 1 \xe3"
                                                              "\x81\xa0\xe3\x81\x91\xe3\x82\x92\xe5\x88\x87\xe3\x82\x8a\xe5\x87\xba\xe3\x81\x99\xe3\x81\xab\xe3\x81"
                                                              "\xaf --disk 1"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ScratchDir images;
        support::ScratchDir work;
        Bytes bytes;
        for (const Disk& disk : c.disks) {
            fixture::append(bytes, fixture::build(disk));
        }
        const std::string image = c.disks.empty() ? images.file("missing.d88") : put(images, bytes);
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            args.push_back(arg == "IMAGE" || arg == "MISSING" ? image : arg);
        }
        const RunResult result = support::runTool(args, japanese(work));
        EXPECT_EQ(result.status, c.status);
        std::string out = c.out();
        if (out.rfind("IMAGE: ", 0) == 0) {
            out.replace(0, 5, image);
        }
        EXPECT_EQ(result.out, out);
        EXPECT_EQ(result.err, c.err(image));
    }
}

// With -k a file that is kept gets its line, and no cutting line.
TEST(ConsoleWordsTest, AFileKeptIsSaidKeptAndNotCut)
{
    support::ScratchDir images;
    support::ScratchDir work;
    const std::string image = put(images, fixture::build(fixture::completeDisk()));
    ASSERT_TRUE(fixture::writeFile(work.file("MA000"), support::earlier("MA000")));
    const RunResult result = support::runTool({"-k", image}, japanese(work));
    EXPECT_EQ(result.status, 0);
    std::string out = recognitionJa;
    for (const auto& cut : fixture::knownCuts()) {
        if (cut.name != std::string("MA000")) {
            out += std::string("\xe5\x88\x87\xe3\x82\x8a\xe5\x87\xba\xe3\x81\x97\xe4\xb8\xad ... ") + cut.name + "\n";
        }
    }
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, programLine(std::string("MA000: \xe7\xbd\xae\xe3\x81\x8d\xe6\x8f\x9b\xe3\x81\x88\xe3\x81\xa6\xe3\x81\x84\xe3\x81\xbe\xe3\x81"
                "\x9b\xe3\x82\x93: \xe3\x81\x9d\xe3\x81\xae\xe5\x90\x8d\xe5\x89\x8d\xe3\x81\xae\xe3\x83\x95\xe3\x82"
                "\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\x8c\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x99 (--keep-old"
                "-files)")));
}

// Explorer's summary of a disk cut as asked though it is not the known
// disk says so, in either language; so does the line before each image.
TEST(ConsoleWordsTest, ExplorersSummaryOfAForcedDiskSaysItIsNotTheKnownDisk)
{
    Voice japanese;
    japanese.language = chooseLanguage([] {
        platform::LanguageSources sources;
        sources.lang = "ja_JP.UTF-8";
        return sources;
    }());
    explorer::ImageSummary summary;
    summary.image = "C:\\Disks\\a.d88";
    summary.folder = "C:\\Disks\\a";
    summary.headline = Headline::complete;
    summary.forced = 1;
    char text[512];
    describeExplorerImage(summary, text, sizeof text);
    EXPECT_STREQ(text, "a.d88: the fifty files are in C:\\Disks\\a, cut as asked, though it is not the known disk\n");
    describeExplorerImage(summary, text, sizeof text, japanese);
    EXPECT_EQ(std::string(text),
              std::string("a.d88: 50 \xe5\x80\x8b\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\xaf C:\\D"
                          "isks\\a \xe3\x81\xab\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x99\xe3\x80\x82\xe6\x97\xa2\xe7\x9f"
                          "\xa5\xe3\x81\xae\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf\xe3\x81\xa7\xe3\x81\xaf\xe3\x81\x82"
                          "\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\xe3\x81\x8c\xe3\x80\x81\xe6\x8c\x87\xe7\xa4\xba\xe3"
                          "\x81\xa9\xe3\x81\x8a\xe3\x82\x8a\xe5\x88\x87\xe3\x82\x8a\xe5\x87\xba\xe3\x81\x97\xe3\x81\xbe\xe3\x81"
                          "\x97\xe3\x81\x9f\n"));
    summary.forced = 0;
    describeExplorerImage(summary, text, sizeof text);
    EXPECT_STREQ(text, "a.d88: the fifty files are in C:\\Disks\\a\n");

    describeExplorerStart("C:\\Disks\\a.d88", "C:\\Disks\\a", false, text, sizeof text, japanese);
    EXPECT_EQ(std::string(text), std::string("\nC:\\Disks\\a.d88 \xe3\x82\x92 C:\\Disks\\a \xe3\x81\xab\xe5\x88\x87\xe3\x82\x8a\xe5\x87\xba\xe3"
                          "\x81\x97\xe3\x81\xbe\xe3\x81\x99\n"));
    describeExplorerStart("C:\\Disks\\a.d88", "C:\\Disks\\a", true, text, sizeof text);
    EXPECT_STREQ(text, "Cutting C:\\Disks\\a.d88 into C:\\Disks\\a\n");
}

// A file that is no D88 image is told what it is and what to do, in the
// catalogue's Japanese words too.
TEST(ConsoleWordsTest, AFileThatIsNoImageIsToldInJapanese)
{
    support::ScratchDir images;
    support::ScratchDir work;
    const std::string text = images.file("notes.txt");
    ASSERT_TRUE(fixture::writeFile(text, Bytes(1000, 'x')));
    const RunResult result = support::runTool({text}, japanese(work));
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, support::diagnostic(text, 0, std::string("D88 \xe3\x82\xa4\xe3\x83\xa1\xe3\x83\xbc\xe3\x82\xb8\xe3\x81\xa7\xe3\x81\xaf\xe3\x81\x82\xe3\x82\x8a"
                                        "\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93: \xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88\xe3\x83\x95"
                                        "\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82"
                                        "D88 \xe3\x82\xa4\xe3\x83\xa1\xe3\x83\xbc\xe3\x82\xb8\xe3\x81\x9d\xe3\x81\xae\xe3\x82\x82\xe3\x81\xae"
                                        "\xe3\x82\x92\xe6\xb8\xa1\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84 ("
                                        "\xe3\x83\x80\xe3\x82\xa6\xe3\x83\xb3\xe3\x83\xad\xe3\x83\xbc\xe3\x83\x89\xe3\x81\xab\xe5\xa4\xb1\xe6"
                                        "\x95\x97\xe3\x81\x99\xe3\x82\x8b\xe3\x81\xa8\xe3\x80\x81\xe4\xbb\xa3\xe3\x82\x8f\xe3\x82\x8a\xe3\x81"
                                        "\xab Web \xe3\x83\x9a\xe3\x83\xbc\xe3\x82\xb8\xe3\x81\x8c\xe6\xae\x8b\xe3\x82\x8b\xe3\x81\x93\xe3"
                                        "\x81\xa8\xe3\x81\x8c\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x99)\xe3\x80\x82\xe4\xbd\x95\xe3"
                                        "\x82\x82\xe5\x88\x87\xe3\x82\x8a\xe5\x87\xba\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x84\xe3\x81\xbe\xe3\x81"
                                        "\x9b\xe3\x82\x93")));
    // The document stays English, for scripts.
    const RunResult document = support::runTool({"--json", text}, japanese(work));
    EXPECT_NE(document.out.find("\"reason\": \"" + support::textFileWhy + "\""), std::string::npos) << document.out;
}
