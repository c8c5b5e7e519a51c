// The words for archives: their kinds, and the lines of their members.
#include <cstdio>
#include <cstring>

#include "error_words.h"
#include "messages.h"
#include "verdict_words.h"

namespace {

struct ArchiveWords {
    ArchiveKind kind;
    const char* name;   // for scripts: the JSON document's "kind"
    const char* words;  // as a line says it
};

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

void describeMemberProblem(ArchiveMember::State state, int error, char* text, int size)
{
    const char* words = state == ArchiveMember::encrypted   ? "protected by a password"
                        : state == ArchiveMember::tooLarge  ? "larger than a D88 image can be"
                        : state == ArchiveMember::spoolFailed ? systemErrorWords(error, englishVoice)
                                                              : "";
    std::snprintf(text, static_cast<std::size_t>(size), "%s", words);
}

namespace say {

void memberProtected(Console& console)
{
    console.say(Console::Lead::image, Text::memberProtected, {});
}

void memberDamaged(Console& console, const char* reason)
{
    console.say(Console::Lead::image, Text::memberDamaged, {reason});
}

void memberTooLarge(Console& console, long long limit)
{
    char figure[24];
    std::snprintf(figure, sizeof figure, "%lld", limit);
    console.say(Console::Lead::image, Text::memberTooLarge, {figure});
}

void memberNotSpooled(Console& console, int error)
{
    console.say(Console::Lead::image, Text::memberNotSpooled, {systemErrorWords(error, console.voice())});
}

void memberNested(Console& console, FileKind kind)
{
    console.say(Console::Lead::image, Text::memberNested, {kindWords(kind)});
}

void memberNotImage(Console& console, FileKind kind)
{
    console.say(Console::Lead::image, Text::memberNotImage, {kindWords(kind)});
}

void archiveBroken(Console& console, const char* reason)
{
    console.say(Console::Lead::image, Text::archiveBroken, {reason});
}

void archiveWithoutImage(Console& console, ArchiveKind kind, const char* held)
{
    console.say(Console::Lead::image, Text::archiveWithoutImage, {archiveKindWords(kind), held});
}

void tooManyImages(Console& console, int cut)
{
    console.say(Console::Lead::image, Text::tooManyImages, {cut});
}

}  // namespace say
