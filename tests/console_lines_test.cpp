// Every line the console can print, byte for byte, in English (LC_ALL=C)
// and in Japanese (LANG=ja_XX.UTF-8): one table of runs of the built tool
// on small hand-built images, with a column for each language.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console_lines.h"
#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using support::RunResult;

namespace {

// What a row's run starts from: the image (or another path the tool is
// given), and what is set around the run.
struct Prepared {
    std::string image;
    // Name and value pairs for the tool's environment. check copies them first and appends the
    // language settings after them, so a row may set its D88CUT_FAIL_ variable without touching
    // the locale.
    std::vector<std::pair<std::string, std::string>> environment;
    // No limit when unset. With 4096, the rows expect OPMDRV (5120 bytes), MA022 and MA023 (6144
    // bytes each) to fail, while files of exactly 4096 bytes such as MA019 are still written, so
    // the limit itself is a size that fits.
    std::optional<long> fileSizeLimit;
    // Empty in all rows but the last two, which point standard output at /dev/full and at
    // support::closedPipe to make writing fail.
    std::string stdoutPath;
};

// Where a row's run happens: a directory for its images, one it runs in.
struct Place {
    // The images stay apart from the directory the tool runs in, so what a run writes there cannot
    // fall on its own image. The row that cuts onto the image itself has to ask for it, with -C @D
    // and an image named MA000.
    support::ScratchDir images;
    support::ScratchDir work;

    // Writes the bytes and hands back the path even when writing failed: the expectation records
    // the failure and the row goes on. A second call with the same name replaces the first file,
    // which is why rows needing two images give the second another name.
    std::string put(const Bytes& bytes, const std::string& name = "image.d88") const
    {
        const std::string path = images.file(name);
        EXPECT_TRUE(fixture::writeFile(path, bytes));
        return path;
    }
    // Joins the built disks end to end, which is how one D88 file holds several. The order of the
    // list is the order the messages count in, from disk 1, and an empty list gives an empty file.
    std::string put(const std::vector<Disk>& disks, const std::string& name = "image.d88") const
    {
        Bytes bytes;
        for (const Disk& disk : disks) {
            fixture::append(bytes, fixture::build(disk));
        }
        return put(bytes, name);
    }
};

// One line of the table: how to set up a run, how to call the tool and what it must say in both
// languages. The members are filled by position in rows(), so their order is part of the table's
// form.
struct Row {
    // Shown with the language in the trace of a failing row, so it has to tell the row from its
    // neighbours.
    const char* what;
    // Called once for each language with a fresh Place. Being a function, it puts off all file
    // work until then: runExpectations builds the same table and reads its texts without making a
    // single image.
    std::function<Prepared(const Place&)> prepare;
    std::vector<std::string> args;  // @I for the image, @W for the work directory
    // Holds plain pointers, given string literals in the table, so a Row can be copied and the
    // table rebuilt without any text being lost.
    lines::Said said;
};

// The disk a plain cut accepts: its rows expect status 0 and all fifty files.
Disk known()
{
    return fixture::completeDisk();
}

// The disk turned down for its signature. Without -f a run on it ends with status 3 and cuts
// nothing; with -f the same reason becomes a warning and the cut goes on with status 0.
Disk other()
{
    return fixture::completeDisk(false);
}

// A complete disk with the drive status of chosen sectors changed. Each item is ((track, R),
// status): {{49, 2}, 0xB0} marks sector 2 of track 49, which lies in MA005, and the rows expect
// that file to be reported with a CRC error in the data field.
Disk withStatus(std::initializer_list<std::pair<std::pair<int, int>, int>> sectors)
{
    Disk disk = fixture::completeDisk();
    for (const auto& [where, status] : sectors) {
        // The sector found is written to at once, so a row may name only sectors that completeDisk
        // really holds. Only the status changes; the data stays as built.
        fixture::findSector(disk, where.first, where.second)->status = status;
    }
    return disk;
}

// Takes the list by value and keeps a copy in the returned function, because the function runs
// long after the row's own temporaries are gone. Each call writes the same image again.
std::function<Prepared(const Place&)> disks(std::vector<Disk> list)
{
    return [list](const Place& place) { return Prepared{place.put(list), {}, {}, {}}; };
}

// For runs that end at the command line, before an image matters. With the image left empty, a row
// such as {"-x", "@I"} passes -x and an empty argument.
std::function<Prepared(const Place&)> nothing()
{
    return [](const Place&) { return Prepared{}; };
}

// Runs the tool on the disks with one D88CUT_FAIL_ variable set. The value is worked out when the
// row is prepared; for instance, D88CUT_FAIL_READ with the data offset of track 0, sector 1 plus 5
// makes a read error inside the identification sector.
std::function<Prepared(const Place&)> faulted(std::vector<Disk> list, const char* variable,
                                              std::function<std::string(const Place&)> value)
{
    // `variable` is captured as a bare pointer, so it must outlive the row; the rows pass string
    // literals.
    return [list, variable, value](const Place& place) {
        return Prepared{place.put(list), {{variable, value(place)}}, {}, {}};
    };
}

// An archive made in the images directory by `command` from files of
// those names (Disk.d88 the known disk, readme.txt a line of text): the
// file `name`.
std::function<Prepared(const Place&)> archive(std::vector<std::string> members, std::string command,
                                              std::string name = "game.zip")
{
    // The members' files are made first, since the command reads them by name. `name` is what the
    // command must produce: it only tells where the archive is expected, and nothing here renames
    // the output.
    return [members, command, name](const Place& place) {
        for (const std::string& name : members) {
            // The loop's `name` hides the archive's. Disk.d88 is the one special name; whatever
            // else is listed gets the three bytes hi and a newline, which is no disk image.
            place.put(name == "Disk.d88" ? fixture::build(known()) : Bytes{'h', 'i', '\n'}, name);
        }
        // The braces keep the whole of a compound command, such as two zip calls joined by &&,
        // behind the cd and the redirection. The single quotes allow spaces in the path. A nonzero
        // status, as when zip is not installed, fails the row and prints the command, though the
        // run still goes on.
        EXPECT_EQ(std::system(("cd '" + place.images.path() + "' && { " + command + "; } >/dev/null 2>&1").c_str()), 0)
            << command;
        return Prepared{place.images.file(name), {}, {}, {}};
    };
}

// The offset of the data of sector r of `track` in an image of `disk`.
std::size_t dataOffset(const Disk& disk, int track, int r)
{
    // recordOffset gives the start of the sector's record, and a D88 sector record opens with 16
    // bytes of header before its data. Rows add a few bytes to land inside the data: +10 in sector
    // 1 of track 0 is the eleventh byte of the identification sector.
    return fixture::recordOffset(disk, track, r) + 16;
}

std::string offset(std::size_t at)
{
    // Decimal text, the form in which the rows write positions into the D88CUT_FAIL_ variables.
    return std::to_string(at);
}

// Leaves a socket under `path`. The function returns void because the ASSERT_ macros leave it with
// a bare return; they stop only this function, so a caller goes on with its row after a failure
// here.
void makeSocket(const std::string& path)
{
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address has a fixed, short array for the path, and the strict comparison keeps a byte
    // for the terminating zero. A deep temporary directory can make this fail.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // bind is what makes the name appear in the file system; no listener is needed.
    ASSERT_EQ(bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing the descriptor does not remove the name, so the tool still meets a socket there.
    close(socket);
}

// Declared ahead because check's test and runExpectations come before the long table. The unnamed
// namespaces of one source file are one and the same, so the definition further down is this
// function.
std::vector<Row> rows();

// The run of `row` in `language`, against its column.
void check(const Row& row, lines::Language language)
{
    // A new pair of directories for each run: files cut in English must not be there to be
    // replaced or kept when the Japanese run starts.
    Place place;
    // Has to come before the arguments are expanded, since the image's path is known only once the
    // row has been prepared.
    const Prepared prepared = row.prepare(place);
    std::vector<std::string> args;
    for (const std::string& arg : row.args) {
        // Arguments use the same shorthand as the texts: {"-C", "@I/out", "@I"} becomes a
        // directory below the image file, then the image.
        args.push_back(lines::expand(arg, prepared.image, place.work.path(), language));
    }
    support::RunOptions options;
    // Files cut without -C land in the work directory, and temporary files planted there by a row
    // are where the run will meet them.
    options.cwd = place.work.path();
    options.environment = prepared.environment;
    // Nothing is added for English. For Japanese the locale variables that rank above LANG are
    // emptied first, since an empty one counts as unset and leaves the choice to LANG.
    if (language == lines::Language::japanese) {
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"}) {
            options.environment.emplace_back(name, "");
        }
        options.environment.emplace_back("LANG", "ja_XX.UTF-8");
    }
    options.fileSizeLimit = prepared.fileSizeLimit;
    options.stdoutPath = prepared.stdoutPath;
    const RunResult result = support::runTool(args, options);
    const bool english = language == lines::Language::english;
    // The four comparisons are expectations, not assertions, so one broken run shows its status,
    // signal and both streams together.
    EXPECT_EQ(result.status, row.said.status);
    // A status of -1 in the table stands for an end by SIGINT, and both must agree: a run that
    // died of another signal fails here, as does a plain exit where an interrupt was due.
    EXPECT_EQ(result.signal, row.said.status == -1 ? SIGINT : 0);
    EXPECT_EQ(result.out, lines::expand(english ? row.said.out : row.said.outJa, prepared.image, place.work.path(),
                                        language));
    EXPECT_EQ(result.err, lines::expand(english ? row.said.err : row.said.errJa, prepared.image, place.work.path(),
                                        language));
}

}  // namespace

// Walks the whole table in one test, so a failure in one row does not keep the later ones from
// running.
TEST(ConsoleLines, EveryLineOfARunInEnglishAndInJapanese)
{
    for (const Row& row : rows()) {
        for (const lines::Language language : {lines::Language::english, lines::Language::japanese}) {
            // Names the row and the language in whatever fails inside check, which has no other
            // way to say where it was.
            SCOPED_TRACE(std::string(row.what) + (language == lines::Language::english ? " (English)" : " (Japanese)"));
            check(row, language);
        }
    }
}

// What the rows expect, for the check that every sentence is in some row.
std::vector<std::string> lines::runExpectations(Language language)
{
    // Runs nothing: it only spells out the texts of the table, two for each row.
    std::vector<std::string> all;
    for (const Row& row : rows()) {
        const bool english = language == Language::english;
        // Any path would do here, because says lets an argument of a sentence match whatever the
        // text has in its place. A stream expected to be silent adds an empty text.
        all.push_back(expand(english ? row.said.out : row.said.outJa, "IMAGE", "WORK", language));
        all.push_back(expand(english ? row.said.err : row.said.errJa, "IMAGE", "WORK", language));
    }
    return all;
}

namespace {

// Builds the table anew on each call. The order of the rows is the order of the runs, but no row
// depends on another: each is given its own directories. A new sentence in the catalogue needs a
// row here or in the reporter's table, in both columns, or the catalogue test fails.
std::vector<Row> rows()
{
    // Captured by value in the rows that cut an image short or aim at a byte of it, so that
    // dataOffset is reckoned on the same disk as the one written.
    const Disk complete = known();
    // The bytes of that disk, cut at chosen lengths by the rows about an image that ends early;
    // its size also says where a second disk begins.
    const Bytes whole = fixture::build(complete);
    return {
        // The command line.
        {"no image", nothing(), {}, lines::Said{1,
             "",
             "Usage: @P [d88file]\n",
             "",
             u8"使い方: @P [D88ファイル]\n"}},
        {"an unknown option", nothing(), {"-x", "@I"}, lines::Said{1,
             "",
             "@P: unknown option '-x'\n"
             "Try '@P --help'.\n",
             "",
             u8"@P: 不明なオプション '-x' です\n"
             u8"詳しくは '@P --help' を実行してください。\n"}},
        {"-C without its directory", nothing(), {"-C"}, lines::Said{1,
             "",
             "@P: option '-C' needs a directory\n"
             "Try '@P --help'.\n",
             "",
             u8"@P: オプション '-C' にはディレクトリーを指定してください\n"
             u8"詳しくは '@P --help' を実行してください。\n"}},
        {"--disk without its list", nothing(), {"--disk"}, lines::Said{1,
             "",
             "@P: option '--disk' needs a list of disks, such as 2, 1,3 or 2-4\n"
             "Try '@P --help'.\n",
             "",
             u8"@P: オプション '--disk' にはディスクのリスト (2、1,3、2-4 など) を指定してください\n"
             u8"詳しくは '@P --help' を実行してください。\n"}},
        {"a --disk list of another form", nothing(), {"-d", "0", "@I"}, lines::Said{1,
             "",
             "@P: option '-d' takes a list of disks from 1 to 64, such as 2, 1,3 or 2-4, not '0'\n"
             "Try '@P --help'.\n",
             "",
             u8"@P: オプション '-d' には 1 から 64 までのディスクのリスト (2、1,3、2-4 など) を指定してください。'0' は指定できません\n"
             u8"詳しくは '@P --help' を実行してください。\n"}},
        {"-d given a directory", disks({complete}), {"-d", "out", "@I"}, lines::Said{1,
             "",
             "@P: option '-d' takes a list of disks from 1 to 64, such as 2, 1,3 or 2-4, not 'out' (to choose where the files go: -C DIR)\n"
             "Try '@P --help'.\n",
             "",
             u8"@P: オプション '-d' には 1 から 64 までのディスクのリスト (2、1,3、2-4 など) を指定してください。'out' は指定できません (ファイルの出力先を選ぶには -C DIR)\n"
             u8"詳しくは '@P --help' を実行してください。\n"}},
        {"--list and --test together", nothing(), {"-l", "-t", "@I"}, lines::Said{1,
             "",
             "@P: --list cannot be given together with --test\n"
             "Try '@P --help'.\n",
             "",
             u8"@P: --list と --test は同時に指定できません\n"
             u8"詳しくは '@P --help' を実行してください。\n"}},
        {"an option after the image", disks({complete}), {"@I", "-l"}, lines::Said{1,
             "",
             "@P: '-l' after IMAGE is not a number; options come before IMAGE, and one image is taken at a time\n"
             "Try '@P --help'.\n",
             "",
             u8"@P: イメージの後の '-l' は数ではありません。オプションはイメージの前に置きます。一度に受け付けるイメージは 1 つです\n"
             u8"詳しくは '@P --help' を実行してください。\n"}},
        {"--version: a name and a number, the same in every language", nothing(), {"--version"},
         lines::Said{0, "d88cut " D88CUT_EXPECTED_VERSION "\n", "", "d88cut " D88CUT_EXPECTED_VERSION "\n", ""}},
        {"--help", nothing(), {"--help"}, lines::Said{0,
             "Usage: d88cut [OPTION]... IMAGE [N]\n"
             "Cut the fifty files of the known disk (OPMDRV, PSGDRV, MA000-MA023 and\n"
             "MB000-MB023) out of the D88 disk image IMAGE into the current directory,\n"
             "replacing files of those names.\n"
             "\n"
             "  IMAGE                 a D88 image; it may hold several disks one after\n"
             "                        another; - reads it from standard input\n"
             "  N                     1 cuts every disk of the image, whatever its\n"
             "                        identification sector holds; any other number has\n"
             "                        no effect (the same as -f, which is clearer)\n"
             "  -C, --directory=DIR   write the files into DIR, made with its parents when\n"
             "                        missing (IMAGE is still taken from where you are)\n"
             "  -l, --list            write nothing; list the fifty files of every disk\n"
             "                        taken, with size, track, sector and state\n"
             "  -t, --test            read everything a cut reads, write nothing, say on\n"
             "                        standard error what a cut would say, and end with\n"
             "                        one line on whether every file is whole\n"
             "      --json            write nothing; print what the run found as one JSON\n"
             "                        document (the image, each disk taken, each file)\n"
             "  -k, --keep-old-files  never replace an existing file: it is kept\n"
             "  -q, --quiet           no recognition text and no cutting lines\n"
             "      --fsync           put each file on the disk before it takes its name,\n"
             "                        and the directory at the end (slower; without it a\n"
             "                        power loss soon after a run can lose files cut)\n"
             "  -f, --force           cut every disk of the image, as N = 1 does\n"
             "  -d, --disk=LIST       take only the disks LIST names (counted from 1):\n"
             "                        2, 1,3 or 2-4\n"
             "  -h, --help            show this help and exit\n"
             "      --version         show the version and exit\n"
             "\n"
             "Options come before IMAGE; what follows IMAGE is never an option, and only\n"
             "a number may follow it: one image at a time. An image whose name begins\n"
             "with '-' is given after --, or as ./-name (./- for one named -).\n"
             "\n"
             "Exit status:\n"
             "  0  every disk taken as the known disk gave all fifty files\n"
             "  1  trouble: a wrong command line, an image that cannot be opened or\n"
             "     read or that changed while it was read, a file that cannot be\n"
             "     written, or a write error on standard output\n"
             "  2  the image was read, but some file of a disk taken could not be cut,\n"
             "     or was read from a sector the drive reported damaged\n"
             "  3  no disk was taken as the known disk (not a D88 image, or no known\n"
             "     disk and not forced): nothing was cut\n"
             "\n"
             "The same tool as a web page that works offline: d88cut.html, installed in\n"
             "share/d88cut/ (beside d88cut.exe on Windows); open it in a browser.\n"
             "\n"
             "See man d88cut.\n",
             "",
             u8"使い方: d88cut [オプション]... イメージ [N]\n"
             u8"D88 ディスクイメージ「イメージ」から、既知のディスクの 50 個のファイル\n"
             u8"(OPMDRV、PSGDRV、MA000～MA023、MB000～MB023) を切り出して、\n"
             u8"今いるディレクトリーに書き出します。同じ名前のファイルは置き換えます。\n"
             u8"\n"
             u8"  イメージ              D88 イメージ。複数のディスクが続けて入っていても\n"
             u8"                        かまいません。- を指定すると標準入力から読みます\n"
             u8"  N                     1 を指定すると、識別セクターの内容にかかわらず\n"
             u8"                        イメージのすべてのディスクを切り出します。ほかの\n"
             u8"                        数は何もしません (-f と同じで、-f のほうが明確です)\n"
             u8"  -C, --directory=DIR   ファイルを DIR に書き出します。DIR がなければ\n"
             u8"                        親ディレクトリーごと作ります (イメージは今いる\n"
             u8"                        場所から探します)\n"
             u8"  -l, --list            何も書き出さず、対象のディスクごとに 50 個の\n"
             u8"                        ファイルを、サイズ、トラック、セクター、状態と\n"
             u8"                        ともに一覧にします\n"
             u8"  -t, --test            切り出しと同じものをすべて読み、何も書き出さず、\n"
             u8"                        切り出しで表示することを標準エラー出力に表示し、\n"
             u8"                        最後にすべてのファイルが完全かどうかを 1 行で\n"
             u8"                        示します\n"
             u8"      --json            何も書き出さず、調べた結果 (イメージ、対象の各\n"
             u8"                        ディスク、各ファイル) を 1 つの JSON 文書として\n"
             u8"                        出力します\n"
             u8"  -k, --keep-old-files  既存のファイルを置き換えず、そのまま残します\n"
             u8"  -q, --quiet           認識の表示も切り出しの行も出しません\n"
             u8"      --fsync           各ファイルを名前を付ける前にディスクに書き込み、\n"
             u8"                        最後にディレクトリーも書き込みます (遅くなります。\n"
             u8"                        付けないと、実行直後の停電で切り出したファイルを\n"
             u8"                        失うことがあります)\n"
             u8"  -f, --force           N = 1 と同じく、イメージのすべてのディスクを\n"
             u8"                        切り出します\n"
             u8"  -d, --disk=LIST       LIST で指定したディスクだけを対象にします (1 から\n"
             u8"                        数えます): 2、1,3、2-4 など\n"
             u8"  -h, --help            このヘルプを表示して終了します\n"
             u8"      --version         バージョンを表示して終了します\n"
             u8"\n"
             u8"オプションはイメージの前に置きます。イメージの後ろにあるものはオプション\n"
             u8"として扱わず、置けるのは数 1 つだけです。一度に扱うイメージは 1 つです。\n"
             u8"名前が '-' で始まるイメージは -- の後ろに置くか、./-name の形で指定します\n"
             u8"(- という名前なら ./-)。\n"
             u8"\n"
             u8"終了ステータス:\n"
             u8"  0  既知のディスクとして扱ったすべてのディスクから 50 個のファイルを\n"
             u8"     すべて切り出せた\n"
             u8"  1  問題が起きた: コマンドラインの誤り、開けない・読めない・読む途中で\n"
             u8"     変わったイメージ、書き出せないファイル、標準出力への書き込みエラー\n"
             u8"  2  イメージは読めたが、対象のディスクに切り出せないファイルがあったか、\n"
             u8"     ドライブが損傷を報告したセクターから読んだファイルがあった\n"
             u8"  3  既知のディスクとして扱ったディスクがない (D88 イメージではない、または\n"
             u8"     既知のディスクがなく -f もない): 何も切り出していない\n"
             u8"\n"
             u8"同じツールが、オフラインで動くウェブページ d88cut.html としてもあります。\n"
             u8"share/d88cut/ (Windows では d88cut.exe と同じフォルダー) に入っているので、\n"
             u8"ブラウザーで開いてください。\n"
             u8"\n"
             u8"詳しくは man d88cut を見てください。\n",
             ""}},

        // Opening the image and the directory.
        {"an image that is not there", [](const Place& p) { return Prepared{p.images.file("missing.d88"), {}, {}, {}}; },
         {"@I"}, lines::Said{1,
             "",
             "@OPEN@P: @I: No such file or directory\n",
             "",
             u8"@OPEN@P: @I: そのようなファイルやディレクトリーはありません\n"}},
        {"an image that is a directory", [](const Place& p) { return Prepared{p.images.path(), {}, {}, {}}; }, {"@I"},
         lines::Said{1,
             "",
             "@OPEN@P: @I: Is a directory\n",
             "",
             u8"@OPEN@P: @I: ディレクトリーです\n"}},
        {"an image under a file", [](const Place& p) { return Prepared{p.put(Bytes(10, 'x'), "f") + "/x.d88", {}, {}, {}}; },
         {"@I"}, lines::Said{1,
             "",
             "@OPEN@P: @I: Not a directory\n",
             "",
             u8"@OPEN@P: @I: ディレクトリーではありません\n"}},
        {"an image that is a loop of links",
         [](const Place& p) {
             // The link's target is its own path, so following it never arrives and opening ends
             // with the system's limit on links.
             const std::string path = p.images.file("loop.d88");
             std::filesystem::create_symlink(path, path);
             return Prepared{path, {}, {}, {}};
         },
         {"@I"}, lines::Said{1,
             "",
             "@OPEN@P: @I: Too many levels of symbolic links\n",
             "",
             u8"@OPEN@P: @I: シンボリックリンクの階層が多すぎます\n"}},
        {"an image whose name is too long",
         [](const Place& p) { return Prepared{p.images.file(std::string(300, 'n')), {}, {}, {}}; }, {"@I"}, lines::Said{1,
             "",
             "@OPEN@P: @I: File name too long\n",
             "",
             u8"@OPEN@P: @I: ファイル名が長すぎます\n"}},
        {"an image that is a FIFO",
         [](const Place& p) {
             // A FIFO with no writer would hold up a plain open for reading, so a run that did not
             // look at the kind of file first could hang here rather than fail.
             const std::string path = p.images.file("fifo.d88");
             EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
             return Prepared{path, {}, {}, {}};
         },
         {"@I"}, lines::Said{1,
             "",
             "@OPEN@P: @I: a FIFO, not a file; nothing was read (to read what comes through it: d88cut - < @I)\n",
             "",
             u8"@OPEN@P: @I: ファイルではなく FIFO です。何も読んでいません (FIFO から来るものを読むには: d88cut - < @I)\n"}},
        {"an image that is a socket",
         [](const Place& p) {
             // A short name helps, since directory and name together must fit makeSocket's path
             // array.
             const std::string path = p.images.file("s.d88");
             makeSocket(path);
             return Prepared{path, {}, {}, {}};
         },
         {"@I"}, lines::Said{1,
             "",
             "@OPEN@P: @I: a socket, not a file; nothing was read\n",
             "",
             u8"@OPEN@P: @I: ファイルではなくソケットです。何も読んでいません\n"}},
        {"an image that is a character device", [](const Place&) { return Prepared{"/dev/null", {}, {}, {}}; }, {"@I"},
         lines::Said{1,
             "",
             "@OPEN@P: @I: a character device, not a file; nothing was read\n",
             "",
             u8"@OPEN@P: @I: ファイルではなくキャラクターデバイスです。何も読んでいません\n"}},
        {"a directory that cannot be made",
         [](const Place& p) { return Prepared{p.put({known()}), {}, {}, {}}; }, {"-C", "@I/out", "@I"}, lines::Said{1,
             "",
             "@P: @I/out: cannot make the directory: Not a directory\n",
             "",
             u8"@P: @I/out: ディレクトリーを作れません: ディレクトリーではありません\n"}},
        {"temporary files a stopped run left, one",
         [](const Place& p) {
             // The name follows the pattern FILE.d88cut-NUMBER.tmp in the run's own directory. Its
             // three bytes do not matter; the run is expected to remove it, say so in the singular
             // and still cut everything with status 0.
             EXPECT_TRUE(fixture::writeFile(p.work.file("MA000.d88cut-0.tmp"), Bytes(3, 'x')));
             return Prepared{p.put({known()}), {}, {}, {}};
         },
         {"-q", "@I"}, lines::Said{0,
             "",
             "@P: .: removed 1 temporary file left by an earlier run that was stopped\n",
             "",
             u8"@P: .: 以前に中断された実行が残した一時ファイルを 1 個削除しました\n"}},
        {"temporary files a stopped run left, three",
         [](const Place& p) {
             // Two numbers for one file and one for another, so the count is of temporary files,
             // not of the files they belong to: three are reported, in the plural form.
             for (const char* name : {"MA000.d88cut-0.tmp", "MA000.d88cut-7.tmp", "OPMDRV.d88cut-1.tmp"}) {
                 EXPECT_TRUE(fixture::writeFile(p.work.file(name), Bytes(3, 'x')));
             }
             return Prepared{p.put({known()}), {}, {}, {}};
         },
         {"-q", "@I"}, lines::Said{0,
             "",
             "@P: .: removed 3 temporary files left by an earlier run that was stopped\n",
             "",
             u8"@P: .: 以前に中断された実行が残した一時ファイルを 3 個削除しました\n"}},

        // What the file is.
        {"a text file", [](const Place& p) { return Prepared{p.put(Bytes(1000, 'x'), "notes.txt"), {}, {}, {}}; }, {"@I"},
         lines::Said{3,
             "",
             "@P: @I: not a D88 image: a text file; give the D88 image itself (a failed download can leave a web page in its place); nothing was cut\n",
             "",
             u8"@P: @I: D88 イメージではありません: テキストファイルです。D88 イメージそのものを渡してください (ダウンロードに失敗すると、代わりに Web ページが残ることがあります)。何も切り出していません\n"}},
        {"an empty file", [](const Place& p) { return Prepared{p.put(Bytes(), "empty.d88"), {}, {}, {}}; }, {"@I"},
         lines::Said{3,
             "",
             "@P: @I: not a D88 image: an empty file; copy or download the image again; nothing was cut\n",
             "",
             u8"@P: @I: D88 イメージではありません: 空のファイルです。イメージをもう一度コピーするかダウンロードしてください。何も切り出していません\n"}},
        {"a file shorter than a disk header",
         [](const Place& p) { return Prepared{p.put(Bytes(100, 0), "short.d88"), {}, {}, {}}; }, {"@I"}, lines::Said{3,
             "",
             "@P: @I: not a D88 image: shorter than one disk header (688 bytes); nothing was cut\n",
             "",
             u8"@P: @I: D88 イメージではありません: ディスクヘッダー 1 つより短いファイルです (ディスクヘッダーは 688 バイト)。何も切り出していません\n"}},
        {"a header that is not D88's, forced",
         [](const Place& p) {
             // 0x55 is none of the five media types the message lists. The rest of the disk is the
             // known one, so with -f the header draws the only warning and the run ends with
             // status 0.
             Disk disk = known();
             disk.mediaType = 0x55;
             return Prepared{p.put({disk}), {}, {}, {}};
         },
         {"-q", "-f", "@I"}, lines::Said{0,
             "",
             "@P: @I: warning: does not look like a D88 image: the media type byte (0x55) is none of 0x00, 0x10, 0x20, 0x30 and 0x40; cutting it anyway, as asked\n",
             "",
             u8"@P: @I: 警告: D88 イメージには見えません: メディアタイプのバイト (0x55) が 0x00、0x10、0x20、0x30、0x40 のどれでもありません。指示どおり切り出します\n"}},

        // The image and its disks.
        {"a --disk past the last of three", disks({known(), known(), known()}), {"-d", "4", "@I"}, lines::Said{1,
             "",
             "@P: @I: --disk names disk 4; the image holds 3 disks\n",
             "",
             u8"@P: @I: --disk でディスク 4 が指定されましたが、イメージにあるディスクは 3 枚です\n"}},
        {"a --disk past the last of one", disks({known()}), {"-d", "2", "@I"}, lines::Said{1,
             "",
             "@P: @I: --disk names disk 2; the image holds 1 disk\n",
             "",
             u8"@P: @I: --disk でディスク 2 が指定されましたが、イメージにあるディスクは 1 枚です\n"}},
        {"no track 0", disks({support::changed([](Disk& d) { d.trackEntry[0] = 0; })}), {"@I"}, lines::Said{3,
             "",
             "@P: @I: its disk is not the known disk (it has no track 0); nothing was cut (-f cuts it anyway)\n",
             "",
             u8"@P: @I: そのディスクは既知のディスクではありません (トラック 0 がありません)。何も切り出していません (-f を付ければ切り出します)\n"}},
        {"no track 0, forced", disks({support::changed([](Disk& d) { d.trackEntry[0] = 0; })}), {"-q", "-f", "@I"},
         lines::Said{0,
             "",
             "@P: @I: warning: the disk is not the known disk (it has no track 0); cut anyway, as asked\n",
             "",
             u8"@P: @I: 警告: このディスクは既知のディスクではありません (トラック 0 がありません)。指示どおり切り出します\n"}},
        {"a track 0 without C 0 H 0 R 1 N 1", disks({support::changed([](Disk& d) { d.tracks[0][0].n = 2; })}), {"@I"},
         lines::Said{3,
             "",
             "@P: @I: its disk is not the known disk (its track 0 holds no sector C 0, H 0, R 1, N 1); nothing was cut (-f cuts it anyway)\n",
             "",
             u8"@P: @I: そのディスクは既知のディスクではありません (トラック 0 に C 0、H 0、R 1、N 1 のセクターがありません)。何も切り出していません (-f を付ければ切り出します)\n"}},
        {"a track 0 without C 0 H 0 R 1 N 1, forced", disks({support::changed([](Disk& d) { d.tracks[0][0].n = 2; })}),
         {"-q", "-f", "@I"}, lines::Said{0,
             "",
             "@P: @I: warning: the disk is not the known disk (its track 0 holds no sector C 0, H 0, R 1, N 1); cut anyway, as asked\n",
             "",
             u8"@P: @I: 警告: このディスクは既知のディスクではありません (トラック 0 に C 0、H 0、R 1、N 1 のセクターがありません)。指示どおり切り出します\n"}},
        {"an identification sector cut short",
         disks({support::changed([](Disk& d) { d.tracks[0][0].data.resize(10); })}), {"@I"}, lines::Said{3,
             "",
             "@P: @I: its disk is not the known disk (its identification sector is cut short); nothing was cut (-f cuts it anyway)\n",
             "",
             u8"@P: @I: そのディスクは既知のディスクではありません (識別セクターが途中で切れています)。何も切り出していません (-f を付ければ切り出します)\n"}},
        {"an identification sector cut short, forced",
         disks({support::changed([](Disk& d) { d.tracks[0][0].data.resize(10); })}), {"-q", "-f", "@I"}, lines::Said{0,
             "",
             "@P: @I: warning: the disk is not the known disk (its identification sector is cut short); cut anyway, as asked\n",
             "",
             u8"@P: @I: 警告: このディスクは既知のディスクではありません (識別セクターが途中で切れています)。指示どおり切り出します\n"}},
        {"a damaged identification sector without the signature",
         disks({support::changed([](Disk& d) {
             // The whole sector is replaced first and the status set afterwards; in the other
             // order the assignment would overwrite the status, and the reason given would be
             // another signature instead of damage.
             d.tracks[0][0] = fixture::identificationSector(false);
             d.tracks[0][0].status = 0xB0;
         })}),
         {"@I"}, lines::Said{3,
             "",
             "@P: @I: its disk is not the known disk (its identification sector is damaged and lacks the signature); nothing was cut (-f cuts it anyway)\n",
             "",
             u8"@P: @I: そのディスクは既知のディスクではありません (識別セクターが損傷していて、シグネチャーがありません)。何も切り出していません (-f を付ければ切り出します)\n"}},
        {"a damaged identification sector without the signature, forced",
         disks({support::changed([](Disk& d) {
             // The same disk as in the row before, now with -f: the reason is the same, but it
             // comes as a warning and the status turns from 3 to 0.
             d.tracks[0][0] = fixture::identificationSector(false);
             d.tracks[0][0].status = 0xB0;
         })}),
         {"-q", "-f", "@I"}, lines::Said{0,
             "",
             "@P: @I: warning: the disk is not the known disk (its identification sector is damaged and lacks the signature); cut anyway, as asked\n",
             "",
             u8"@P: @I: 警告: このディスクは既知のディスクではありません (識別セクターが損傷していて、シグネチャーがありません)。指示どおり切り出します\n"}},
        {"another signature", disks({other()}), {"@I"}, lines::Said{3,
             "",
             "@P: @I: its disk is not the known disk (its identification sector holds another signature); nothing was cut (-f cuts it anyway)\n",
             "",
             u8"@P: @I: そのディスクは既知のディスクではありません (識別セクターのシグネチャーが違います)。何も切り出していません (-f を付ければ切り出します)\n"}},
        {"another signature, forced: the warning before the cutting lines", disks({other()}), {"-f", "@I"}, lines::Said{0,
             "@CUT",
             "@P: @I: warning: the disk is not the known disk (its identification sector holds another signature); cut anyway, as asked\n",
             u8"@CUT",
             u8"@P: @I: 警告: このディスクは既知のディスクではありません (識別セクターのシグネチャーが違います)。指示どおり切り出します\n"}},
        {"none of two disks", disks({other(), other()}), {"@I"}, lines::Said{3,
             "",
             "@P: @I: none of its 2 disks is the known disk; nothing was cut (-f cuts every disk anyway)\n",
             "",
             u8"@P: @I: 2 枚のディスクのどれも既知のディスクではありません。何も切り出していません (-f を付ければすべてのディスクを切り出します)\n"}},
        {"the one disk chosen is not the known disk", disks({known(), other()}), {"-d", "2", "@I"}, lines::Said{3,
             "",
             "@P: @I: disk 2 is not the known disk (its identification sector holds another signature); nothing was cut (-f cuts it anyway)\n",
             "",
             u8"@P: @I: ディスク 2 は既知のディスクではありません (識別セクターのシグネチャーが違います)。何も切り出していません (-f を付ければ切り出します)\n"}},
        {"none of the disks chosen", disks({known(), other(), other()}), {"-d", "2,3", "@I"}, lines::Said{3,
             "",
             "@P: @I: none of the 2 disks chosen is the known disk; nothing was cut (-f cuts every disk anyway)\n",
             "",
             u8"@P: @I: 指定した 2 枚のディスクのどれも既知のディスクではありません。何も切り出していません (-f を付ければすべてのディスクを切り出します)\n"}},
        {"more than 64 disks",
         [](const Place& p) { return Prepared{p.put(std::vector<Disk>(65, fixture::idOnlyDisk(false))), {}, {}, {}}; },
         {"@I"}, lines::Said{3,
             "",
             "@P: @I: holds more than 64 disks; only the first 64 were read\n"
             "@P: @I: none of its 64 disks is the known disk; nothing was cut (-f cuts every disk anyway)\n",
             "",
             u8"@P: @I: 64 枚より多くのディスクがあります。最初の 64 枚だけを読みました\n"
             u8"@P: @I: 64 枚のディスクのどれも既知のディスクではありません。何も切り出していません (-f を付ければすべてのディスクを切り出します)\n"}},
        {"the image ends before the identification sector",
         [whole](const Place& p) {
             // 700 bytes hold the 688-byte disk header and 12 bytes more, less than one 16-byte
             // sector header, so the image stops before the identification sector's data begins.
             return Prepared{p.put(Bytes(whole.begin(), whole.begin() + 700)), {}, {}, {}};
         },
         {"@I"}, lines::Said{3,
             "",
             "@P: @I: identification sector (track 0, C 0, H 0, R 1, N 1): the image ends before it; the image is cut short\n",
             "",
             u8"@P: @I: 識別セクター (トラック 0、C 0、H 0、R 1、N 1): その前でイメージが終わっています。イメージが途中で切れています\n"}},
        {"the image ends inside the identification sector",
         [complete, whole](const Place& p) {
             // Ten bytes of the identification sector's data are kept, so the image ends inside it
             // rather than before it. The cast is there because iterators are moved by a signed
             // distance.
             const auto end = static_cast<std::ptrdiff_t>(dataOffset(complete, 0, 1) + 10);
             return Prepared{p.put(Bytes(whole.begin(), whole.begin() + end)), {}, {}, {}};
         },
         {"@I"}, lines::Said{3,
             "",
             "@P: @I: identification sector (track 0, C 0, H 0, R 1, N 1): the image ends inside it; the image is cut short\n",
             "",
             u8"@P: @I: 識別セクター (トラック 0、C 0、H 0、R 1、N 1): その途中でイメージが終わっています。イメージが途中で切れています\n"}},
        {"a read error in the identification sector",
         faulted({complete}, "D88CUT_FAIL_READ", [complete](const Place&) { return offset(dataOffset(complete, 0, 1) + 5); }),
         {"@I"}, lines::Said{1,
             "",
             "@P: @I: identification sector (track 0, C 0, H 0, R 1, N 1): read error: Input/output error\n",
             "",
             u8"@P: @I: 識別セクター (トラック 0、C 0、H 0、R 1、N 1): 読み取りエラー: 入出力エラーです\n"}},
        {"a damaged identification sector", disks({withStatus({{{0, 1}, 0xB0}})}), {"-q", "@I"}, lines::Said{0,
             "",
             "@P: @I: warning: identification sector (track 0, C 0, H 0, R 1, N 1) was read with a CRC error in the data field; the disk is taken as the known disk\n",
             "",
             u8"@P: @I: 警告: 識別セクター (トラック 0、C 0、H 0、R 1、N 1) の読み取りで「データフィールドの CRC エラー」が報告されました。このディスクは既知のディスクとして扱います\n"}},
        {"a file read from a damaged sector", disks({withStatus({{{49, 2}, 0xB0}})}), {"@I"}, lines::Said{2,
             "@CUT",
             "@P: @I: warning: MA005: sector (track 49, C 24, H 1, R 2, N 3) was read with a CRC error in the data field; written as the image holds it\n",
             u8"@CUT",
             u8"@P: @I: 警告: MA005: セクター (トラック 49、C 24、H 1、R 2、N 3) の読み取りで「データフィールドの CRC エラー」が報告されました。イメージにあるとおりに書き込みました\n"}},
        {"the image changed while it was read",
         [complete](const Place& p) {
             // The second image needs its own name, or it would be overwritten when the first is
             // put. It is a complete disk too, built by completeDisk with other arguments.
             const std::string changedTo = p.put({fixture::completeDisk(true, 7)}, "other.d88");
             // The value is a position, a colon and the path of the other image. The position is
             // ten bytes into sector 4 of track 55, the third of MA022's six sectors, so the
             // change comes in the middle of a file. The run reports the mix and ends with status
             // 1.
             return Prepared{p.put({complete}), {{"D88CUT_FAIL_CHANGE", offset(dataOffset(complete, 55, 4) + 10) + ":" + changedTo}}, {}, {}};
         },
         {"-q", "@I"}, lines::Said{1,
             "",
             "@P: @I: the image changed while it was read; the files cut from it may mix old and new data\n",
             "",
             u8"@P: @I: 読んでいる間にイメージが変わりました。切り出したファイルには古いデータと新しいデータが混ざっているおそれがあります\n"}},
        {"the image changed while it was tested",
         [complete](const Place& p) {
             // The same change under -t: standard error says what a cut would say, and standard
             // output gives neither a whole nor a not-whole verdict but asks for another test.
             const std::string changedTo = p.put({fixture::completeDisk(true, 7)}, "other.d88");
             return Prepared{p.put({complete}), {{"D88CUT_FAIL_CHANGE", offset(dataOffset(complete, 55, 4) + 10) + ":" + changedTo}}, {}, {}};
         },
         {"-t", "@I"}, lines::Said{1,
             "@I: the image changed while it was read; test it again\n",
             "@P: @I: the image changed while it was read; the files cut from it may mix old and new data\n",
             u8"@I: 読んでいる間にイメージが変わりました。もう一度テストしてください\n",
             u8"@P: @I: 読んでいる間にイメージが変わりました。切り出したファイルには古いデータと新しいデータが混ざっているおそれがあります\n"}},
        {"two known disks under the same names", disks({known(), known()}), {"@I"}, lines::Said{0,
             "@CUT@CUT",
             "@P: @I: disk 2's files replace disk 1's; --disk 1 cuts disk 1 alone\n",
             u8"@CUT@CUT",
             u8"@P: @I: ディスク 2 のファイルがディスク 1 のファイルを置き換えました。ディスク 1 だけを切り出すには --disk 1\n"}},
        {"three known disks under the same names", disks({known(), known(), known()}), {"-q", "@I"}, lines::Said{0,
             "",
             "@P: @I: disk 3's files replace those of the 2 disks taken before it; --disk 1 cuts disk 1 alone\n",
             "",
             u8"@P: @I: ディスク 3 のファイルが、その前に切り出した 2 枚のディスクのファイルを置き換えました。ディスク 1 だけを切り出すには --disk 1\n"}},

        // Each file.
        {"every status of a damaged sector, tested",
         disks({withStatus({{{65, 1}, 0xA0},
                            {{49, 2}, 0xB0},
                            {{50, 1}, 0xE0},
                            {{50, 2}, 0xE0},
                            {{55, 3}, 0xF0},
                            {{56, 1}, 0xF0},
                            {{56, 2}, 0xF0},
                            {{51, 2}, 0x5A}})}),
         {"-t", "@I"}, lines::Said{2,
             "@I: 5 of the fifty files are not whole\n",
             "@P: @I: warning: OPMDRV: sector (track 65, C 32, H 1, R 1, N 3) was read with a CRC error in the ID field; written as the image holds it\n"
             "@P: @I: warning: MA005: sector (track 49, C 24, H 1, R 2, N 3) was read with a CRC error in the data field; written as the image holds it\n"
             "@P: @I: warning: MA009: sector (track 50, C 25, H 0, R 1, N 3) was read with no address mark (and 1 more damaged sector); written as the image holds it\n"
             "@P: @I: warning: MA012: sector (track 51, C 25, H 1, R 2, N 3) was read with drive status 0x5A; written as the image holds it\n"
             "@P: @I: warning: MA022: sector (track 55, C 27, H 1, R 3, N 3) was read with no data mark (and 2 more damaged sectors); written as the image holds it\n",
             u8"@I: 50 個のファイルのうち 5 個が完全ではありません\n",
             u8"@P: @I: 警告: OPMDRV: セクター (トラック 65、C 32、H 1、R 1、N 3) の読み取りで「ID フィールドの CRC エラー」が報告されました。イメージにあるとおりに書き込みました\n"
             u8"@P: @I: 警告: MA005: セクター (トラック 49、C 24、H 1、R 2、N 3) の読み取りで「データフィールドの CRC エラー」が報告されました。イメージにあるとおりに書き込みました\n"
             u8"@P: @I: 警告: MA009: セクター (トラック 50、C 25、H 0、R 1、N 3) の読み取りで「アドレスマークなし」が報告されました (ほかに損傷したセクターが 1 個あります)。イメージにあるとおりに書き込みました\n"
             u8"@P: @I: 警告: MA012: セクター (トラック 51、C 25、H 1、R 2、N 3) の読み取りで「ドライブステータス 0x5A」が報告されました。イメージにあるとおりに書き込みました\n"
             u8"@P: @I: 警告: MA022: セクター (トラック 55、C 27、H 1、R 3、N 3) の読み取りで「データマークなし」が報告されました (ほかに損傷したセクターが 2 個あります)。イメージにあるとおりに書き込みました\n"}},
        // The listing's header line and its STATE column are English in
        // every language, for scripts; the detail is in the user's words.
        {"every status of a damaged sector and a file not cut, listed",
         disks({support::changed([](Disk& d) {
             // Replaces the entire disk, so it must come before the erasure below, which would
             // otherwise be undone. Both sectors of track 50 belong to MA009, so five statuses
             // make four damaged files; the listing names the first sector and counts one more.
             d = withStatus({{{65, 1}, 0xA0}, {{49, 2}, 0xB0}, {{50, 1}, 0xE0}, {{50, 2}, 0xE0}, {{51, 2}, 0x5A}});
             // The track's sectors start at R 1, so index 1 is R 2, the one sector of MB000. Only
             // that file turns not-cut; MB001 starts at R 3 and is unaffected.
             d.tracks[12].erase(d.tracks[12].begin() + 1);
         })}),
         {"-l", "@I"}, lines::Said{2,
             "DISK NAME    SIZE TRACK SECTOR STATE    DETAIL\n"
             "   1 OPMDRV  5120    65      1 damaged  sector (track 65, C 32, H 1, R 1, N 3) was read with a CRC error in the ID field\n"
             "   1 PSGDRV  3072    58      1 cut\n"
             "   1 MA000   1024    48      1 cut\n"
             "   1 MA001   1024    48      2 cut\n"
             "   1 MA002   1024    48      3 cut\n"
             "   1 MA003   2048    48      4 cut\n"
             "   1 MA004   1024    49      1 cut\n"
             "   1 MA005   1024    49      2 damaged  sector (track 49, C 24, H 1, R 2, N 3) was read with a CRC error in the data field\n"
             "   1 MA006   1024    49      3 cut\n"
             "   1 MA007   1024    49      4 cut\n"
             "   1 MA008   1024    49      5 cut\n"
             "   1 MA009   2048    50      1 damaged  sector (track 50, C 25, H 0, R 1, N 3) was read with no address mark (and 1 more damaged sector)\n"
             "   1 MA010   3072    50      3 cut\n"
             "   1 MA011   1024    51      1 cut\n"
             "   1 MA012   1024    51      2 damaged  sector (track 51, C 25, H 1, R 2, N 3) was read with drive status 0x5A\n"
             "   1 MA013   2048    51      3 cut\n"
             "   1 MA014   1024    51      5 cut\n"
             "   1 MA015   2048    52      1 cut\n"
             "   1 MA016   2048    52      3 cut\n"
             "   1 MA017   2048    52      5 cut\n"
             "   1 MA018   1024    53      2 cut\n"
             "   1 MA019   4096    53      3 cut\n"
             "   1 MA020   1024    54      2 cut\n"
             "   1 MA021   4096    54      3 cut\n"
             "   1 MA022   6144    55      2 cut\n"
             "   1 MA023   6144    56      3 cut\n"
             "   1 MB000   1024    12      2 not-cut  sector (track 12, C 6, H 0, R 2, N 3): not on its track\n"
             "   1 MB001   1024    12      3 cut\n"
             "   1 MB002   1024    12      4 cut\n"
             "   1 MB003   2048    12      5 cut\n"
             "   1 MB004   1024    13      2 cut\n"
             "   1 MB005   1024    13      3 cut\n"
             "   1 MB006   1024    13      4 cut\n"
             "   1 MB007   1024    13      5 cut\n"
             "   1 MB008   1024    14      1 cut\n"
             "   1 MB009   1024    14      2 cut\n"
             "   1 MB010   1024    14      3 cut\n"
             "   1 MB011   1024    14      4 cut\n"
             "   1 MB012   1024    14      5 cut\n"
             "   1 MB013   1024    15      1 cut\n"
             "   1 MB014   1024    15      2 cut\n"
             "   1 MB015   2048    15      3 cut\n"
             "   1 MB016   1024    15      5 cut\n"
             "   1 MB017   1024    57      4 cut\n"
             "   1 MB018   4096    57      5 cut\n"
             "   1 MB019   3072    58      4 cut\n"
             "   1 MB020   2048    59      2 cut\n"
             "   1 MB021   3072    63      3 cut\n"
             "   1 MB022   2048    66      1 cut\n"
             "   1 MB023   2048    71      3 cut\n",
             "",
             u8"DISK NAME    SIZE TRACK SECTOR STATE    DETAIL\n"
             u8"   1 OPMDRV  5120    65      1 damaged  セクター (トラック 65、C 32、H 1、R 1、N 3) の読み取りで「ID フィールドの CRC エラー」が報告されました\n"
             u8"   1 PSGDRV  3072    58      1 cut\n"
             u8"   1 MA000   1024    48      1 cut\n"
             u8"   1 MA001   1024    48      2 cut\n"
             u8"   1 MA002   1024    48      3 cut\n"
             u8"   1 MA003   2048    48      4 cut\n"
             u8"   1 MA004   1024    49      1 cut\n"
             u8"   1 MA005   1024    49      2 damaged  セクター (トラック 49、C 24、H 1、R 2、N 3) の読み取りで「データフィールドの CRC エラー」が報告されました\n"
             u8"   1 MA006   1024    49      3 cut\n"
             u8"   1 MA007   1024    49      4 cut\n"
             u8"   1 MA008   1024    49      5 cut\n"
             u8"   1 MA009   2048    50      1 damaged  セクター (トラック 50、C 25、H 0、R 1、N 3) の読み取りで「アドレスマークなし」が報告されました (ほかに損傷したセクターが 1 個あります)\n"
             u8"   1 MA010   3072    50      3 cut\n"
             u8"   1 MA011   1024    51      1 cut\n"
             u8"   1 MA012   1024    51      2 damaged  セクター (トラック 51、C 25、H 1、R 2、N 3) の読み取りで「ドライブステータス 0x5A」が報告されました\n"
             u8"   1 MA013   2048    51      3 cut\n"
             u8"   1 MA014   1024    51      5 cut\n"
             u8"   1 MA015   2048    52      1 cut\n"
             u8"   1 MA016   2048    52      3 cut\n"
             u8"   1 MA017   2048    52      5 cut\n"
             u8"   1 MA018   1024    53      2 cut\n"
             u8"   1 MA019   4096    53      3 cut\n"
             u8"   1 MA020   1024    54      2 cut\n"
             u8"   1 MA021   4096    54      3 cut\n"
             u8"   1 MA022   6144    55      2 cut\n"
             u8"   1 MA023   6144    56      3 cut\n"
             u8"   1 MB000   1024    12      2 not-cut  セクター (トラック 12、C 6、H 0、R 2、N 3): そのトラックにありません\n"
             u8"   1 MB001   1024    12      3 cut\n"
             u8"   1 MB002   1024    12      4 cut\n"
             u8"   1 MB003   2048    12      5 cut\n"
             u8"   1 MB004   1024    13      2 cut\n"
             u8"   1 MB005   1024    13      3 cut\n"
             u8"   1 MB006   1024    13      4 cut\n"
             u8"   1 MB007   1024    13      5 cut\n"
             u8"   1 MB008   1024    14      1 cut\n"
             u8"   1 MB009   1024    14      2 cut\n"
             u8"   1 MB010   1024    14      3 cut\n"
             u8"   1 MB011   1024    14      4 cut\n"
             u8"   1 MB012   1024    14      5 cut\n"
             u8"   1 MB013   1024    15      1 cut\n"
             u8"   1 MB014   1024    15      2 cut\n"
             u8"   1 MB015   2048    15      3 cut\n"
             u8"   1 MB016   1024    15      5 cut\n"
             u8"   1 MB017   1024    57      4 cut\n"
             u8"   1 MB018   4096    57      5 cut\n"
             u8"   1 MB019   3072    58      4 cut\n"
             u8"   1 MB020   2048    59      2 cut\n"
             u8"   1 MB021   3072    63      3 cut\n"
             u8"   1 MB022   2048    66      1 cut\n"
             u8"   1 MB023   2048    71      3 cut\n",
             ""}},
        {"every way a file's run breaks",
         disks({support::changed([](Disk& d) {
             // With no sectors left, track 65 is reported as absent. OPMDRV starts there, and it
             // is the first file in the cut order, so its line comes first.
             d.tracks[65].clear();                                            // OPMDRV: its track absent
             // An entry pointing far past the end of this disk, yet not zero, so the track is
             // reported as outside the disk rather than absent. MB022 starts at sector 1 of track
             // 66 and is the file the expected text names.
             d.trackEntry[66] = 0x7fffffff;                                   // PSGDRV: outside the disk
             // Takes away R 2 of track 12, which is all of MB000. The later sectors keep their own
             // numbers, so MB001 to MB003 are still found.
             d.tracks[12].erase(d.tracks[12].begin() + 1);                    // MA000: sector 2 not on its track
             // N 3 means 128 << 3 = 1024 bytes. Holding 1023 is the smallest shortfall and enough
             // to leave MA001 uncut.
             fixture::findSector(d, 48, 2)->data.resize(1023);                // a sector one byte short
             // One byte gives the singular form of the same sentence, 1 byte and not 1 bytes; the
             // sector is the whole of MA006.
             fixture::findSector(d, 49, 3)->data.resize(1);                   // a sector of one byte
         })}),
         {"-t", "@I"}, lines::Said{2,
             "@I: 5 of the fifty files are not whole\n",
             "@P: @I: OPMDRV not cut: sector (track 65, C 32, H 1, R 1, N 3): its track is absent from the disk\n"
             "@P: @I: MA001 not cut: sector (track 48, C 24, H 0, R 2, N 3): holds 1023 bytes, fewer than the 1024 of its size code\n"
             "@P: @I: MA006 not cut: sector (track 49, C 24, H 1, R 3, N 3): holds 1 byte, fewer than the 1024 of its size code\n"
             "@P: @I: MB000 not cut: sector (track 12, C 6, H 0, R 2, N 3): not on its track\n"
             "@P: @I: MB022 not cut: sector (track 66, C 33, H 0, R 1, N 3): its track lies outside the disk\n",
             u8"@I: 50 個のファイルのうち 5 個が完全ではありません\n",
             u8"@P: @I: OPMDRV を切り出せませんでした: セクター (トラック 65、C 32、H 1、R 1、N 3): そのトラックがディスクにありません\n"
             u8"@P: @I: MA001 を切り出せませんでした: セクター (トラック 48、C 24、H 0、R 2、N 3): 1023 バイトしかなく、サイズコードの 1024 バイトに足りません\n"
             u8"@P: @I: MA006 を切り出せませんでした: セクター (トラック 49、C 24、H 1、R 3、N 3): 1 バイトしかなく、サイズコードの 1024 バイトに足りません\n"
             u8"@P: @I: MB000 を切り出せませんでした: セクター (トラック 12、C 6、H 0、R 2、N 3): そのトラックにありません\n"
             u8"@P: @I: MB022 を切り出せませんでした: セクター (トラック 66、C 33、H 0、R 1、N 3): そのトラックはディスクの範囲外にあります\n"}},
        {"the image ends inside the cut area",
         [whole, complete](const Place& p) {
             // Ends 100 bytes into the first of MB023's two sectors. No other file reaches that
             // far into the image, so the verdict is exactly one file, in the singular.
             const auto end = static_cast<std::ptrdiff_t>(dataOffset(complete, 71, 3) + 100);
             return Prepared{p.put(Bytes(whole.begin(), whole.begin() + end)), {}, {}, {}};
         },
         {"-t", "@I"}, lines::Said{2,
             "@I: 1 of the fifty files is not whole\n",
             "@P: @I: MB023 not cut: sector (track 71, C 35, H 1, R 3, N 3): the image ends inside it\n",
             u8"@I: 50 個のファイルのうち 1 個が完全ではありません\n",
             u8"@P: @I: MB023 を切り出せませんでした: セクター (トラック 71、C 35、H 1、R 3、N 3): その途中でイメージが終わっています\n"}},
        {"a read error in a file's sector",
         faulted({complete}, "D88CUT_FAIL_READ", [complete](const Place&) { return offset(dataOffset(complete, 71, 4) + 100); }),
         {"-q", "@I"}, lines::Said{1,
             "",
             "@P: @I: MB023 not cut: sector (track 71, C 35, H 1, R 4, N 3): read error: Input/output error\n",
             "",
             u8"@P: @I: MB023 を切り出せませんでした: セクター (トラック 71、C 35、H 1、R 4、N 3): 読み取りエラー: 入出力エラーです\n"}},
        {"none of the fifty files", disks({fixture::noFileWholeDisk()}), {"@I"}, lines::Said{2,
             "@REC",
             "@P: @I: none of the fifty files could be cut (OPMDRV: sector (track 65, C 32, H 1, R 1, N 3): its track is absent from the disk)\n",
             u8"@REC",
             u8"@P: @I: 50 個のファイルのどれも切り出せませんでした (OPMDRV: セクター (トラック 65、C 32、H 1、R 1、N 3): そのトラックがディスクにありません)\n"}},
        {"a test where no file is whole", disks({fixture::noFileWholeDisk()}), {"-t", "@I"}, lines::Said{2,
             "@I: none of the fifty files is whole\n",
             "@P: @I: none of the fifty files could be cut (OPMDRV: sector (track 65, C 32, H 1, R 1, N 3): its track is absent from the disk)\n",
             u8"@I: 50 個のファイルはどれも完全ではありません\n",
             u8"@P: @I: 50 個のファイルのどれも切り出せませんでした (OPMDRV: セクター (トラック 65、C 32、H 1、R 1、N 3): そのトラックがディスクにありません)\n"}},
        {"a test of a whole disk", disks({known()}), {"-t", "@I"}, lines::Said{0,
             "@I: all fifty files are whole\n",
             "",
             u8"@I: 50 個のファイルはすべて完全です\n",
             ""}},
        {"a test of no disk taken", disks({other()}), {"-t", "@I"}, lines::Said{3,
             "@I: no disk was taken\n",
             "@P: @I: its disk is not the known disk (its identification sector holds another signature); nothing was cut (-f cuts it anyway)\n",
             u8"@I: 対象のディスクはありませんでした\n",
             u8"@P: @I: そのディスクは既知のディスクではありません (識別セクターのシグネチャーが違います)。何も切り出していません (-f を付ければ切り出します)\n"}},
        {"a test of two whole disks", disks({known(), known()}), {"-t", "@I"}, lines::Said{0,
             "@I: all fifty files of each of the 2 disks taken are whole\n",
             "@P: @I: disk 2's files replace disk 1's; --disk 1 cuts disk 1 alone\n",
             u8"@I: 対象の 2 枚のディスクのどれも 50 個のファイルがすべて完全です\n",
             u8"@P: @I: ディスク 2 のファイルがディスク 1 のファイルを置き換えました。ディスク 1 だけを切り出すには --disk 1\n"}},
        {"a test of two disks, the second damaged", disks({known(), withStatus({{{49, 2}, 0xB0}})}), {"-t", "@I"},
         lines::Said{2,
             "@I: 1 of the 100 files of the 2 disks taken is not whole\n",
             "@P: @I: disk 2: warning: MA005: sector (track 49, C 24, H 1, R 2, N 3) was read with a CRC error in the data field; written as the image holds it\n"
             "@P: @I: disk 2's files replace disk 1's; --disk 1 cuts disk 1 alone\n",
             u8"@I: 対象の 2 枚のディスクの 100 個のファイルのうち 1 個が完全ではありません\n",
             u8"@P: @I: ディスク 2: 警告: MA005: セクター (トラック 49、C 24、H 1、R 2、N 3) の読み取りで「データフィールドの CRC エラー」が報告されました。イメージにあるとおりに書き込みました\n"
             u8"@P: @I: ディスク 2 のファイルがディスク 1 のファイルを置き換えました。ディスク 1 だけを切り出すには --disk 1\n"}},
        {"a test of two disks, four files not whole",
         disks({known(), withStatus({{{49, 2}, 0xB0}, {{65, 1}, 0xB0}, {{58, 1}, 0xB0}})}), {"-t", "@I"},
         lines::Said{2,
             "@I: 4 of the 100 files of the 2 disks taken are not whole\n",
             "@P: @I: disk 2: warning: OPMDRV: sector (track 65, C 32, H 1, R 1, N 3) was read with a CRC error in the data field; written as the image holds it\n"
             "@P: @I: disk 2: warning: PSGDRV: sector (track 58, C 29, H 0, R 1, N 3) was read with a CRC error in the data field; written as the image holds it\n"
             "@P: @I: disk 2: warning: MA005: sector (track 49, C 24, H 1, R 2, N 3) was read with a CRC error in the data field; written as the image holds it\n"
             "@P: @I: disk 2: warning: MB018: sector (track 58, C 29, H 0, R 1, N 3) was read with a CRC error in the data field; written as the image holds it\n"
             "@P: @I: disk 2's files replace disk 1's; --disk 1 cuts disk 1 alone\n",
             u8"@I: 対象の 2 枚のディスクの 100 個のファイルのうち 4 個が完全ではありません\n",
             u8"@P: @I: ディスク 2: 警告: OPMDRV: セクター (トラック 65、C 32、H 1、R 1、N 3) の読み取りで「データフィールドの CRC エラー」が報告されました。イメージにあるとおりに書き込みました\n"
             u8"@P: @I: ディスク 2: 警告: PSGDRV: セクター (トラック 58、C 29、H 0、R 1、N 3) の読み取りで「データフィールドの CRC エラー」が報告されました。イメージにあるとおりに書き込みました\n"
             u8"@P: @I: ディスク 2: 警告: MA005: セクター (トラック 49、C 24、H 1、R 2、N 3) の読み取りで「データフィールドの CRC エラー」が報告されました。イメージにあるとおりに書き込みました\n"
             u8"@P: @I: ディスク 2: 警告: MB018: セクター (トラック 58、C 29、H 0、R 1、N 3) の読み取りで「データフィールドの CRC エラー」が報告されました。イメージにあるとおりに書き込みました\n"
             u8"@P: @I: ディスク 2 のファイルがディスク 1 のファイルを置き換えました。ディスク 1 だけを切り出すには --disk 1\n"}},
        {"a test of two disks, none whole", disks({fixture::noFileWholeDisk(), fixture::noFileWholeDisk()}), {"-t", "@I"}, lines::Said{2,
             "@I: none of the 100 files of the 2 disks taken is whole\n",
             "@P: @I: disk 1: none of the fifty files could be cut (OPMDRV: sector (track 65, C 32, H 1, R 1, N 3): its track is absent from the disk)\n"
             "@P: @I: disk 2: none of the fifty files could be cut (OPMDRV: sector (track 65, C 32, H 1, R 1, N 3): its track is absent from the disk)\n"
             "@P: @I: disk 2's files replace disk 1's; --disk 1 cuts disk 1 alone\n",
             u8"@I: 対象の 2 枚のディスクの 100 個のファイルはどれも完全ではありません\n",
             u8"@P: @I: ディスク 1: 50 個のファイルのどれも切り出せませんでした (OPMDRV: セクター (トラック 65、C 32、H 1、R 1、N 3): そのトラックがディスクにありません)\n"
             u8"@P: @I: ディスク 2: 50 個のファイルのどれも切り出せませんでした (OPMDRV: セクター (トラック 65、C 32、H 1、R 1、N 3): そのトラックがディスクにありません)\n"
             u8"@P: @I: ディスク 2 のファイルがディスク 1 のファイルを置き換えました。ディスク 1 だけを切り出すには --disk 1\n"}},
        {"a cut whose output is the image itself",
         [](const Place& p) { return Prepared{p.put({known()}, "MA000"), {}, {}, {}}; }, {"-q", "-C", "@D", "@I"},
         lines::Said{1,
             "",
             "@P: @I: @I is the image itself; not replaced\n",
             "",
             u8"@P: @I: @I はイメージそのものです。置き換えていません\n"}},
        {"-k: a file, a dangling link, a directory, a FIFO and a socket under the names",
         [](const Place& p) {
             // Five names are taken by five kinds of thing, and each draws its own reason. The
             // other 45 files are cut, which is why the expected output spells out its cutting
             // lines, with a gap before MA005, rather than using @CUT.
             EXPECT_TRUE(fixture::writeFile(p.work.file("MA000"), support::earlier("MA000")));
             // The link's target is never made. A check that followed links would find nothing
             // under MA001 and let the file be written, while -k promises to leave the link alone.
             std::filesystem::create_symlink(p.work.file("nowhere"), p.work.file("MA001"));
             // For this and the next two the expected words are "not written" instead of "not
             // replaced", since no file holds the name.
             std::filesystem::create_directory(p.work.file("MA002"));
             // Opening this for writing could wait for a reader, so the run has to tell a FIFO by
             // its kind.
             EXPECT_EQ(mkfifo(p.work.file("MA003").c_str(), 0600), 0);
             // The socket is reported in general words, as something that is not a file.
             makeSocket(p.work.file("MA004"));
             return Prepared{p.put({known()}), {}, {}, {}};
         },
         {"-k", "@I"}, lines::Said{1,
             "@RECcutting ... OPMDRV\n"
             "cutting ... PSGDRV\n"
             "cutting ... MA005\n"
             "cutting ... MA006\n"
             "cutting ... MA007\n"
             "cutting ... MA008\n"
             "cutting ... MA009\n"
             "cutting ... MA010\n"
             "cutting ... MA011\n"
             "cutting ... MA012\n"
             "cutting ... MA013\n"
             "cutting ... MA014\n"
             "cutting ... MA015\n"
             "cutting ... MA016\n"
             "cutting ... MA017\n"
             "cutting ... MA018\n"
             "cutting ... MA019\n"
             "cutting ... MA020\n"
             "cutting ... MA021\n"
             "cutting ... MA022\n"
             "cutting ... MA023\n"
             "cutting ... MB000\n"
             "cutting ... MB001\n"
             "cutting ... MB002\n"
             "cutting ... MB003\n"
             "cutting ... MB004\n"
             "cutting ... MB005\n"
             "cutting ... MB006\n"
             "cutting ... MB007\n"
             "cutting ... MB008\n"
             "cutting ... MB009\n"
             "cutting ... MB010\n"
             "cutting ... MB011\n"
             "cutting ... MB012\n"
             "cutting ... MB013\n"
             "cutting ... MB014\n"
             "cutting ... MB015\n"
             "cutting ... MB016\n"
             "cutting ... MB017\n"
             "cutting ... MB018\n"
             "cutting ... MB019\n"
             "cutting ... MB020\n"
             "cutting ... MB021\n"
             "cutting ... MB022\n"
             "cutting ... MB023\n",
             "@P: MA000: not replaced: a file of that name exists (--keep-old-files)\n"
             "@P: MA001: not replaced: a symbolic link of that name exists, to nothing (--keep-old-files)\n"
             "@P: MA002: not written: a directory of that name exists (--keep-old-files)\n"
             "@P: MA003: not written: a FIFO of that name exists (--keep-old-files)\n"
             "@P: MA004: not written: something that is not a file has that name (--keep-old-files)\n",
             u8"@REC切り出し中 ... OPMDRV\n"
             u8"切り出し中 ... PSGDRV\n"
             u8"切り出し中 ... MA005\n"
             u8"切り出し中 ... MA006\n"
             u8"切り出し中 ... MA007\n"
             u8"切り出し中 ... MA008\n"
             u8"切り出し中 ... MA009\n"
             u8"切り出し中 ... MA010\n"
             u8"切り出し中 ... MA011\n"
             u8"切り出し中 ... MA012\n"
             u8"切り出し中 ... MA013\n"
             u8"切り出し中 ... MA014\n"
             u8"切り出し中 ... MA015\n"
             u8"切り出し中 ... MA016\n"
             u8"切り出し中 ... MA017\n"
             u8"切り出し中 ... MA018\n"
             u8"切り出し中 ... MA019\n"
             u8"切り出し中 ... MA020\n"
             u8"切り出し中 ... MA021\n"
             u8"切り出し中 ... MA022\n"
             u8"切り出し中 ... MA023\n"
             u8"切り出し中 ... MB000\n"
             u8"切り出し中 ... MB001\n"
             u8"切り出し中 ... MB002\n"
             u8"切り出し中 ... MB003\n"
             u8"切り出し中 ... MB004\n"
             u8"切り出し中 ... MB005\n"
             u8"切り出し中 ... MB006\n"
             u8"切り出し中 ... MB007\n"
             u8"切り出し中 ... MB008\n"
             u8"切り出し中 ... MB009\n"
             u8"切り出し中 ... MB010\n"
             u8"切り出し中 ... MB011\n"
             u8"切り出し中 ... MB012\n"
             u8"切り出し中 ... MB013\n"
             u8"切り出し中 ... MB014\n"
             u8"切り出し中 ... MB015\n"
             u8"切り出し中 ... MB016\n"
             u8"切り出し中 ... MB017\n"
             u8"切り出し中 ... MB018\n"
             u8"切り出し中 ... MB019\n"
             u8"切り出し中 ... MB020\n"
             u8"切り出し中 ... MB021\n"
             u8"切り出し中 ... MB022\n"
             u8"切り出し中 ... MB023\n",
             u8"@P: MA000: 置き換えていません: その名前のファイルがあります (--keep-old-files)\n"
             u8"@P: MA001: 置き換えていません: その名前のシンボリックリンクがありますが、リンク先がありません (--keep-old-files)\n"
             u8"@P: MA002: 書き込んでいません: その名前のディレクトリーがあります (--keep-old-files)\n"
             u8"@P: MA003: 書き込んでいません: その名前の FIFO があります (--keep-old-files)\n"
             u8"@P: MA004: 書き込んでいません: ファイルではないものがその名前を持っています (--keep-old-files)\n"}},
        {"a file too large to write", [](const Place& p) { return Prepared{p.put({known()}), {}, 4096, {}}; },
         {"-q", "@I"}, lines::Said{1,
             "",
             "@P: cannot write OPMDRV: File too large\n"
             "@P: cannot write MA022: File too large\n"
             "@P: cannot write MA023: File too large\n",
             "",
             u8"@P: OPMDRV を書き込めません: ファイルが大きすぎます\n"
             u8"@P: MA022 を書き込めません: ファイルが大きすぎます\n"
             u8"@P: MA023 を書き込めません: ファイルが大きすぎます\n"}},
        {"a file too large whose temporary file stays",
         [](const Place& p) { return Prepared{p.put({known()}), {{"D88CUT_FAIL_REMOVE", "1"}}, 4096, {}}; },
         {"-q", "@I"}, lines::Said{1,
             "",
             "@P: cannot write OPMDRV: File too large; its temporary file OPMDRV.d88cut-0.tmp could not be removed: Permission denied\n"
             "@P: cannot write MA022: File too large; its temporary file MA022.d88cut-0.tmp could not be removed: Permission denied\n"
             "@P: cannot write MA023: File too large; its temporary file MA023.d88cut-0.tmp could not be removed: Permission denied\n",
             "",
             u8"@P: OPMDRV を書き込めません: ファイルが大きすぎます。一時ファイル OPMDRV.d88cut-0.tmp を削除できませんでした: 許可がありません\n"
             u8"@P: MA022 を書き込めません: ファイルが大きすぎます。一時ファイル MA022.d88cut-0.tmp を削除できませんでした: 許可がありません\n"
             u8"@P: MA023 を書き込めません: ファイルが大きすぎます。一時ファイル MA023.d88cut-0.tmp を削除できませんでした: 許可がありません\n"}},
        {"-k: files cut whose temporary files stay",
         [](const Place& p) { return Prepared{p.put({known()}), {{"D88CUT_FAIL_UNLINK", "1"}}, {}, {}}; },
         {"-q", "-k", "@I"}, lines::Said{1,
             "",
             "@ALL[@P: %N: cut, but its temporary file %N.d88cut-0.tmp could not be removed: Permission denied\n"
             "]@",
             "",
             u8"@ALL[@P: %N: 切り出しましたが、一時ファイル %N.d88cut-0.tmp を削除できませんでした: 許可がありません\n"
             u8"]@"}},
        {"-k: files kept whose temporary files stay",
         [](const Place& p) {
             // Every name is already taken, so each file is kept and not cut. In the row before,
             // the names are free and the same failure to remove gives the other sentence, that
             // the file was cut.
             for (const auto& cut : fixture::knownCuts()) {
                 EXPECT_TRUE(fixture::writeFile(p.work.file(cut.name), support::earlier(cut.name)));
             }
             // Removing the temporary files fails as well, so each of the fifty lines carries two
             // facts: the name was kept, and the temporary file stays behind.
             return Prepared{p.put({known()}), {{"D88CUT_FAIL_UNLINK", "1"}}, {}, {}};
         },
         {"-q", "-k", "@I"}, lines::Said{1,
             "",
             "@ALL[@P: cannot write %N: a file of that name exists and was kept; its temporary file %N.d88cut-0.tmp could not be removed: Permission denied\n"
             "]@",
             "",
             u8"@ALL[@P: %N を書き込めません: その名前のファイルがあり、残しました。一時ファイル %N.d88cut-0.tmp を削除できませんでした: 許可がありません\n"
             u8"]@"}},
        {"no free temporary name",
         [](const Place& p) {
             // Blocks the names numbered 0 to 99 for MB023. Directories serve here because the run
             // is expected to say nothing of removing them, whereas plain files of such names are
             // cleared away, as the rows on leftovers show. The other 49 files find free names and
             // are cut.
             for (int n = 0; n < 100; ++n) {
                 std::filesystem::create_directory(p.work.file("MB023.d88cut-" + std::to_string(n) + ".tmp"));
             }
             return Prepared{p.put({known()}), {}, {}, {}};
         },
         {"-q", "@I"}, lines::Said{1,
             "",
             "@P: cannot write MB023: no free temporary file name\n",
             "",
             u8"@P: MB023 を書き込めません: 空いている一時ファイル名がありません\n"}},

        // Archives: libarchive's own reasons stay its English, inside the
        // sentence.
        {"a member protected by a password", archive({"Disk.d88"}, "zip -q -P secret game.zip Disk.d88"), {"@I"},
         lines::Said{1,
             "",
             "@P: @I: Disk.d88: protected by a password; not read\n",
             "",
             u8"@P: @I: Disk.d88: パスワードで保護されています。読んでいません\n"}},
        {"a damaged member",
         [](const Place& p) {
             // archive returns a function, and the second pair of brackets calls it at once with
             // this row's directories. -0 stores the member uncompressed, so a byte of the archive
             // is a byte of the disk image and changing one cannot upset a compressed stream.
             Prepared prepared = archive({"Disk.d88"}, "zip -q -0 game.zip Disk.d88")(p);
             // One byte of the stored image flipped, past the member's
             // local header (its name and extra fields as long as the
             // header says): its CRC no longer holds.
             Bytes bytes = *support::readFile(prepared.image);
             // A ZIP local header has 30 fixed bytes, with the length of the name at 26 and of the
             // extra field at 28, low byte first. For Disk.d88 the name adds 8; if the extra field
             // were 28 bytes long, the data would start at 30 + 8 + 28 = 66.
             const std::size_t data = 30 + (bytes[26] | bytes[27] << 8) + (bytes[28] | bytes[29] << 8);
             // Flipping a bit keeps the length, so the checksum alone gives the damage away. The
             // expected text quotes the checksum found and the one recorded, so a change to this
             // position or to the contents of completeDisk changes what it must quote.
             bytes[data + 20000] ^= 0x01;
             EXPECT_TRUE(fixture::writeFile(prepared.image, bytes));
             return prepared;
         },
         {"@I"}, lines::Said{1,
             "",
             "@P: @I: Disk.d88: damaged in the archive: ZIP bad CRC: 0x88e312c3 should be 0x9d976bda; nothing was cut from it\n",
             "",
             u8"@P: @I: Disk.d88: アーカイブの中で壊れています: ZIP bad CRC: 0x88e312c3 should be 0x9d976bda。何も切り出していません\n"}},
        {"an archive inside the archive, and a member that is no image",
         archive({"Disk.d88", "readme.txt"}, "zip -q inner.zip Disk.d88 && zip -q game.zip inner.zip readme.txt Disk.d88"),
         {"-q", "@I"}, lines::Said{0,
             "",
             "@P: @I: inner.zip: a ZIP archive inside the archive; not opened\n",
             "",
             u8"@P: @I: inner.zip: アーカイブの中にあるZIP アーカイブです。開いていません\n"}},
        {"an archive without an image", archive({"readme.txt"}, "zip -q game.zip readme.txt"), {"@I"}, lines::Said{3,
             "",
             "@P: @I: a ZIP archive holding no D88 image (readme.txt)\n",
             "",
             u8"@P: @I: D88 イメージを含まないZIP アーカイブです (readme.txt)\n"}},
        {"a tar archive of a folder alone", archive({}, "mkdir folder && tar -cf game.tar folder", "game.tar"), {"@I"},
         lines::Said{3,
             "",
             "@P: @I: a tar archive holding no D88 image (it is empty)\n",
             "",
             u8"@P: @I: D88 イメージを含まないtar アーカイブです (空です)\n"}},
        {"an empty ZIP archive", archive({"readme.txt"}, "zip -q game.zip readme.txt && zip -q -d game.zip readme.txt"),
         {"@I"}, lines::Said{3,
             "",
             "@P: @I: not a D88 image: a ZIP archive; unpack it first, or pipe it in: unzip -p FILE | d88cut -; nothing was cut\n",
             "",
             u8"@P: @I: D88 イメージではありません: ZIP アーカイブです。先に展開するか、パイプで渡してください: unzip -p FILE | d88cut -。何も切り出していません\n"}},
        {"a gzip file of nothing", archive({}, ": > empty && gzip empty", "empty.gz"), {"@I"}, lines::Said{3,
             "",
             "@P: @I: not a D88 image: a gzip-compressed file; unpack it first, or pipe it in: gzip -dc FILE | d88cut -; nothing was cut\n",
             "",
             u8"@P: @I: D88 イメージではありません: gzip で圧縮したファイルです。先に展開するか、パイプで渡してください: gzip -dc FILE | d88cut -。何も切り出していません\n"}},
        {"an archive cut short",
         [](const Place& p) {
             // A tar archive under the name game.zip: the messages speak of tar, so the contents
             // decide what it is read as, not the name.
             Prepared prepared = archive({"Disk.d88"}, "tar -cf game.zip Disk.d88")(p);
             // 4096 bytes keep the member's header and the start of its data. The member is thus
             // known by name when the data runs out, which gives two sentences, one for the member
             // and one for the archive that cannot be read on.
             std::filesystem::resize_file(prepared.image, 4096);
             return prepared;
         },
         {"@I"}, lines::Said{1,
             "",
             "@P: @I: Disk.d88: damaged in the archive: Truncated tar archive; nothing was cut from it\n"
             "@P: @I: cannot be read on: Truncated tar archive\n",
             "",
             u8"@P: @I: Disk.d88: アーカイブの中で壊れています: Truncated tar archive。何も切り出していません\n"
             u8"@P: @I: これ以上読めません: Truncated tar archive\n"}},

        // The end of a run.
        {"interrupted before a file was cut",
         faulted({complete}, "D88CUT_FAIL_READ_SIGNAL",
                 [complete](const Place&) { return offset(dataOffset(complete, 0, 1) + 2) + ":" + std::to_string(SIGINT); }),
         {"-q", "@I"}, lines::Said{-1,
             "",
             "@P: @I: interrupted before a file was cut\n",
             "",
             u8"@P: @I: ファイルを切り出す前に中断しました\n"}},
        {"interrupted between two disks",
         [whole, complete](const Place& p) {
             // whole.size() is where the second disk begins, so the position falls two bytes into
             // the second disk's identification sector. The first disk has been cut by then and no
             // file is being written, hence the sentence for an interrupt between files. The value
             // is the position, a colon and the signal's number.
             return Prepared{p.put({complete, other()}),
                             {{"D88CUT_FAIL_READ_SIGNAL",
                               offset(whole.size() + dataOffset(complete, 0, 1) + 2) + ":" + std::to_string(SIGINT)}},
                             {}, {}};
         },
         {"-q", "@I"}, lines::Said{-1,
             "",
             "@P: @I: interrupted; no file was being written\n",
             "",
             u8"@P: @I: 中断しました。書き込み中のファイルはありませんでした\n"}},
        {"interrupted in a listing",
         faulted({complete}, "D88CUT_FAIL_READ_SIGNAL",
                 [complete](const Place&) { return offset(dataOffset(complete, 0, 1) + 2) + ":" + std::to_string(SIGINT); }),
         {"-l", "@I"}, lines::Said{-1,
             "",
             "@P: @I: interrupted\n",
             "",
             u8"@P: @I: 中断しました\n"}},
        {"interrupted at the first file",
         faulted({complete}, "D88CUT_FAIL_SIGNAL", [](const Place&) { return "1:" + std::to_string(SIGINT); }),
         {"-q", "@I"}, lines::Said{-1,
             "",
             "@P: @I: interrupted: OPMDRV and the 49 files after it were not cut\n",
             "",
             u8"@P: @I: 中断しました: OPMDRV とその後の 49 個のファイルは切り出していません\n"}},
        {"interrupted at the last but one file",
         faulted({complete}, "D88CUT_FAIL_SIGNAL", [](const Place&) { return "49:" + std::to_string(SIGINT); }),
         {"-q", "@I"}, lines::Said{-1,
             "",
             "@P: @I: interrupted: MB022 and the 1 file after it were not cut\n",
             "",
             u8"@P: @I: 中断しました: MB022 とその後の 1 個のファイルは切り出していません\n"}},
        {"interrupted at the last file",
         faulted({complete}, "D88CUT_FAIL_SIGNAL", [](const Place&) { return "50:" + std::to_string(SIGINT); }),
         {"-q", "@I"}, lines::Said{-1,
             "",
             "@P: @I: interrupted: MB023 was not cut\n",
             "",
             u8"@P: @I: 中断しました: MB023 は切り出していません\n"}},
        {"standard output is full", [](const Place& p) { return Prepared{p.put({known()}), {}, {}, "/dev/full"}; },
         {"@I"}, lines::Said{1,
             "",
             "@P: write error on standard output: No space left on device\n",
             "",
             u8"@P: 標準出力への書き込みエラー: デバイスに空きがありません\n"}},
        {"standard output has no reader",
         [](const Place& p) { return Prepared{p.put({known()}), {}, {}, support::closedPipe}; }, {"@I"}, lines::Said{1,
             "",
             "@P: write error on standard output: Broken pipe\n",
             "",
             u8"@P: 標準出力への書き込みエラー: Broken pipe\n"}},
    };
}

}  // namespace

namespace {

// A sentence of a PO file: its context, its English (both forms of one
// that says a number), and its translation (the first form).
struct Entry {
    // Also tells the sentences apart by where they belong: contexts starting with page. are passed
    // over by the catalogue test.
    std::string context;
    // msgid and msgid_plural each add one, in that order, so there are one or two.
    std::vector<std::string> english;
    // Filled from msgstr or msgstr[0]; further plural forms are dropped. Japanese has a single
    // form, so nothing is lost for the catalogue read here.
    std::string translated;
};

// The text of a PO line's quoted string, its escapes undone.
std::string unquoted(const std::string& line)
{
    std::string text;
    // What precedes the first quote is the keyword, such as msgid; on a continuation line the
    // quote is the first character.
    const std::size_t start = line.find('"');
    // Stops one short of the line's end to leave out the closing quote, so that quote has to be
    // the last character: msgid "ab" gives ab, and "" gives an empty text.
    for (std::size_t i = start + 1; i + 1 < line.size(); ++i) {
        // A backslash takes the next character with it. The bound makes sure that character lies
        // before the closing quote.
        if (line[i] == '\\' && i + 2 < line.size()) {
            const char next = line[++i];
            // \n and \t become the control characters; for the rest, such as \" and \\, the
            // character itself is what is meant.
            text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            text += line[i];
        }
    }
    return text;
}

// Reads the catalogue line by line, keeping in `field` the string that the current keyword opened.
// Text after the keyword and on the quoted lines below it is joined to that string, so a sentence
// spread over several lines comes out whole.
std::vector<Entry> readPo(const std::string& path)
{
    std::ifstream in(path);
    // A file that cannot be opened fails here and gives an empty list, which the caller's count
    // then rejects as well.
    EXPECT_TRUE(in.good()) << path;
    std::vector<Entry> entries;
    // Points into `entries`, whose elements may move when it grows. It is set anew right after
    // each growth and so never points at the old place.
    std::string* field = nullptr;
    std::string line;
    // Takes the text of keywords whose value is not wanted, so that their continuation lines have
    // somewhere to go and do not run into the sentence before.
    std::string ignored;
    while (std::getline(in, line)) {
        // A context opens an entry, so only sentences with a context are collected. The match at
        // position 0 leaves out obsolete entries, whose lines begin with #.
        if (line.rfind("msgctxt ", 0) == 0) {
            entries.emplace_back();
            field = &entries.back().context;
        } else if (entries.empty() || line.empty() || line[0] == '#') {
            // Three cases meet here: lines before the first context, blank lines and comments. The
            // catalogue's header has no context, so its msgid and msgstr go to `ignored` and its
            // quoted lines are passed over. A blank or comment line also closes the field, so
            // stray text after it is not joined on.
            field = line.rfind("msg", 0) == 0 ? &ignored : nullptr;
            if (field == nullptr) {
                continue;
            }
        } else if (line.rfind("msgid", 0) == 0) {
            // The test also matches msgid_plural, which thereby becomes the second English form.
            entries.back().english.emplace_back();
            field = &entries.back().english.back();
        } else if (line.rfind("msgstr", 0) == 0) {
            // The space in the second pattern keeps it from matching the numbered forms: msgstr[1]
            // fails both and goes to `ignored`.
            field = line.rfind("msgstr[0]", 0) == 0 || line.rfind("msgstr ", 0) == 0 ? &entries.back().translated
                                                                                     : &ignored;
        } else if (line[0] != '"') {
            // Neither keyword nor quoted text: skipped, with the field left as it is.
            continue;
        }
        // Reached by keyword lines and by their continuation lines alike. A quoted line with no
        // open field is dropped.
        if (field != nullptr) {
            *field += unquoted(line);
        }
    }
    return entries;
}

// `sentence`, its arguments ({1}, {2}, ...) standing for anything, is in
// `text`.
bool says(const std::string& text, const std::string& sentence)
{
    // `at` is how far the text has been matched and `from` how far the sentence has been used. The
    // fixed parts between arguments must be found in order and without overlap; taking the
    // earliest place for each leaves the most text for the rest, so no going back is needed.
    std::size_t at = 0;
    std::size_t from = 0;
    // For "disk {1} of {2}" the parts are "disk ", " of " and an empty one, so "see disk 2 of 3"
    // matches and "2 of disk 3" does not. The condition allows `from` to equal the length, as when
    // the sentence ends in an argument.
    while (from <= sentence.size()) {
        std::size_t argument = sentence.find('{', from);
        // A brace is an argument only with a digit from 1 to 9 and a closing brace behind it;
        // others, like {0} or a lone {, stay part of the fixed text.
        while (argument != std::string::npos &&
               !(argument + 2 < sentence.size() && sentence[argument + 1] >= '1' && sentence[argument + 1] <= '9' &&
                 sentence[argument + 2] == '}')) {
            argument = sentence.find('{', argument + 1);
        }
        // With no argument left, the part runs to the end of the sentence.
        const std::string part = sentence.substr(from, argument == std::string::npos ? std::string::npos : argument - from);
        // Empty parts come from arguments side by side or at either end and ask nothing of the
        // text.
        if (!part.empty()) {
            at = text.find(part, at);
            if (at == std::string::npos) {
                return false;
            }
            // The next search starts after this part, so a repeated word in the sentence must also
            // be repeated in the text.
            at += part.size();
        }
        if (argument == std::string::npos) {
            break;
        }
        // Steps over the three characters of {1}. What stood in its place is not checked, and it
        // may be empty.
        from = argument + 3;
    }
    return true;
}

// The English column of the runs, whose two Japanese texts are the C
// locale's Shift_JIS, in UTF-8 as the catalogue holds them.
std::string englishInUtf8(const std::string& text)
{
    std::string out = text;
    // Built from the same support constants that expand puts in for @REC and @OPEN, so they match
    // exactly what the English column holds.
    const std::pair<std::string, std::string> texts[] = {
        {support::recognitionText, u8"DISK 1 を認識しました.\n"},
        {support::openFailureText, u8"ファイルをオープンできません.\n"},
    };
    for (const auto& [shiftJis, utf8] : texts) {
        // The search starts again where the UTF-8 text was put, and each pass removes one
        // Shift_JIS copy; an image of two disks has the recognition text twice.
        for (std::size_t at = out.find(shiftJis); at != std::string::npos; at = out.find(shiftJis, at)) {
            out.replace(at, shiftJis.size(), utf8);
        }
    }
    return out;
}

}  // namespace

// Every sentence of the console, in each of its forms, is what some row of
// the tables expects, in English and in Japanese.
TEST(ConsoleLines, EverySentenceOfTheConsoleIsInSomeRow)
{
    // Each language is checked against its own catalogue and its own column, so a row with a
    // translation left out cannot be covered by the other language.
    for (const lines::Language language : {lines::Language::english, lines::Language::japanese}) {
        const bool english = language == lines::Language::english;
        std::vector<std::string> all;
        for (const std::string& text : lines::runExpectations(language)) {
            // Needed for English alone: the catalogue is UTF-8, and the Shift_JIS bytes of the two
            // Japanese texts would match nothing in it.
            all.push_back(english ? englishInUtf8(text) : text);
        }
        for (const std::string& text : lines::reporterExpectations(language)) {
            // Taken as they are, with no change of encoding in either language.
            all.push_back(text);
        }
        // The template has the English sentences and ja.po their translations; both are found in
        // the source tree by way of D88CUT_SOURCE_DIR.
        const std::vector<Entry> entries = readPo(std::string(D88CUT_SOURCE_DIR) + (english ? "/po/d88cut.pot" : "/po/ja.po"));
        // Guards against a catalogue that was read wrongly or hardly at all: with few or no
        // entries the loop below would pass without having checked much.
        EXPECT_GT(entries.size(), 200u);
        for (const Entry& entry : entries) {
            // Sentences of these contexts are left out of the search, so no row has to hold them.
            if (entry.context.rfind("page.", 0) == 0) {
                continue;
            }
            // In English each form of a counted sentence has to turn up, singular and plural, so a
            // row is needed for one and for several. In Japanese there is the one translation.
            for (const std::string& sentence : english ? entry.english : std::vector<std::string>{entry.translated}) {
                // One row is enough, anywhere in its text. A sentence without a row fails with its
                // context, which tells what to add to the tables; the loop goes on, so all such
                // sentences are listed in one run.
                EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                        [&sentence](const std::string& text) { return says(text, sentence); })) << (english ? "English" : "Japanese") << " of " << entry.context
                                                 << " is in no row: " << sentence;
            }
        }
    }
}
