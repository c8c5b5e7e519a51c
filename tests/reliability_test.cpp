// What keeps a run from losing, mixing or hanging, taken piece by piece:
// names quoted for the lines, the names Windows would change, what holds a
// name, a file's identity and state, the image opened without waiting and
// standard input taken as an image, the lock of a directory, the
// directories made and taken away again, and the output file that is the
// image or a name held by something that is no file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "output_file.h"
#include "platform.h"
#include "quote.h"
#include "test_support.h"
#include "windows_paths.h"

using platform::NodeKind;
using support::ScratchDir;

namespace {

// The name goes through a static buffer that the next call overwrites, so the result is copied
// into a string before returning. The copy also serves when quoteName hands back the name's own
// pointer, as it does for a name that needs no quoting.
std::string quote(const std::string& name, bool utf8)
{
    static char out[4096];
    return quoteName(name.c_str(), utf8, out, sizeof out);
}

// The bytes are taken by the length of `text`, not up to a NUL, so what is written is exactly what
// the string holds. False when the file could not be written.
bool writeText(const std::string& path, const std::string& text)
{
    return fixture::writeFile(path, fixture::Bytes(text.begin(), text.end()));
}

}  // namespace

// Each row is checked twice: the text shown, and needsQuoting, which must be true exactly where
// the shown text differs from the name. For "disk.d88" both are the same, so it must say no; for
// "x\n" they differ, so it must say yes.
TEST(QuoteTest, NamesWithControlCharactersOrBrokenUtf8AreQuotedAsAShellReadsThemBack)
{
    struct Case {
        const char* name;
        bool utf8;
        const char* shown;
    };
    // A quoted name is a chain of pieces without a gap: plain runs in '...', runs of escaped bytes
    // in $'...'. "a\n\tb" gives 'a', then one piece $'\n\t' for both controls, then 'b'. A name
    // that begins with an escaped byte starts with an empty '' piece. One literal below is split
    // in two because a hex escape would otherwise take the following 2 as one more digit.
    const Case cases[] = {
        // Plain names, spaces and quotes included, stay as they are.
        {"disk.d88", true, "disk.d88"},
        {"my disk's copy.d88", true, "my disk's copy.d88"},
        {"\xe6\x9b\xb2.d88", true, "\xe6\x9b\xb2.d88"},
        {"", true, ""},
        // A forged line stays on the line it is in.
        {"x\nd88cut: fake.d88", true, "'x'$'\\n''d88cut: fake.d88'"},
        {"\nx", true, "''$'\\n''x'"},
        {"x\n", true, "'x'$'\\n'"},
        {"a\n\tb", true, "'a'$'\\n\\t''b'"},
        // An escape sequence, DEL and the other controls in octal.
        {"\x1b[31mred", true, "''$'\\033''[31mred'"},
        {"a\x7f", true, "'a'$'\\177'"},
        {"a\x01z", true, "'a'$'\\001''z'"},
        {"\a\b\v\f\r", true, "''$'\\a\\b\\v\\f\\r'"},
        // A quote in a name that is quoted.
        {"it's\n", true, "'it'\\''s'$'\\n'"},
        {"\n'", true, "''$'\\n'\\'''"},
        // Bytes that are no UTF-8: a lone continuation byte, a cut-off
        // sequence, an overlong form, a surrogate, past U+10FFFF; and the
        // C1 controls, which a terminal may act on.
        {"a\x80z", true, "'a'$'\\200''z'"},
        {"\xe6\x9b", true, "''$'\\346\\233'"},
        {"\xc0\xaf", true, "''$'\\300\\257'"},
        {"\xed\xa0\x80", true, "''$'\\355\\240\\200'"},
        {"\xf4\x90\x80\x80", true, "''$'\\364\\220\\200\\200'"},
        {"a\xc2\x9b" "2J", true, "'a'$'\\302\\233''2J'"},
        // Outside a UTF-8 locale bytes from 0x80 on are taken as they are;
        // only the controls count.
        {"\x83\x74.d88", false, "\x83\x74.d88"},
        {"\x83\x74\n", false, "'\x83\x74'$'\\n'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quote(c.name, c.utf8), c.shown);
        EXPECT_EQ(needsQuoting(c.name, c.utf8), std::strcmp(c.name, c.shown) != 0);
    }
}

// The room is 16 bytes, so at most 15 characters and the closing NUL. 'abc' and $'\n' take five
// characters each, which leaves five for the start of the last piece with both its quotes. The cut
// must fall inside the letters and never take away the closing quote.
TEST(QuoteTest, AQuotedNameTooLongForItsRoomIsCutShortAndStillClosed)
{
    char out[16];
    const std::string shown = quoteName("abc\ndefghijklmnopqrstuvwxyz", true, out, sizeof out);
    EXPECT_LT(shown.size(), sizeof out);
    EXPECT_EQ(shown.substr(0, 10), "'abc'$'\\n'");
    EXPECT_EQ(shown.back(), '\'');
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    // A plain name is never copied, whatever its length.
    const std::string longName(100000, 'a');
    // Both sides are const char*, so this compares addresses and not text: quoteName must return
    // its argument itself. The 100000 characters could not fit the 16 bytes of `out`, so a copy
    // would have to be cut short.
    EXPECT_EQ(quoteName(longName.c_str(), true, out, sizeof out), longName.c_str());
}

// pathProblem answers with the kind of problem and with the part of the path it lies in. The paths
// are only strings here: none of them has to exist, and the Windows rules are checked on a POSIX
// system.
TEST(WindowsPathsTest, PartsThatWindowsWouldChangeOrTakeForADeviceAreFound)
{
    using platform::PathProblem;
    struct Case {
        const char* path;
        PathProblem problem;
        const char* part;
    };
    // Both slashes separate parts, and "." and ".." are let through although they end in a dot. A
    // device name counts in either case and with extensions: "prn.txt.d88" is found by what stands
    // before its first dot, and "AUX .d88" in spite of the space. COM and LPT need one digit from
    // 1 to 9, so COM10 and LPT0 are plain names, while COM with a superscript one is reserved.
    const Case cases[] = {
        {"out", PathProblem::none, ""},
        {"C:\\Users\\me\\\xe5\x87\xba\xe5\x8a\x9b", PathProblem::none, ""},
        {".\\a\\..\\b\\", PathProblem::none, ""},
        {"a.b\\.hidden\\CONSOLE\\NULL\\COM10\\LPT0\\COMX", PathProblem::none, ""},
        {"sp ", PathProblem::trailingSpace, "sp "},
        {"sp2 /sub", PathProblem::trailingSpace, "sp2 "},
        {"x..", PathProblem::trailingDot, "x.."},
        {"a\\b.\\c", PathProblem::trailingDot, "b."},
        {"NUL.d88", PathProblem::reservedName, "NUL.d88"},
        {"dir\\nul", PathProblem::reservedName, "nul"},
        {"Con", PathProblem::reservedName, "Con"},
        {"prn.txt.d88", PathProblem::reservedName, "prn.txt.d88"},
        {"AUX .d88", PathProblem::reservedName, "AUX .d88"},
        {"out/COM1/x", PathProblem::reservedName, "COM1"},
        {"lpt9.d88", PathProblem::reservedName, "lpt9.d88"},
        {"COM\xc2\xb9", PathProblem::reservedName, "COM\xc2\xb9"},
        {"CONOUT$", PathProblem::reservedName, "CONOUT$"},
        // The root is not a part: a drive, a share, the \\?\ forms.
        {"C:\\", PathProblem::none, ""},
        {"\\\\server\\share\\x", PathProblem::none, ""},
        {"\\\\?\\C:\\x\\aux", PathProblem::reservedName, "aux"},
        {"\\\\?\\UNC\\server\\share\\y.", PathProblem::trailingDot, "y."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Null and -1 stand for "nothing reported". A row without a problem expects an empty part,
        // which a pointer left null gives.
        const char* part = nullptr;
        int length = -1;
        EXPECT_EQ(platform::windows::pathProblem(c.path, part, length), c.problem);
        // The part is a pointer with a length, not a string of its own, so it is cut out by that
        // length. For "sp2 /sub" it has to be the four characters "sp2 ", with the space that is
        // the problem.
        EXPECT_EQ(part == nullptr ? std::string() : std::string(part, static_cast<std::size_t>(length)), c.part);
    }
}

// kindOfName looks through a symbolic link and tells what it leads to. Only a link that leads
// nowhere is told as a link, so that a dangling name is not taken for a missing one: the name is
// held although nothing can be opened through it.
TEST(PlatformTest, WhatHoldsANameIsToldApart)
{
    ScratchDir dir;
    ASSERT_TRUE(writeText(dir.file("file"), "x"));
    std::filesystem::create_directory(dir.file("directory"));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The targets are relative, and a relative target is looked up from the directory the link
    // lies in, so these lead into the scratch directory whatever the working directory of the test
    // is.
    std::filesystem::create_symlink("file", dir.file("to-file"));
    std::filesystem::create_symlink("directory", dir.file("to-directory"));
    std::filesystem::create_symlink("nothing", dir.file("dangling"));
    struct Case {
        const char* name;
        NodeKind kind;
    };
    for (const Case& c : {Case{"file", NodeKind::regular}, Case{"directory", NodeKind::directory},
                          Case{"fifo", NodeKind::fifo}, Case{"to-file", NodeKind::regular},
                          Case{"to-directory", NodeKind::directory}, Case{"dangling", NodeKind::danglingLink},
                          Case{"missing", NodeKind::missing}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::kindOfName(dir.file(c.name).c_str()), c.kind);
    }
    EXPECT_EQ(platform::kindOfName("/dev/null"), NodeKind::characterDevice);
}

// Two questions are kept apart. isSameFile asks whether a name leads to the file that was opened,
// whatever the name and whatever it holds now; sameFileState asks whether that file has been
// changed since its state was taken.
TEST(PlatformTest, AFileIsKnownByItsIdentityThroughLinksAndARewriteShowsWhateverItsTimes)
{
    ScratchDir dir;
    const std::string image = dir.file("image.d88");
    ASSERT_TRUE(writeText(image, "first"));
    ASSERT_TRUE(writeText(dir.file("copy.d88"), "first"));
    std::filesystem::create_hard_link(image, dir.file("hard"));
    std::filesystem::create_symlink("image.d88", dir.file("soft"));
    // The stream stays open to the end of the test, so both calls of fileState look at the same
    // file, before and after it is rewritten through another descriptor.
    std::FILE* file = platform::openForReading(image.c_str());
    ASSERT_NE(file, nullptr);
    platform::FileState opened{};
    ASSERT_TRUE(platform::fileState(file, opened));
    EXPECT_TRUE(platform::isSameFile(image.c_str(), opened));
    EXPECT_TRUE(platform::isSameFile(dir.file("hard").c_str(), opened));
    EXPECT_TRUE(platform::isSameFile(dir.file("soft").c_str(), opened));
    EXPECT_TRUE(platform::isSameFile((dir.path() + "/./image.d88").c_str(), opened));
    // The copy holds the same bytes as the image, so this would fail if files were compared by
    // content instead of by identity.
    EXPECT_FALSE(platform::isSameFile(dir.file("copy.d88").c_str(), opened));
    EXPECT_FALSE(platform::isSameFile(dir.file("missing").c_str(), opened));

    // Rewritten in place with the same length, its times put back.
    struct stat before;
    // The times are taken before the write, which would change them. "first" and "other" are both
    // five bytes long, so the size does not tell either. What still differs is the status change
    // time: futimens sets the other two and itself moves that one on.
    ASSERT_EQ(stat(image.c_str(), &before), 0);
    const int fd = open(image.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "other", 5), 5);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
    platform::FileState now{};
    ASSERT_TRUE(platform::fileState(file, now));
    // These two lines check the set-up: the modification time was really put back, so the
    // difference found next must come from another field of the state.
    EXPECT_EQ(now.modifiedSeconds, opened.modifiedSeconds);
    EXPECT_EQ(now.modifiedNanoseconds, opened.modifiedNanoseconds);
    EXPECT_FALSE(platform::sameFileState(now, opened));
    std::fclose(file);
}

// A refused name gives a null stream, errno and refusedKind together. A FIFO has no writer here,
// so a plain blocking open for reading would hang; the test ending at all is part of what it
// checks.
TEST(PlatformTest, AFifoASocketAndADeviceAreRefusedAtOnceAsWhatTheyAre)
{
    ScratchDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("socket");
    // The path of a socket address has a fixed size, so the length is checked before the copy,
    // which takes the closing NUL along.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // bind alone makes the name in the directory. Nothing has to listen or connect for the name to
    // be held by a socket.
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_directory(dir.file("directory"));
    ASSERT_TRUE(writeText(dir.file("file"), "x"));
    struct Case {
        std::string path;
        NodeKind refused;
        int error;
    };
    // ESPIPE goes with a kind that is refused for what it is, and refusedKind then names the kind.
    // For a directory and a missing file errno says enough, and refusedKind is regular. The
    // directory comes after /dev/null, so the kind of an earlier refusal must not be carried over
    // into a later one.
    for (const Case& c : {Case{dir.file("fifo"), NodeKind::fifo, ESPIPE},
                          Case{socketPath, NodeKind::socket, ESPIPE},
                          Case{"/dev/null", NodeKind::characterDevice, ESPIPE},
                          Case{dir.file("directory"), NodeKind::regular, EISDIR},
                          Case{dir.file("missing"), NodeKind::regular, ENOENT}}) {
        SCOPED_TRACE(c.path);
        // Cleared first, so that a value left by the case before cannot pass for the one expected
        // here.
        errno = 0;
        EXPECT_EQ(platform::openForReading(c.path.c_str()), nullptr);
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(platform::refusedKind(), c.refused);
    }
    std::FILE* file = platform::openForReading(dir.file("file").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(platform::refusedKind(), NodeKind::regular);
    EXPECT_EQ(std::fgetc(file), 'x');
    std::fclose(file);
    close(listening);
}

namespace {

// Runs `child` in a process of its own with `input` as its standard input
// (opened by the parent); its exit status, or -1.
int inChild(int input, const std::function<int()>& child)
{
    // Buffered output is written out before the fork; otherwise the child would hold a copy of it
    // and could write it a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // From here on the child reads `input` as descriptor 0. A failure ends it with 126, which
        // the callers see as something other than the 0 they expect.
        if (dup2(input, STDIN_FILENO) < 0) {
            _exit(126);
        }
        // _exit leaves without running the exit handlers and destructors inherited from the test
        // program, which belong to the parent. Only the low eight bits of the result reach the
        // parent.
        _exit(child());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status, so a crash comes back as -1 and cannot be
    // mistaken for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In the child: reads "-" and checks it holds `expected`; 0 when it does,
// else 1, or the errno of a failed open.
int readsAsImage(const std::string& expected)
{
    // `expected` must be at least four bytes long, since byte 3 of it is compared again after the
    // seek below.
    std::FILE* file = platform::openStandardInput();
    if (file == nullptr) {
        // Never 0 on this path, even if errno was left at 0, because the parent takes 0 for
        // success.
        return errno != 0 ? errno : 1;
    }
    std::string got;
    int ch;
    // `ch` is an int because fgetc gives bytes as 0 to 255 and EOF as a negative number. In a
    // char, the byte 0xff, which the test data holds, could be taken for the end.
    while ((ch = std::fgetc(file)) != EOF) {
        got += static_cast<char>(ch);
    }
    // The copy can be read again from anywhere, as an image is.
    if (std::fseek(file, 3, SEEK_SET) != 0 || std::fgetc(file) != static_cast<unsigned char>(expected[3])) {
        return 1;
    }
    // The whole strings are compared, so an input that ended early fails by its length even when
    // all that was read is right.
    return got == expected ? 0 : 1;
}

}  // namespace

TEST(PlatformTest, StandardInputIsReadThroughToItsEndFromAPipeOrAFileButNotATerminal)
{
    // More than a pipe holds, written while the reader copies it.
    std::string bytes;
    // 7 is odd, so i * 7 runs through all 256 byte values before it repeats: 0, 7, 14, 21 and so
    // on. The data thus holds NUL, newline and 0xff, and byte 3, which the reader goes back to, is
    // 21.
    for (int i = 0; i < 300000; ++i) {
        bytes += static_cast<char>((i * 7) & 0xff);
    }
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::fflush(nullptr);
    // The writing needs a process of its own: a single process would stop in write as soon as the
    // pipe was full, before anything had begun to read.
    const pid_t writer = fork();
    if (writer == 0) {
        // The writer gives up its own copy of the reading end. While it held one, a write into the
        // full pipe would go on waiting even after every reader was gone.
        close(ends[0]);
        const char* at = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            // A write to a pipe may take fewer bytes than it was given, so the loop goes on from
            // where the last one stopped.
            const ssize_t wrote = write(ends[1], at, left);
            if (wrote <= 0) {
                _exit(1);
            }
            at += wrote;
            left -= static_cast<std::size_t>(wrote);
        }
        _exit(0);
    }
    // This must come before the reader is forked. A reader sees the end of a pipe only when no
    // process holds its writing end any more, so a copy left open here, and inherited by the
    // child, would keep it waiting for ever.
    close(ends[1]);
    EXPECT_EQ(inChild(ends[0], [&] { return readsAsImage(bytes); }), 0);
    // Closed before the wait: if the reader gave up early, this was the last reading end, and a
    // writer still stuck in write is then ended or gets an error, so that waitpid returns.
    close(ends[0]);
    waitpid(writer, nullptr, 0);

    ScratchDir dir;
    ASSERT_TRUE(writeText(dir.file("image"), bytes));
    const int file = open(dir.file("image").c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    EXPECT_EQ(inChild(file, [&] { return readsAsImage(bytes); }), 0);
    close(file);

    // A pseudo-terminal stands in for a real one, so the test needs no terminal of its own.
    // O_NOCTTY keeps it from becoming the controlling terminal of the test program. Where none can
    // be had, only this last part is skipped; the pipe and the file have been checked by then.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0) {
        GTEST_SKIP() << "no pseudo-terminal to be had here: " << std::strerror(errno);
    }
    // Both calls have to come before the other side is opened by its name, since that side is
    // locked until unlockpt.
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(side, 0);
    EXPECT_EQ(inChild(side,
                      [] {
                          return platform::openStandardInput() == nullptr && errno == ESPIPE &&
                                         platform::refusedKind() == NodeKind::terminal
                                     ? 0
                                     : 1;
                      }),
              0);
    close(side);
    close(terminal);
}

// Three processes take part. The holder takes the lock, reports it through `ready` and then waits
// on `release`; this process finds the directory busy and then waits for it; the releaser writes
// to `release` in the meantime. The pipes give the order, so the first check does not depend on
// timing.
TEST(PlatformTest, ADirectoryLockedByAnotherProcessIsBusyUntilItLetsGo)
{
    ScratchDir dir;
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    std::fflush(nullptr);
    const pid_t holder = fork();
    if (holder == 0) {
        const bool taken = platform::lockDirectory(dir.path().c_str(), false) == platform::LockResult::taken;
        char byte = taken ? 'y' : 'n';
        // The holder never unlocks the directory itself. It ends once a byte comes, and the lock
        // has to go with the process, as it would after a run that was killed.
        if (write(ready[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) {
            _exit(1);
        }
        _exit(0);
    }
    char byte = 0;
    // Blocks until the holder has tried for the lock, so the busy answer expected next cannot come
    // from asking too early.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    EXPECT_EQ(platform::lockDirectory(dir.path().c_str(), false), platform::LockResult::busy);
    // Let go once this side waits.
    std::fflush(nullptr);
    // This process is about to block in lockDirectory and could not write the byte itself. The 200
    // ms give it time to be waiting by then.
    const pid_t releaser = fork();
    if (releaser == 0) {
        usleep(200 * 1000);
        _exit(write(release[1], "x", 1) == 1 ? 0 : 1);
    }
    EXPECT_EQ(platform::lockDirectory(dir.path().c_str(), true), platform::LockResult::taken);
    int status = 0;
    waitpid(holder, &status, 0);
    // Status 0 means the holder got the byte and ended as planned; had it failed and ended early,
    // the lock would have been free for the wrong reason.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    waitpid(releaser, nullptr, 0);
    platform::unlockDirectory();
    // Nothing is left in the directory by the lock.
    EXPECT_TRUE(support::listDir(dir.path()).empty());
    for (const int fd : {ready[0], ready[1], release[0], release[1]}) {
        close(fd);
    }
}

// makeDirectories remembers which directories it had to make, and removeMadeDirectories goes by
// that record. What was there before is not in it, and so stays even when it is left empty.
TEST(PlatformTest, OnlyTheDirectoriesMadeAreTakenAwayAndOnlyWhenEmpty)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("there"));
    const std::string deep = dir.file("there/a/b/c");
    ASSERT_EQ(platform::makeDirectories(deep.c_str()), 0);
    // a, b and c were made; `there` existed already and is not counted.
    EXPECT_EQ(platform::madeDirectoryCount(), 3);
    platform::removeMadeDirectories();
    EXPECT_EQ(platform::madeDirectoryCount(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("there")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("there/a")));

    // A directory that holds a file stays, and so do its parents.
    ASSERT_EQ(platform::makeDirectories(deep.c_str()), 0);
    ASSERT_TRUE(writeText(dir.file("there/a/b/kept"), "x"));
    platform::removeMadeDirectories();
    // Only c goes: b holds a file, and a holds b. The removal has to start at the deepest
    // directory, because a parent can only be removed once its children are gone.
    EXPECT_FALSE(std::filesystem::exists(deep));
    EXPECT_TRUE(std::filesystem::exists(dir.file("there/a/b/kept")));

    // Made again where all is there: nothing was made, nothing goes.
    ASSERT_EQ(platform::makeDirectories(dir.file("there/a/b").c_str()), 0);
    EXPECT_EQ(platform::madeDirectoryCount(), 0);
    platform::removeMadeDirectories();
    EXPECT_TRUE(std::filesystem::exists(dir.file("there/a/b/kept")));
}

// The child is to end by the signal itself and not by an exit status, so that whoever started it
// can tell it was interrupted. The cleaning up therefore happens in the handling of the signal,
// before the process dies of it.
TEST(PlatformTest, AnInterruptTakesAwayTheDirectoriesMadeThatAreStillEmpty)
{
    ScratchDir dir;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The handling is in place before the first directory is made, so that there is no moment
        // at which an interrupt would leave one behind.
        platform::installInterruptHandling();
        platform::setInterruptLine("");
        if (platform::makeDirectories((dir.path() + "/mk/a/b").c_str()) != 0) {
            _exit(1);
        }
        raise(SIGQUIT);
        // Reached only if the process outlives the signal; the parent then sees an exit and not a
        // signal, and the test fails.
        _exit(2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT);
    EXPECT_TRUE(support::listDir(dir.path()).empty());
}

// Once a directory is locked, names without a path are taken relative to the directory itself and
// not to the path it was opened by. All the calls below must therefore work in `moved`, where the
// directory now is.
TEST(PlatformTest, ADirectoryHeldTakesEveryRelativeNameAfterItIsRenamed)
{
    ScratchDir dir;
    const std::string out = dir.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    ASSERT_EQ(platform::lockDirectory(out.c_str(), false), platform::LockResult::taken);
    ASSERT_TRUE(platform::holdsDirectory());
    ASSERT_EQ(std::rename(out.c_str(), dir.file("moved").c_str()), 0);
    // A second directory takes the old path. Anything that went by the path again would land here,
    // and the check at the end that it is empty would show it.
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);

    const int made = platform::createExclusive("a.tmp");
    ASSERT_GE(made, 0);
    const unsigned char a = 'a';
    ASSERT_TRUE(platform::writeOutput(made, &a, 1));
    ASSERT_TRUE(platform::syncOutput(made));
    ASSERT_TRUE(platform::closeOutput(made));
    // The name is taken by the file just made, and an exclusive create must fail on it instead of
    // opening or emptying it.
    EXPECT_EQ(platform::createExclusive("a.tmp"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(platform::kindOfName("a.tmp"), NodeKind::regular);
    EXPECT_EQ(platform::replaceFile("a.tmp", "a"), 0);
    bool existed = false;
    int left = 0;
    ASSERT_TRUE(fixture::writeFile(dir.file("moved/b.tmp"), fixture::Bytes(1, 2)));
    // A name already in use is no error here: the call returns 0 and says so through `existed`.
    // b.tmp stays where it was, which is why the next call can still rename it to "b".
    EXPECT_EQ(platform::renameNoReplace("b.tmp", "a", existed, left), 0);
    EXPECT_TRUE(existed);
    EXPECT_EQ(platform::renameNoReplace("b.tmp", "b", existed, left), 0);
    EXPECT_FALSE(existed);
    ASSERT_TRUE(fixture::writeFile(dir.file("moved/c.tmp"), fixture::Bytes(1, 3)));
    ASSERT_TRUE(fixture::writeFile(dir.file("moved/d.tmp"), fixture::Bytes(1, 4)));
    EXPECT_TRUE(platform::removeFile("c.tmp"));
    // The old path is passed on purpose. Going by it would search the empty second directory and
    // return 0; the expected 1 is d.tmp in the directory that is held.
    EXPECT_EQ(platform::removeMatching(out.c_str(), [](const char* name) { return name[0] == 'd'; }), 1);
    EXPECT_TRUE(platform::syncDirectory());
    platform::unlockDirectory();
    EXPECT_FALSE(platform::holdsDirectory());

    // c.tmp went by removeFile and d.tmp by removeMatching. That "a" still holds its letter shows
    // that the rename of b.tmp onto it changed nothing.
    EXPECT_EQ(support::listDir(dir.file("moved")), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(support::readFile(dir.file("moved/a")), fixture::Bytes(1, 'a'));
    EXPECT_TRUE(support::listDir(out).empty());
}

// Signal settings belong to the whole process, so all this is done in a child, and the test
// program keeps its own. The child can only report one result, which it gathers in `right`.
TEST(PlatformTest, HandlersAreSetOnlyWhereASignalWasInItsDefaultSetting)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // A hosting program's handler and an ignored signal stay as they
        // were; a real-time signal and a fault are taken.
        struct sigaction own;
        std::memset(&own, 0, sizeof own);
        own.sa_handler = [](int) {};
        sigaction(SIGUSR1, &own, nullptr);
        signal(SIGHUP, SIG_IGN);
        signal(SIGRTMIN, SIG_DFL);
        signal(SIGSEGV, SIG_DFL);
        platform::installInterruptHandling();
        struct sigaction now;
        // With a null new action sigaction only reads the setting, so looking does not change what
        // is looked at. Each line starts with `right`, so one failure stays to the end.
        bool right = sigaction(SIGUSR1, nullptr, &now) == 0 && now.sa_handler == own.sa_handler;
        right = right && sigaction(SIGHUP, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
        right = right && sigaction(SIGRTMIN, nullptr, &now) == 0 && now.sa_handler != SIG_DFL;
        right = right && sigaction(SIGSEGV, nullptr, &now) == 0 && now.sa_handler != SIG_DFL;
        // The mask is only read here too. SIGTERM must not be left blocked after the installation,
        // or a request to end the run would never arrive.
        sigset_t blocked;
        right = right && sigprocmask(SIG_BLOCK, nullptr, &blocked) == 0 && sigismember(&blocked, SIGTERM) == 0;
        _exit(right ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

namespace {

// Tests of OutputFolder in the test's own process. Each one prepares names in `dir` and then asks
// for files through `write`, which always offers the same four bytes; what the names held before
// decides the outcome.
class OutputFileTest : public ::testing::Test {
protected:
    WriteOutcome write(const char* name, bool keep)
    {
        int error = 0;
        const WriteOutcome outcome = folder->write(name, bytes, sizeof bytes, keep, error);
        // Checked on every write of every test: an error number comes with a failed write and with
        // no other outcome. A name that is kept or held is an answer, not an error.
        EXPECT_EQ(error == 0, outcome != WriteOutcome::failed) << platform::systemErrorText(error);
        return outcome;
    }

    // Declared before `folder`, which is built from its path: members are made in the order they
    // are declared and destroyed in reverse, so the directory outlasts the folder that works in
    // it.
    ScratchDir dir;
    // Far too large for a stack.
    std::unique_ptr<OutputFolder> folder = std::make_unique<OutputFolder>(dir.path().c_str());
    // An array without a closing NUL, so sizeof gives exactly the four bytes to be written.
    const unsigned char bytes[4] = {'n', 'e', 'w', '\n'};
};

}  // namespace

// The image is known by the state taken from its open stream, not by its name, so its own name, a
// symbolic link and a hard link must all be refused alike.
TEST_F(OutputFileTest, TheImageIsNeverReplacedWhateverNameOrLinkItIsReachedBy)
{
    ASSERT_TRUE(writeText(dir.file("MA005"), "image"));
    std::filesystem::create_symlink("MA005", dir.file("MA006"));
    std::filesystem::create_hard_link(dir.file("MA005"), dir.file("MA007"));
    std::FILE* image = platform::openForReading(dir.file("MA005").c_str());
    ASSERT_NE(image, nullptr);
    platform::FileState state{};
    ASSERT_TRUE(platform::fileState(image, state));
    folder->setImage(&state);
    // With `keep` set the names are in use as well and could be answered as kept. That it is the
    // image must win, so that the caller can say why nothing was written.
    for (const bool keep : {false, true}) {
        for (const char* name : {"MA005", "MA006", "MA007"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(write(name, keep), WriteOutcome::isImage);
        }
    }
    EXPECT_EQ(support::readFile(dir.file("MA005")), fixture::Bytes({'i', 'm', 'a', 'g', 'e'}));
    // Writing replaces a name, so a missed link would have left the image whole but turned the
    // link into a plain file. The name has to stay a link.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("MA006")));
    EXPECT_EQ(write("MA008", false), WriteOutcome::written);
    EXPECT_EQ(support::listDir(dir.path()), (std::set<std::string>{"MA005", "MA006", "MA007", "MA008"}));
    std::fclose(image);
}

// The directory is looked at once for names that may be the image; one
// holding more such names than that look keeps is asked name by name.
TEST_F(OutputFileTest, TheImageIsFoundAmongManyLinks)
{
    ASSERT_TRUE(writeText(dir.file("image"), "image"));
    // None of these leads to the image, as their target does not exist. Only the hard link made
    // after them shares its identity.
    for (int i = 0; i < 40; ++i) {
        std::filesystem::create_symlink("nothing", dir.file("link" + std::to_string(i)));
    }
    std::filesystem::create_hard_link(dir.file("image"), dir.file("MA007"));
    std::FILE* image = platform::openForReading(dir.file("image").c_str());
    ASSERT_NE(image, nullptr);
    platform::FileState state{};
    ASSERT_TRUE(platform::fileState(image, state));
    folder->setImage(&state);
    EXPECT_EQ(write("MA006", false), WriteOutcome::written);
    EXPECT_EQ(write("MA007", false), WriteOutcome::isImage);
    EXPECT_EQ(support::readFile(dir.file("MA007")), fixture::Bytes({'i', 'm', 'a', 'g', 'e'}));
    std::fclose(image);
}

// With `keep` set, whatever holds a name stays, and the outcome tells what it is, so that the
// caller can word its message. The last case, a free name, shows that `keep` does not stop a new
// file.
TEST_F(OutputFileTest, KeepingOldFilesSaysWhatHoldsTheName)
{
    std::filesystem::create_directory(dir.file("MA000"));
    ASSERT_EQ(mkfifo(dir.file("MA001").c_str(), 0600), 0);
    std::filesystem::create_symlink("nothing", dir.file("MA002"));
    ASSERT_TRUE(writeText(dir.file("MA003"), "old"));
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("MA004");
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        const char* name;
        WriteOutcome outcome;
    };
    for (const Case& c :
         {Case{"MA000", WriteOutcome::heldByDirectory}, Case{"MA001", WriteOutcome::heldByFifo},
          Case{"MA002", WriteOutcome::keptDanglingLink}, Case{"MA003", WriteOutcome::kept},
          Case{"MA004", WriteOutcome::heldByOther}, Case{"MA005", WriteOutcome::written}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write(c.name, true), c.outcome);
        EXPECT_EQ(folder->temporaryError(), 0);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("MA002")));
    // Opening the dangling link for writing would have created its target; that it is still
    // missing shows nothing was written through the link.
    EXPECT_FALSE(std::filesystem::exists(dir.file("nothing")));
    EXPECT_EQ(support::readFile(dir.file("MA003")), fixture::Bytes({'o', 'l', 'd'}));
    // Exactly the names prepared and the one written: no temporary file is left by the names that
    // were refused.
    EXPECT_EQ(support::listDir(dir.path()),
              (std::set<std::string>{"MA000", "MA001", "MA002", "MA003", "MA004", "MA005"}));
    close(listening);
}

// The calls come in the order of a run: make, lock, write, finish. finish takes away the
// directories that make had to create, but only when no file was written into them, so both ends
// are tried on the same path.
TEST_F(OutputFileTest, TheDirectoriesMadeGoAgainWhenNoFileWasWrittenIntoThem)
{
    const std::string made = dir.file("new/deeper");
    folder = std::make_unique<OutputFolder>(made.c_str());
    ASSERT_EQ(folder->make(), 0);
    ASSERT_EQ(folder->lock(false), platform::LockResult::taken);
    folder->finish();
    EXPECT_TRUE(support::listDir(dir.path()).empty());

    // A new folder starts with nothing made or written. As the first one left nothing behind, both
    // directories have to be made again.
    folder = std::make_unique<OutputFolder>(made.c_str());
    ASSERT_EQ(folder->make(), 0);
    ASSERT_EQ(folder->lock(false), platform::LockResult::taken);
    EXPECT_EQ(write("OPMDRV", false), WriteOutcome::written);
    folder->finish();
    EXPECT_EQ(support::listDir(made), std::set<std::string>{"OPMDRV"});
}

// --- Runs of the built tool ----------------------------------------------

namespace {

using support::RunOptions;
using support::RunResult;

const std::string openFailure = support::openFailureText;

// The form of a message that concerns the run and not a place in the image: the path the tool was
// started by, a colon, the text and a newline.
std::string toolLine(const std::string& text)
{
    return support::toolPath() + ": " + text + "\n";
}

// Runs of the built tool as a process. The image lies in `images` and the runs work in `work`, so
// a listing of `work` holds only what a run left there, and can be compared with the full set of
// names.
class ReliableRunTest : public support::ToolRun {
protected:
    void SetUp() override
    {
        image = images.file("image.d88");
        ASSERT_TRUE(fixture::writeFile(image, fixture::build(disk)));
    }

    // Whether `directory` holds exactly the fifty files of `cutFrom`.
    static bool holdsSetOf(const std::string& directory, const fixture::Disk& cutFrom)
    {
        // The names are compared as a whole set first, so a leftover temporary file fails as
        // surely as a missing one. After that each file must hold the bytes its track, sector and
        // size select from `cutFrom`, which shows a set mixed from two disks.
        if (support::listDir(directory) != support::allNames()) {
            return false;
        }
        for (const auto& cut : fixture::knownCuts()) {
            if (support::readFile(directory + "/" + cut.name) !=
                fixture::expectedRun(cutFrom, cut.track, cut.sector, cut.size)) {
                return false;
            }
        }
        return true;
    }

    const fixture::Disk disk = fixture::completeDisk();
    std::string image;
};

// Kills the run `pid` unless it ends within `seconds`; it is not reaped.
void endsWithin(int pid, int seconds)
{
    // A look every 10 ms makes a hundred a second, so 10 seconds are 1000 looks.
    for (int i = 0; i < seconds * 100; ++i) {
        siginfo_t info{};
        // WNOWAIT leaves the ended process to be reaped by whoever started it. With WNOHANG waitid
        // also returns 0 when nothing has ended; `info` was zeroed, so si_pid is then 0 and does
        // not match.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            return;
        }
        usleep(10 * 1000);
    }
    // A run that hangs is ended here, so the test fails on its status instead of hanging too.
    kill(pid, SIGKILL);
}

// Whether the run `pid` has ended, without reaping it.
bool hasEnded(int pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

}  // namespace

// Every part expects status 1 with a single message, and yet the full set of names: the file that
// would replace the image is left out, and the others are still cut.
TEST_F(ReliableRunTest, TheImageIsNotCutOverItselfByItsNameOrThroughALink)
{
    // The image under an output's name, cut where it lies.
    const std::string named = work.file("MA005");
    ASSERT_TRUE(fixture::writeFile(named, fixture::build(disk)));
    RunResult result = run({"-q", "MA005"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, support::diagnostic("MA005", 0, "MA005 is the image itself; not replaced"));
    EXPECT_EQ(support::readFile(named), fixture::build(disk));
    EXPECT_EQ(support::listDir(work.path()), support::allNames());

    // The image in the directory of -C, under an output's name.
    std::filesystem::remove_all(work.path());
    // remove_all took the work directory away as well; create_directories makes it again on the
    // way to `self`.
    std::filesystem::create_directories(work.file("self"));
    ASSERT_TRUE(fixture::writeFile(work.file("self/OPMDRV"), fixture::build(disk)));
    // The image's path is taken from the working directory, not from the directory of -C, so it
    // names `self` too.
    result = run({"-q", "-C", "self", "self/OPMDRV"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, support::diagnostic("self/OPMDRV", 0, "self/OPMDRV is the image itself; not replaced"));
    EXPECT_EQ(support::readFile(work.file("self/OPMDRV")), fixture::build(disk));

    // An output name that is a link to the image, in a directory of -C.
    std::filesystem::remove_all(work.path());
    std::filesystem::create_directories(work.file("self"));
    std::filesystem::create_symlink(image, work.file("self/OPMDRV"));
    result = run({"-q", "-C", "self", image});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, support::diagnostic(image, 0, "self/OPMDRV is the image itself; not replaced"));
    EXPECT_TRUE(std::filesystem::is_symlink(work.file("self/OPMDRV")));
    EXPECT_EQ(support::readFile(image), fixture::build(disk));
    EXPECT_EQ(support::listDir(work.file("self")), support::allNames());

    // The image under an output's name among more short names than the
    // pass that removes the leftovers keeps for the look: found all the
    // same. Made first, it is read last where a directory lists its newest
    // entries first.
    std::filesystem::remove_all(work.path());
    std::filesystem::create_directories(work.file("many"));
    ASSERT_TRUE(fixture::writeFile(work.file("many/PSGDRV"), fixture::build(disk)));
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(fixture::writeFile(work.file("many/f" + std::to_string(i)), {}));
    }
    result = run({"-q", "-C", "many", "many/PSGDRV"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, support::diagnostic("many/PSGDRV", 0, "many/PSGDRV is the image itself; not replaced"));
    EXPECT_EQ(support::readFile(work.file("many/PSGDRV")), fixture::build(disk));
}

// The preloaded library slows the writes of the output files, so that the runs surely overlap.
// `other` is a second disk, so a file left by the wrong run is found by its content.
TEST_F(ReliableRunTest, TwoRunsIntoOneDirectoryEachWriteTheirSetWhole)
{
    const fixture::Disk other = fixture::completeDisk(true, 7);
    const std::string otherImage = images.file("other.d88");
    ASSERT_TRUE(fixture::writeFile(otherImage, fixture::build(other)));
    RunOptions slow;
    // Fifty files at 4 ms each keep the first run writing for at least 200 ms. The second starts
    // after 60 ms and so finds it in the middle.
    slow.environment = {{"D88CUT_FAIL_DELAY", "4"}};

    // The second starts while the first writes: it waits, says so, and its
    // set is the one left, whole.
    RunResult second;
    // The function is called with the process id while the first run is still going, so the second
    // run starts and ends within it.
    const RunResult first = run({"-q", "-C", "out", image}, slow, [&](int) {
        usleep(60 * 1000);
        second = run({"-q", "-C", "out", otherImage});
    });
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err, toolLine("out: waiting for another d88cut writing there"));
    EXPECT_TRUE(holdsSetOf(work.file("out"), other));

    // Started together, again and again: each holds the lock for every
    // slowed write, so exactly one of them waits for the other, and the set
    // left is that of the one that waited.
    const std::string waiting = toolLine("out: waiting for another d88cut writing there");
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(work.file("out"));
        RunResult b;
        const RunResult a = run({"-q", "-C", "out", image}, slow, [&](int) { b = run({"-q", "-C", "out", otherImage}, slow); });
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(b.status, 0);
        // Compares two truth values, so it holds when exactly one of them waited. Which one it is
        // may change from round to round.
        ASSERT_NE(a.err == waiting, b.err == waiting) << "a: " << a.err << "b: " << b.err;
        EXPECT_EQ(a.err + b.err, waiting);
        const bool aWaited = a.err == waiting;
        // The one that waited wrote last and replaced every file of the other, so its disk decides
        // what must be left: `disk` if it was the first run, `other` if it was the second.
        EXPECT_TRUE(holdsSetOf(work.file("out"), aWaited ? disk : other))
            << "the set of " << (aWaited ? "the first run" : "the second run") << " was not left whole";
    }
}

// The test itself holds the lock while the tool runs. With -l and -t the run has to end all the
// same; a run that cuts has to wait until the lock is let go.
TEST_F(ReliableRunTest, OnlyARunThatWritesTakesTheLockOfItsDirectory)
{
    ASSERT_EQ(platform::lockDirectory(work.path().c_str(), false), platform::LockResult::taken);
    for (const char* option : {"-l", "-t"}) {
        SCOPED_TRACE(option);
        const RunResult result = run({option, image}, {}, [](int pid) { endsWithin(pid, 10); });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err.find("waiting"), std::string::npos);
    }
    bool waited = false;
    // After 300 ms the run must still be there, which shows that it waits. The lock is let go
    // inside this function because `run` only returns once the tool has ended, which it cannot do
    // before.
    const RunResult cut = run({"-q", image}, {}, [&](int pid) {
        usleep(300 * 1000);
        waited = !hasEnded(pid);
        platform::unlockDirectory();
        endsWithin(pid, 10);
    });
    platform::unlockDirectory();
    EXPECT_TRUE(waited);
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.err, toolLine(".: waiting for another d88cut writing there"));
    EXPECT_TRUE(holdsSetOf(work.path(), disk));
}

// What cannot be an image is refused without reading from it, and the message says what to do
// instead where there is a way. "-" takes the same bytes from a pipe or a redirect and must give
// the same set as the image file.
TEST_F(ReliableRunTest, WhatIsNoFileIsRefusedAtOnceAndStandardInputIsReadAsAnImage)
{
    ASSERT_EQ(mkfifo(work.file("fifo").c_str(), 0600), 0);
    // Nobody writes to the FIFO, so a run that opened it the plain way would wait for ever; after
    // 10 seconds it is killed and the status is wrong.
    RunResult result = run({"-q", "fifo"}, {}, [](int pid) { endsWithin(pid, 10); });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, openFailure + support::diagnostic("fifo", 0,
                                                            "a FIFO, not a file; nothing was read (to read what "
                                                            "comes through it: d88cut - < fifo)"));
    result = run({"-q", "/dev/null"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              openFailure + support::diagnostic("/dev/null", 0, "a character device, not a file; nothing was read"));
    EXPECT_TRUE(support::listDir(work.path()) == std::set<std::string>{"fifo"});

    // "-" through a pipe and by a redirect: cut as the image is.
    const fixture::Bytes bytes = fixture::build(disk);
    RunOptions piped;
    piped.stdinPipe = std::string(bytes.begin(), bytes.end());
    result = run({"-q", "-C", "piped", "-"}, piped);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(holdsSetOf(work.file("piped"), disk));
    RunOptions redirected;
    redirected.stdinPath = image;
    result = run({"-C", "redirected", "-"}, redirected);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.substr(0, support::recognitionText.size()), support::recognitionText);
    EXPECT_TRUE(holdsSetOf(work.file("redirected"), disk));
    // What comes in is judged as any image is.
    piped.stdinPipe = "not an image";
    // The data arrived and could be read, so this is not the failed open of the other cases: it
    // has status 3 and its own text, with "-" as the name of the image.
    result = run({"-q", "-"}, piped);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, support::notD88Text("-"));

    // A terminal gives no image.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0) {
        GTEST_SKIP() << "no pseudo-terminal to be had here: " << std::strerror(errno);
    }
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    RunOptions typed;
    typed.stdinPath = ptsname(terminal);
    result = run({"-q", "-"}, typed, [](int pid) { endsWithin(pid, 10); });
    close(terminal);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, openFailure + support::diagnostic("-", 0,
                                                            "standard input is a terminal; give the image through a "
                                                            "pipe or a redirect: d88cut - < IMAGE"));
    // Only the two directories cut on purpose have been added: none of the refused inputs left a
    // file.
    EXPECT_EQ(support::listDir(work.path()), (std::set<std::string>{"fifo", "piped", "redirected"}));
}

// Three of the fifty names are held by something that is no plain file. Each gets its own line and
// stays as it was, the other 47 are cut, and the status is 1 because the set is not complete.
TEST_F(ReliableRunTest, KeepingOldFilesSaysWhatHoldsEachName)
{
    std::filesystem::create_directory(work.file("MA000"));
    ASSERT_EQ(mkfifo(work.file("MA001").c_str(), 0600), 0);
    std::filesystem::create_symlink("nowhere", work.file("MA002"));
    const RunResult result = run({"-q", "-k", image});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, toolLine("MA000: not written: a directory of that name exists (--keep-old-files)") +
                              toolLine("MA001: not written: a FIFO of that name exists (--keep-old-files)") +
                              toolLine("MA002: not replaced: a symbolic link of that name exists, to nothing "
                                       "(--keep-old-files)"));
    EXPECT_TRUE(std::filesystem::is_directory(work.file("MA000")));
    EXPECT_TRUE(std::filesystem::is_fifo(work.file("MA001")));
    EXPECT_TRUE(std::filesystem::is_symlink(work.file("MA002")));
    EXPECT_EQ(support::listDir(work.path()), support::allNames());
}

// With -k a finished file gets its name by a link, so that no existing file is replaced, and the
// temporary name has to be removed afterwards. The preloaded library makes that removal fail with
// EACCES. The file is whole all the same, so the line says it was cut, but the status is 1.
TEST_F(ReliableRunTest, ATemporaryFileLeftAfterItsLinkIsNamedAndTheFileIsCut)
{
    RunOptions options;
    options.environment = {{"D88CUT_FAIL_UNLINK", "1"}};
    const RunResult result = run({"-q", "-k", image}, options);
    EXPECT_EQ(result.status, 1);
    std::string err;
    std::set<std::string> names = support::allNames();
    // One line is expected for each file, in the order of the cuts, and its temporary name beside
    // it: fifty files and fifty leftovers, a hundred names in all.
    for (const auto& cut : fixture::knownCuts()) {
        const std::string temporary = cut.name + ".d88cut-0.tmp";
        err += toolLine(cut.name + ": cut, but its temporary file " + temporary +
                        " could not be removed: Permission denied");
        names.insert(temporary);
    }
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(support::listDir(work.path()), names);
    for (const auto& cut : fixture::knownCuts()) {
        EXPECT_EQ(support::readFile(work.file(cut.name)), fixture::expectedRun(disk, cut.track, cut.sector, cut.size));
    }
}

TEST_F(ReliableRunTest, DirectoriesMadeForNothingAreTakenAwayAgain)
{
    std::filesystem::create_directory(work.file("there"));
    // A taken disk that gives no file: text forced as an image, and the
    // disk cut short inside track 0.
    const std::string text = images.file("notes.txt");
    ASSERT_TRUE(writeText(text, std::string(2000, 'x')));
    fixture::Bytes shortImage = fixture::build(disk);
    // The disk's header stays whole, so the image is still taken for a disk, but it ends 40 bytes
    // after the start of this record, before any file can be cut.
    shortImage.resize(fixture::recordOffset(disk, 0, 1) + 40);
    const std::string cutShort = images.file("short.d88");
    ASSERT_TRUE(fixture::writeFile(cutShort, shortImage));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-q", "-f", "-C", "there/mk/a/b", text},
          std::vector<std::string>{"-q", "-C", "there/mk/a/b", cutShort}}) {
        SCOPED_TRACE(args.back());
        const RunResult result = run(args);
        EXPECT_NE(result.status, 0);
        // `there` existed before the run and stays, now empty; mk, a and b were made by the run
        // and must be gone.
        EXPECT_EQ(support::listDir(work.path()), std::set<std::string>{"there"});
        EXPECT_TRUE(support::listDir(work.file("there")).empty());
    }

    // Interrupted before its first file and after its fourth: the first
    // takes every directory it made away, the second none.
    for (const int write : {1, 5}) {
        SCOPED_TRACE(write);
        RunOptions options;
        options.environment = {{"D88CUT_FAIL_SIGNAL", std::to_string(write) + ":" + std::to_string(SIGINT)}};
        const RunResult result = run({"-q", "-C", "there/mk/a/b", image}, options);
        // The run must end by the signal itself, not by an exit status of its own.
        EXPECT_EQ(result.signal, SIGINT);
        if (write == 1) {
            EXPECT_TRUE(support::listDir(work.file("there")).empty());
        } else {
            EXPECT_EQ(support::listDir(work.file("there/mk/a/b")),
                      (std::set<std::string>{"OPMDRV", "PSGDRV", "MA000", "MA001"}));
        }
    }
}

// By default SIGUSR1 ends a process. A run started with it ignored, as under a program that wants
// it so, must not put its own handler in place: the signal sent at the third write changes
// nothing, and the whole set is cut.
TEST_F(ReliableRunTest, ASignalIgnoredWhenTheRunStartedStaysIgnored)
{
    RunOptions options;
    options.ignoredSignals = {SIGUSR1};
    options.environment = {{"D88CUT_FAIL_SIGNAL", "3:" + std::to_string(SIGUSR1)}};
    const RunResult result = run({"-q", image}, options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(holdsSetOf(work.path(), disk));
}

// The same quoting as in QuoteTest, seen from outside: here the tool decides by its locale whether
// bytes from 0x80 on are read as UTF-8, and the quoted name has to come out right inside complete
// messages.
TEST_F(ReliableRunTest, NamesWithControlCharactersOrBrokenUtf8AreQuotedInTheLines)
{
    struct Case {
        std::string name;
        const char* locale;
        std::string shown;
        std::string shownDirectory;  // NAME/out
    };
    // The shown directory is written out and not made from `shown`, because "/out" belongs to the
    // last plain piece and stands inside its quotes: 'fake.d88/out' and not 'fake.d88'/out.
    const Case cases[] = {
        {"x\nd88cut: fake.d88", "C", "'x'$'\\n''d88cut: fake.d88'", "'x'$'\\n''d88cut: fake.d88/out'"},
        {"\x1b]0;owned\a.d88", "C", "''$'\\033'']0;owned'$'\\a''.d88'", "''$'\\033'']0;owned'$'\\a''.d88/out'"},
        {"bad\xff.d88", "C.UTF-8", "'bad'$'\\377''.d88'", "'bad'$'\\377''.d88/out'"},
        {"\xe6\x9b\xb2.d88", "C.UTF-8", "\xe6\x9b\xb2.d88", "\xe6\x9b\xb2.d88/out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RunOptions options;
        options.environment = {{"LC_ALL", c.locale}};
        // A missing image, and a directory of -C that a file stands in the
        // way of.
        RunResult result = run({"-q", c.name}, options);
        EXPECT_EQ(result.status, 1);
        // Skips the first line, which every failed open has in common, and compares the rest.
        // Without any newline, npos + 1 wraps round to 0 and the whole text is compared, which
        // then fails.
        EXPECT_EQ(result.err.substr(result.err.find('\n') + 1),
                  support::diagnostic(c.shown, 0, "No such file or directory"));
        // A plain file now has the name that would have to be the parent of `out`, so making the
        // directory fails with "Not a directory" whatever the rights of the user are.
        ASSERT_TRUE(writeText(work.file(c.name), "in the way"));
        result = run({"-q", "-C", c.name + "/out", image}, options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, toolLine(c.shownDirectory + ": cannot make the directory: Not a directory"));
        std::filesystem::remove(work.file(c.name));
    }
}
