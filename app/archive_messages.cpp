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
    Text words;         // as a line says it
};

const ArchiveWords archiveWords[] = {
    {ArchiveKind::none, "none", Text::archiveNone},
    {ArchiveKind::zip, "zip", Text::archiveZip},
    {ArchiveKind::lzh, "lzh", Text::archiveLzh},
    {ArchiveKind::sevenZip, "7z", Text::archive7z},
    {ArchiveKind::rar, "rar", Text::archiveRar},
    {ArchiveKind::tar, "tar", Text::archiveTar},
    {ArchiveKind::cab, "cab", Text::archiveCab},
    {ArchiveKind::cpio, "cpio", Text::archiveCpio},
    {ArchiveKind::iso9660, "iso9660", Text::archiveIso9660},
    {ArchiveKind::gzip, "gzip", Text::archiveGzip},
    {ArchiveKind::bzip2, "bzip2", Text::archiveBzip2},
    {ArchiveKind::xz, "xz", Text::archiveXz},
    {ArchiveKind::lzma, "lzma", Text::archiveLzma},
    {ArchiveKind::compress, "compress", Text::archiveCompress},
    {ArchiveKind::zstd, "zstd", Text::archiveZstd},
    {ArchiveKind::other, "other", Text::archiveOther},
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

const char* archiveKindWords(ArchiveKind kind, const Voice& voice)
{
    return words(voice, wordsOf(kind).words);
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

void memberNested(Console& console, ContentKind kind)
{
    console.say(Console::Lead::image, Text::memberNested, {kindWords(kind, console.voice())});
}

void memberNotImage(Console& console, ContentKind kind)
{
    console.say(Console::Lead::image, Text::memberNotImage, {kindWords(kind, console.voice())});
}

void archiveBroken(Console& console, const char* reason)
{
    console.say(Console::Lead::image, Text::archiveBroken, {reason});
}

void archiveWithoutImage(Console& console, ArchiveKind kind, const char* held)
{
    const char* kindWords = archiveKindWords(kind, console.voice());
    if (*held == '\0') {
        console.say(Console::Lead::image, Text::archiveEmpty, {kindWords});
        return;
    }
    console.say(Console::Lead::image, Text::archiveWithoutImage, {kindWords, held});
}

void tooManyImages(Console& console, int cut)
{
    console.say(Console::Lead::image, Text::tooManyImages, {cut});
}

}  // namespace say
