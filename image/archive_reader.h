// Reader of the archives an image comes in, through libarchive: ZIP, LZH,
// 7z, tar, cab and RAR, and a single file that gzip, bzip2, xz (and the
// like) compress. It reads an archive from an open file in one pass and
// spools each member, up to the most a D88 image can be, into an unnamed
// temporary file of its own, which the system takes away whatever ends the
// process. Nothing here prints, nor judges what a member holds.
#ifndef D88CUT_IMAGE_ARCHIVE_READER_H
#define D88CUT_IMAGE_ARCHIVE_READER_H

#include <cstdint>
#include <cstdio>

// What kind of archive it is, as libarchive read it.
enum class ArchiveKind {
    none,  // not an archive libarchive reads
    zip,
    lzh,
    sevenZip,
    rar,
    tar,
    cab,
    cpio,
    iso9660,
    gzip,  // a single compressed file
    bzip2,
    xz,
    lzma,
    compress,
    zstd,
    other,
};
constexpr int archiveKindCount = static_cast<int>(ArchiveKind::other) + 1;

// A single compressed file rather than an archive of members.
inline bool isCompressedFile(ArchiveKind kind)
{
    return kind >= ArchiveKind::gzip && kind <= ArchiveKind::zstd;
}

// The most of a member that is read: the most the image reader addresses.
constexpr std::int64_t maxMemberSize = 2147483647;

// Room for a member's name, in UTF-8, and for libarchive's reason.
constexpr int maxMemberName = 1024;
constexpr int maxArchiveReason = 256;

struct ArchiveMember {
    enum State {
        spooled,    // `spool` holds its bytes, open at their start
        encrypted,  // protected by a password: not read
        damaged,    // its data failed its check or ended early: `reason`
        tooLarge,   // longer than maxMemberSize: not kept
        spoolFailed,  // the temporary file could not be made or written: `error`
    };
    char name[maxMemberName];  // UTF-8 (a name without the UTF-8 flag read as CP932)
    State state;
    std::FILE* spool;          // spooled: the caller's to close
    std::int64_t size;         // bytes read
    int error;                 // errno, for spoolFailed
    char reason[maxArchiveReason];  // libarchive's words, for damaged
};

// What libarchive reads an archive's file through: the stream, in pieces.
struct ArchiveFeed {
    std::FILE* file;
    unsigned char piece[64 * 1024];
};

class ArchiveReader {
public:
    ArchiveReader() = default;
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Takes `file` (open for binary reading) and looks at it from its
    // start: true when libarchive reads it as an archive and its first
    // member's header. When false the file is given back at its start, not
    // closed, and kind() is ArchiveKind::none.
    bool open(std::FILE* file);

    ArchiveKind kind() const { return archiveKind; }

    // The next member that is a file (directories and links are passed
    // over) into `member`; false at the end, or when the archive cannot be
    // read on (failed() then says so, with reason()).
    bool next(ArchiveMember& member);

    bool failed() const { return broken; }
    // The archive's own headers are encrypted: it holds members that
    // cannot be named without its password (next() gives none).
    bool protectedWhole() const { return locked; }
    const char* reason() const { return brokenReason; }

    // Lets libarchive go and closes the file.
    void close();

private:
    struct archive* start(std::FILE* opened, bool single);
    void spool(ArchiveMember& member);
    // The next header of a file, into `current`.
    bool header();

    struct archive* handle = nullptr;
    struct archive_entry* current = nullptr;
    std::FILE* file = nullptr;
    ArchiveKind archiveKind = ArchiveKind::none;
    bool pending = false;  // the first member's header is read, not yet given
    bool locked = false;
    bool broken = false;
    char brokenReason[maxArchiveReason] = "";
    // Filled when an archive is opened, before libarchive reads through it:
    // left uncleared, so that a run on a plain image never touches its 64 KiB.
    ArchiveFeed feed;
    // A member's data on its way to its temporary file.
    unsigned char chunk[64 * 1024];
    // The locale before an archive was opened, while one is.
    char localeBefore[64] = "";
};

#endif
