// The JSON document says what is so, for scripts, in every language: the
// identification sector as it is, and that a file which is no D88 image
// holds no disk. The console's lines of the same runs, in English and in
// Japanese, are rows of the tables in console_lines_test.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "d88_writer.h"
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
    const char* document;  // the document's "idSector"
};

std::vector<IdCase> idCases()
{
    return {
        {"no track 0", withIdSector([](Disk& d) { d.trackEntry[0] = 0; }), "absent"},
        {"track 0 without C 0 H 0 R 1 N 1", withIdSector([](Disk& d) { d.tracks[0][0].n = 2; }), "absent"},
        {"a sector cut short", withIdSector([](Disk& d) { d.tracks[0][0].data.resize(10); }), "short"},
        {"a damaged sector without the signature",
         withIdSector([](Disk& d) {
             d.tracks[0][0] = fixture::identificationSector(false);
             d.tracks[0][0].status = 0xB0;
         }),
         "damaged"},
        {"another signature", fixture::completeDisk(false), "present"},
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

TEST(ConsoleWordsTest, TheDocumentSaysWhatTheIdentificationSectorIs)
{
    for (const IdCase& c : idCases()) {
        SCOPED_TRACE(c.what);
        support::ScratchDir images;
        support::ScratchDir work;
        const std::string image = put(images, fixture::build(c.disk));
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
    // The document stays English for a Japanese user, for scripts.
    const RunResult japanese = support::runTool(
        {"--json", text},
        in(work, {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}, {"LANG", "ja_XX.UTF-8"}}));
    EXPECT_NE(japanese.out.find("\"reason\": \"" + support::textFileWhy + "\""), std::string::npos) << japanese.out;
}
