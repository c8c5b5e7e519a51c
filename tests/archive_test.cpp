// Images inside archives, made here with the archivers users have: each
// gives the files its image gives by itself, byte for byte, with every line
// naming the archive and the member; several images go into a folder each;
// what is not an image, a password, a damaged member and a member too large
// for a D88 image are one line each.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;

namespace {

bool have(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

#define NEED(tool)                                                  \
    do {                                                            \
        if (!have(tool)) {                                          \
            GTEST_SKIP() << tool " is not installed: archive not made"; \
        }                                                           \
    } while (false)

// Runs `command` in `dir`; true when it succeeded.
bool shell(const std::string& dir, const std::string& command)
{
    return std::system(("cd '" + dir + "' && { " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

// A run in `cwd`, or with LC_ALL set to `locale`.
support::RunOptions inDirectory(const std::string& cwd)
{
    support::RunOptions options;
    options.cwd = cwd;
    return options;
}
support::RunOptions inLocale(const std::string& locale)
{
    support::RunOptions options;
    options.environment = {{"LC_ALL", locale}};
    return options;
}

class ArchiveTest : public support::ToolRun {
protected:
    void SetUp() override
    {
        image = fixture::build(fixture::completeDisk());
        ASSERT_TRUE(fixture::writeFile(dir.file("Disk.d88"), image));
        // What the image gives by itself.
        support::RunOptions options;
        options.cwd = plain.path();
        plainRun = support::runTool({dir.file("Disk.d88")}, options);
        ASSERT_EQ(plainRun.status, 0);
    }

    // The files cut into `out` are those the plain image gave, byte for byte.
    void expectPlainFiles(const std::string& out)
    {
        EXPECT_EQ(support::listDir(out), support::allNames());
        for (const std::string& name : support::allNames()) {
            EXPECT_EQ(support::readFile(out + "/" + name), support::readFile(plain.file(name))) << name;
        }
    }

    support::ScratchDir dir;
    support::ScratchDir plain;
    Bytes image;
    support::RunResult plainRun;
};

}  // namespace

TEST_F(ArchiveTest, EachArchiverGivesTheFilesOfItsImageByteForByte)
{
    struct Case {
        const char* tool;
        const char* archive;
        const char* command;
        const char* member;
    } const cases[] = {
        {"zip", "game.zip", "zip -q game.zip Disk.d88", "Disk.d88"},
        {"7zz", "game.7z", "7zz a -bd game.7z Disk.d88", "Disk.d88"},
        {"jlha", "game.lzh", "jlha a game.lzh Disk.d88", "Disk.d88"},
        {"tar", "game.tar.gz", "tar czf game.tar.gz Disk.d88", "Disk.d88"},
        {"gzip", "Disk.d88.gz", "gzip -k Disk.d88", "Disk.d88"},
        {"bzip2", "Disk.d88.bz2", "bzip2 -k Disk.d88", "Disk.d88"},
        {"xz", "game.tar.xz", "tar cJf game.tar.xz Disk.d88", "Disk.d88"},
        {"zstd", "Disk.d88.zst", "zstd -q -k Disk.d88", "Disk.d88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        if (!have(c.tool)) {
            std::printf("[  SKIPPED ] %s is not installed: %s not made\n", c.tool, c.archive);
            continue;
        }
        ASSERT_TRUE(shell(dir.path(), c.command));
        const std::string archive = dir.file(c.archive);
        support::ScratchDir out;
        const support::RunResult cut = run({archive}, inDirectory(out.path()));
        EXPECT_EQ(cut.status, 0);
        EXPECT_EQ(cut.out, plainRun.out);
        EXPECT_EQ(cut.err, "");
        expectPlainFiles(out.path());
        // A test names both, and so does the same archive from standard input.
        EXPECT_EQ(run({"-t", archive}, inDirectory(out.path())).out, archive + ": " + c.member + ": all fifty files are whole\n");
        support::RunOptions piped;
        piped.cwd = out.path();
        piped.stdinPath = archive;
        const support::RunResult fromInput = support::runTool({"-t", "-"}, piped);
        EXPECT_EQ(fromInput.status, 0);
        const bool named = std::string(c.archive).rfind("Disk.d88.", 0) != 0;
        if (named) {
            EXPECT_EQ(fromInput.out, std::string("-: ") + c.member + ": all fifty files are whole\n");
        }
        std::remove(archive.c_str());
    }
}

TEST_F(ArchiveTest, SeveralImagesGoIntoAFolderEachAndOtherFilesPassSilently)
{
    NEED("zip");
    ASSERT_TRUE(fixture::writeFile(dir.file("Disk B.d88"), image));
    ASSERT_TRUE(fixture::writeFile(dir.file("readme.txt"), Bytes{'h', 'i', '\n'}));
    ASSERT_TRUE(shell(dir.path(), "zip -q game.zip Disk.d88 'Disk B.d88' readme.txt"));
    const support::RunResult cut = run({"-C", "out", dir.file("game.zip")});
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.err, "");
    EXPECT_EQ(cut.out, plainRun.out + plainRun.out);
    EXPECT_EQ(support::listDir(work.file("out")), (std::set<std::string>{"Disk", "Disk B"}));
    expectPlainFiles(work.file("out/Disk"));
    expectPlainFiles(work.file("out/Disk B"));
    // The document is JSON, the archive's with each member's, the images'
    // with theirs.
    const support::RunResult json = run({"--json", dir.file("game.zip")});
    EXPECT_EQ(json.status, 0);
    ASSERT_TRUE(fixture::writeFile(work.file("document.json"), Bytes(json.out.begin(), json.out.end())));
    EXPECT_TRUE(shell(work.path(),
                      "python3 -c 'import json, sys; d = json.load(open(\"document.json\")); "
                      "m = d[\"members\"]; "
                      "assert [(x[\"name\"], x[\"kind\"]) for x in m] == "
                      "[(\"readme.txt\", \"text\"), (\"Disk.d88\", \"d88\"), (\"Disk B.d88\", \"d88\")]; "
                      "assert m[2][\"document\"][\"outcome\"] == \"complete\" and d[\"status\"] == 0'"))
        << json.out;
    // A listing names the member that is no image, with its kind.
    const support::RunResult list = run({"-l", dir.file("game.zip")});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.err, support::diagnostic(dir.file("game.zip") + ": readme.txt", 0,
                                            "not a D88 image: a text file"));
}

TEST_F(ArchiveTest, AnArchiveWithoutAnImageSaysWhatItHolds)
{
    NEED("zip");
    ASSERT_TRUE(fixture::writeFile(dir.file("readme.txt"), Bytes{'h', 'i', '\n'}));
    ASSERT_TRUE(fixture::writeFile(dir.file("cover.png"), Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}));
    ASSERT_TRUE(shell(dir.path(), "zip -q game.zip readme.txt cover.png"));
    const support::RunResult cut = run({dir.file("game.zip")});
    EXPECT_EQ(cut.status, 3);
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(cut.err, support::diagnostic(dir.file("game.zip"), 0,
                                           "a ZIP archive holding no D88 image (readme.txt, cover.png)"));
    EXPECT_TRUE(support::listDir(work.path()).empty());
    // The document names the archive and each member with its kind.
    const support::RunResult json = run({"--json", dir.file("game.zip")});
    EXPECT_EQ(json.status, 3);
    EXPECT_NE(json.out.find("\"archive\": {\"name\": \"" + dir.file("game.zip") + "\", \"kind\": \"zip\"}"),
              std::string::npos);
    EXPECT_NE(json.out.find("{\"name\": \"readme.txt\", \"kind\": \"text\"}"), std::string::npos);
    EXPECT_NE(json.out.find("{\"name\": \"cover.png\", \"kind\": \"png\"}"), std::string::npos);
}

// A member whose disk header has a part that is not D88's (a disk size past
// anything a floppy holds) gives what the same file gives by itself, not
// "holding no D88 image": no file it would give is lost for being inside.
TEST_F(ArchiveTest, AMemberWithAnOddHeaderIsCutAsTheSameFileByItself)
{
    NEED("zip");
    Bytes odd = image;
    const unsigned char size[] = {0xF0, 0xFF, 0xFF, 0x7F};
    std::copy(size, size + 4, odd.begin() + 0x1C);
    ASSERT_TRUE(fixture::writeFile(dir.file("Odd.d88"), odd));
    ASSERT_TRUE(shell(dir.path(), "zip -q odd.zip Odd.d88"));
    support::ScratchDir alone;
    const support::RunResult plainOdd = run({dir.file("Odd.d88")}, inDirectory(alone.path()));
    const support::RunResult cut = run({dir.file("odd.zip")});
    EXPECT_EQ(cut.status, plainOdd.status);
    EXPECT_EQ(support::listDir(work.path()), support::listDir(alone.path()));
    EXPECT_EQ(cut.err.find("holding no D88 image"), std::string::npos) << cut.err;
}

TEST_F(ArchiveTest, APasswordOrADamagedMemberIsOneLineAndNothingIsWritten)
{
    NEED("zip");
    ASSERT_TRUE(shell(dir.path(), "zip -q -P secret locked.zip Disk.d88 && zip -q -0 plain.zip Disk.d88"));
    // One byte of the stored image's data flipped: its CRC no longer holds.
    Bytes damaged = *support::readFile(dir.file("plain.zip"));
    damaged[20000] ^= 0x01;
    ASSERT_TRUE(fixture::writeFile(dir.file("damaged.zip"), damaged));
    const support::RunResult locked = run({dir.file("locked.zip")});
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, support::diagnostic(dir.file("locked.zip") + ": Disk.d88", 0,
                                              "protected by a password; not read"));
    // A 7z archive with its data encrypted names the member; with its
    // headers encrypted too, only the archive can be named.
    if (have("7zz")) {
        ASSERT_TRUE(shell(dir.path(), "7zz a -psecret locked.7z Disk.d88 && 7zz a -psecret -mhe=on hidden.7z Disk.d88"));
        const support::RunResult data = run({dir.file("locked.7z")});
        EXPECT_EQ(data.status, 1);
        EXPECT_EQ(data.err, support::diagnostic(dir.file("locked.7z") + ": Disk.d88", 0,
                                                "protected by a password; not read"));
        const support::RunResult hidden = run({dir.file("hidden.7z")});
        EXPECT_EQ(hidden.status, 1);
        EXPECT_EQ(hidden.err, support::diagnostic(dir.file("hidden.7z"), 0, "protected by a password; not read"));
    } else {
        std::printf("[  SKIPPED ] 7zz is not installed: no 7z archive with a password made\n");
    }
    const support::RunResult broken = run({dir.file("damaged.zip")});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out, "");
    const std::string prefix = support::diagnostic(dir.file("damaged.zip") + ": Disk.d88", 0, "damaged in the archive: ");
    EXPECT_EQ(broken.err.compare(0, prefix.size() - 1, prefix, 0, prefix.size() - 1), 0) << broken.err;
    EXPECT_NE(broken.err.find("CRC"), std::string::npos);
    EXPECT_NE(broken.err.find("; nothing was cut from it\n"), std::string::npos);
    EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1);
    EXPECT_TRUE(support::listDir(work.path()).empty());
}

// Names from the archive become folders only as safe names, inside the
// output directory.
TEST_F(ArchiveTest, MemberNamesOfEveryFormMakeSafeFolders)
{
    NEED("tar");
    const std::string inner = dir.file("inner");
    ASSERT_EQ(std::system(("mkdir -p '" + inner + "'").c_str()), 0);
    ASSERT_TRUE(fixture::writeFile(dir.file("up.d88"), image));
    ASSERT_TRUE(fixture::writeFile(inner + "/back\\slash.d88", image));
    ASSERT_TRUE(fixture::writeFile(inner + "/a\x01" "b.d88", image));
    ASSERT_TRUE(fixture::writeFile(inner + "/NUL.d88", image));
    ASSERT_TRUE(fixture::writeFile(inner + "/..\\dots.d88", image));
    ASSERT_EQ(std::system(("mkdir -p '" + inner + "/sub'").c_str()), 0);
    ASSERT_TRUE(fixture::writeFile(inner + "/sub/disk.D88", image));
    ASSERT_TRUE(shell(inner, "tar -P -cf ../names.tar ../up.d88 'back\\slash.d88' \"$(printf 'a\\001b.d88')\" NUL.d88 '..\\dots.d88' sub/disk.D88 "
                             "'" + dir.file("Disk.d88") + "'"));
    const support::RunResult cut = run({"-q", "-C", "out", dir.file("names.tar")});
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(support::listDir(work.path()), std::set<std::string>{"out"});
    EXPECT_EQ(support::listDir(work.file("out")),
              (std::set<std::string>{"up", "slash", "a_b", "NUL_", "dots", "disk", "Disk (2)"}));
    expectPlainFiles(work.file("out/a_b"));
    // The lines quote a name with a control character.
    const support::RunResult test = run({"-t", dir.file("names.tar")});
    EXPECT_NE(test.out.find("names.tar: 'a'$'\\001''b.d88': all fifty files are whole\n"), std::string::npos)
        << test.out;
}

TEST_F(ArchiveTest, ShiftJisNamesAreShownInTheTerminalsEncoding)
{
    NEED("zip");
    const std::string sjis = "\x83\x51\x81\x5b\x83\x80.d88";  // ゲーム.d88 in Shift_JIS
    ASSERT_TRUE(fixture::writeFile(dir.file(sjis), image));
    ASSERT_TRUE(shell(dir.path(), "LC_ALL=C zip -q sj.zip \"$(printf '\\203Q\\201[\\203\\200.d88')\""));
    EXPECT_EQ(run({"-t", dir.file("sj.zip")}, inLocale("C.UTF-8")).out,
              dir.file("sj.zip") + ": \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88: all fifty files are whole\n");
    EXPECT_EQ(run({"-t", dir.file("sj.zip")}).out,
              dir.file("sj.zip") + ": " + sjis + ": all fifty files are whole\n");
}

namespace {

// CRC-16 as LHA's headers hold it (polynomial 0xA001, reflected, from 0).
unsigned lhaCrc(const Bytes& bytes, std::size_t length)
{
    unsigned crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
    }
    return crc;
}

}  // namespace

// jlha writes names as the system gives them; an LZH of the machines these
// disks are for holds Shift_JIS, put here in place of an ASCII name of the
// same length, with the header's CRC made anew.
TEST_F(ArchiveTest, ShiftJisNamesOfAnLzhAreReadAsShiftJis)
{
    NEED("jlha");
    ASSERT_TRUE(fixture::writeFile(dir.file("ABCDEF.d88"), image));
    ASSERT_TRUE(shell(dir.path(), "jlha a plain.lzh ABCDEF.d88"));
    Bytes lzh = *support::readFile(dir.file("plain.lzh"));
    // A level-2 header: its size, the common extended header (type 0, the
    // header's CRC) at 24, the name after it.
    ASSERT_GT(lzh.size(), 44u);
    ASSERT_EQ(lzh[20], 2);
    ASSERT_EQ(lzh[26], 0);
    const std::size_t headerSize = lzh[0] | lzh[1] << 8;
    const std::string ascii = "ABCDEF";
    const auto at = std::search(lzh.begin(), lzh.begin() + static_cast<long>(headerSize), ascii.begin(), ascii.end());
    ASSERT_NE(at, lzh.begin() + static_cast<long>(headerSize));
    const Bytes sjis = {0x83, 0x51, 0x81, 0x5b, 0x83, 0x80};  // ゲーム
    std::copy(sjis.begin(), sjis.end(), at);
    lzh[27] = 0;
    lzh[28] = 0;
    const unsigned crc = lhaCrc(lzh, headerSize);
    lzh[27] = static_cast<std::uint8_t>(crc);
    lzh[28] = static_cast<std::uint8_t>(crc >> 8);
    ASSERT_TRUE(fixture::writeFile(dir.file("sj.lzh"), lzh));
    const support::RunResult utf8 = run({"-t", dir.file("sj.lzh")}, inLocale("C.UTF-8"));
    EXPECT_EQ(utf8.out, dir.file("sj.lzh") + ": \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88: all fifty files are whole\n")
        << utf8.err;
    EXPECT_EQ(run({"-t", dir.file("sj.lzh")}).out,
              dir.file("sj.lzh") + ": \x83\x51\x81\x5b\x83\x80.d88: all fifty files are whole\n");
}

// A member is read to the most a D88 image can be and no further; the
// spooled bytes leave nothing in the temporary directory, even when the run
// is interrupted.
TEST_F(ArchiveTest, AGzipBombIsOneLineAndLeavesNothingBehind)
{
    NEED("gzip");
    // 2.2 GB of zeros as twenty gzip members one after another, as gzip -dc
    // reads them: one stream to libarchive too.
    ASSERT_TRUE(shell(dir.path(), "head -c 110000000 /dev/zero | gzip -1 > part.gz && "
                                  "for i in $(seq 20); do cat part.gz; done > bomb.d88.gz"));
    support::ScratchDir temporary;
    support::RunOptions options;
    options.cwd = work.path();
    options.environment = {{"TMPDIR", temporary.path()}};
    const support::RunResult bomb = support::runTool({dir.file("bomb.d88.gz")}, options);
    EXPECT_EQ(bomb.status, 1);
    EXPECT_EQ(bomb.err, support::diagnostic(dir.file("bomb.d88.gz") + ": bomb.d88", 0,
                                            "larger than a D88 image can be (more than 2147483647 bytes); not read"));
    EXPECT_TRUE(support::listDir(temporary.path()).empty());
    const support::RunResult interrupted = support::runTool({dir.file("bomb.d88.gz")}, options, [](int pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(pid, SIGINT);
    });
    EXPECT_EQ(interrupted.signal, SIGINT);
    EXPECT_TRUE(support::listDir(temporary.path()).empty());
    EXPECT_TRUE(support::listDir(work.path()).empty());
}
