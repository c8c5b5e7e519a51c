// The words for archives: their kinds, and the lines of their members.
#include <cstdio>
#include <cstring>

#include "messages.h"
#include "verdict_words.h"

namespace {

struct ArchiveWords {
    ArchiveKind kind;
    const char* name;   // for scripts: the JSON document's "kind"
    const char* words;  // as a line says it
};

// Rows stand in the numeric order of ArchiveKind, because wordsOf takes the enum value as the
// index. The assertion after the table checks only the number of rows, so a new kind needs its row
// at the matching place.
const ArchiveWords archiveWords[] = {
    {ArchiveKind::none, "none", "no archive"},
    {ArchiveKind::zip, "zip", "a ZIP archive"},
    {ArchiveKind::lzh, "lzh", "an LZH archive"},
    {ArchiveKind::sevenZip, "7z", "a 7z archive"},
    {ArchiveKind::rar, "rar", "a RAR archive"},
    {ArchiveKind::tar, "tar", "a tar archive"},
    {ArchiveKind::cab, "cab", "a cabinet archive"},
    {ArchiveKind::cpio, "cpio", "a cpio archive"},
    {ArchiveKind::iso9660, "iso9660", "an ISO 9660 image"},
    {ArchiveKind::gzip, "gzip", "a gzip file"},
    {ArchiveKind::bzip2, "bzip2", "a bzip2 file"},
    {ArchiveKind::xz, "xz", "an xz file"},
    {ArchiveKind::lzma, "lzma", "an lzma file"},
    {ArchiveKind::compress, "compress", "a compress (.Z) file"},
    {ArchiveKind::zstd, "zstd", "a zstd file"},
    {ArchiveKind::other, "other", "an archive"},
};
static_assert(sizeof archiveWords / sizeof archiveWords[0] == archiveKindCount, "words for every kind of archive");

// Indexes without a search or a range check: `kind` must be one of the enumerators the table has a
// row for.
const ArchiveWords& wordsOf(ArchiveKind kind)
{
    return archiveWords[static_cast<int>(kind)];
}

}  // namespace

const char* archiveKindName(ArchiveKind kind)
{
    return wordsOf(kind).name;
}

const char* archiveKindWords(ArchiveKind kind)
{
    return wordsOf(kind).words;
}

// Spooled and damaged members get an empty text. readMembers calls this for neither, so the
// reader's own reason for a damaged member is not overwritten. `size` counts the terminating null,
// and longer words are cut to fit.
void describeMemberProblem(ArchiveMember::State state, int error, char* text, int size)
{
    // `error` is looked at only for spoolFailed; for the other states its value does not matter.
    const char* words = state == ArchiveMember::encrypted   ? "protected by a password"
                        : state == ArchiveMember::tooLarge  ? "larger than a D88 image can be"
                        : state == ArchiveMember::spoolFailed ? std::strerror(error)
                                                              : "";
    std::snprintf(text, static_cast<std::size_t>(size), "%s", words);
}

namespace say {

// Said of one member after nameMember, or of the whole archive once readMembers has set the image
// back to the archive.
void memberProtected(Console& console)
{
    console.aboutImage("protected by a password; not read");
}

void memberDamaged(Console& console, const char* reason)
{
    console.aboutImage("damaged in the archive: %s; nothing was cut from it", reason);
}

void memberTooLarge(Console& console, long long limit)
{
    console.aboutImage("larger than a D88 image can be (more than %lld bytes); not read", limit);
}

void memberNotSpooled(Console& console, int error)
{
    console.aboutImage("cannot be read out of the archive: %s", std::strerror(error));
}

// takeMember says this in every mode, a cut included, whereas memberNotImage is held back when the
// run writes.
void memberNested(Console& console, ContentKind kind)
{
    console.aboutImage("%s inside the archive; not opened", kindWords(kind));
}

void memberNotImage(Console& console, ContentKind kind)
{
    console.aboutImage("not a D88 image: %s", kindWords(kind));
}

// Comes after the members already read, whose images runImages still runs.
void archiveBroken(Console& console, const char* reason)
{
    console.aboutImage("cannot be read on: %s", reason);
}

// `held` is the list from joinHeld: a ZIP with one text file gives "a ZIP archive holding no D88
// image (readme.txt)", an empty one "(it is empty)".
void archiveWithoutImage(Console& console, ArchiveKind kind, const char* held)
{
    console.aboutImage("%s holding no D88 image (%s)", archiveKindWords(kind), held);
}

void tooManyImages(Console& console, int cut)
{
    console.aboutImage("holds more than %d D88 images; only the first %d were read", cut, cut);
}

}  // namespace say
