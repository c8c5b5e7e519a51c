#include "verdict_words.h"

#include <cstdio>

#include "format_text.h"

namespace {

struct KindText {
    FileKind kind;  // the row's own kind, so that the table keeps the enum's order
    const char* name;
    Text words;
    bool advised;  // a kind of file with something to do about it
    Text advice;
};

constexpr KindText kindTexts[] = {
    {FileKind::d88, "d88", Text::kindD88, false, Text::kindD88},
    {FileKind::zip, "zip", Text::kindZip, true, Text::adviceUnpackZip},
    {FileKind::lzh, "lzh", Text::kindLzh, true, Text::adviceUnpackLzh},
    {FileKind::sevenZip, "7z", Text::kind7z, true, Text::adviceUnpack7z},
    {FileKind::rar, "rar", Text::kindRar, true, Text::adviceUnpackRar},
    {FileKind::gzip, "gzip", Text::kindGzip, true, Text::adviceUnpackGzip},
    {FileKind::hfe, "hfe", Text::kindHfe, true, Text::adviceConvert},
    {FileKind::imd, "imd", Text::kindImd, true, Text::adviceConvert},
    {FileKind::td0, "td0", Text::kindTd0, true, Text::adviceConvert},
    {FileKind::dsk, "dsk", Text::kindDsk, true, Text::adviceConvert},
    {FileKind::edsk, "edsk", Text::kindEdsk, true, Text::adviceConvert},
    {FileKind::nfd, "nfd", Text::kindNfd, true, Text::adviceConvert},
    {FileKind::scp, "scp", Text::kindScp, true, Text::adviceConvert},
    {FileKind::mfi, "mfi", Text::kindMfi, true, Text::adviceConvert},
    {FileKind::dmk, "dmk", Text::kindDmk, true, Text::adviceConvert},
    {FileKind::fdi, "fdi", Text::kindFdi, true, Text::adviceConvert},
    {FileKind::hxcmfm, "hxcmfm", Text::kindHxcMfm, true, Text::adviceConvert},
    {FileKind::raw, "raw", Text::kindRaw, true, Text::adviceRaw},
    {FileKind::empty, "empty", Text::kindEmpty, true, Text::adviceEmpty},
    {FileKind::text, "text", Text::kindText, true, Text::adviceText},
    {FileKind::png, "png", Text::kindPng, true, Text::adviceNotAPicture},
    {FileKind::jpeg, "jpeg", Text::kindJpeg, true, Text::adviceNotAPicture},
    {FileKind::gif, "gif", Text::kindGif, true, Text::adviceNotAPicture},
    {FileKind::pdf, "pdf", Text::kindPdf, true, Text::adviceNotADocument},
    {FileKind::exe, "exe", Text::kindExe, true, Text::adviceSelfExtracting},
    {FileKind::elf, "elf", Text::kindElf, true, Text::adviceNotAProgram},
    {FileKind::shortFile, "short", Text::kindShort, false, Text::kindD88},
    {FileKind::header, "header", Text::kindHeader, false, Text::kindD88},
};
static_assert(sizeof kindTexts / sizeof kindTexts[0] == fileKindCount, "words for every kind of file");

constexpr bool inKindOrder(int row)
{
    return row == fileKindCount || (static_cast<int>(kindTexts[row].kind) == row && inKindOrder(row + 1));
}
static_assert(inKindOrder(0), "the rows in the order of FileKind");

const KindText& textOf(FileKind kind)
{
    const int row = static_cast<int>(kind);
    return kindTexts[row >= 0 && row < fileKindCount ? row : static_cast<int>(FileKind::header)];
}

// `value` with a comma between every three digits, into `text`.
const char* grouped(std::int64_t value, char* text, int size)
{
    char digits[32];
    const int count = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    int at = 0;
    for (int i = 0; i < count && at < size - 1; ++i) {
        if (i > 0 && digits[i - 1] != '-' && (count - i) % 3 == 0) {
            text[at++] = ',';
            if (at == size - 1) {
                break;
            }
        }
        text[at++] = digits[i];
    }
    text[at] = '\0';
    return text;
}

// Which part of a disk header is not D88's, with its figures.
void describeHeader(const ImageVerdict& v, char* text, int size, const Voice& voice)
{
    char figure[32];
    char other[32];
    switch (v.part) {
    case HeaderPart::diskSizeBelowHeader:
        formatText(text, size, words(voice, Text::headerDiskSizeBelowHeader),
                   {grouped(v.diskSize, figure, sizeof figure), grouped(DiskHeader::size, other, sizeof other)});
        return;
    case HeaderPart::diskSizeBeyondFile:
        formatText(text, size, words(voice, Text::headerDiskSizeBeyondFile),
                   {grouped(v.diskSize, figure, sizeof figure), grouped(v.fileSize, other, sizeof other)});
        return;
    case HeaderPart::diskSizeBeyondFloppy:
        formatText(text, size, words(voice, Text::headerDiskSizeBeyondFloppy), {grouped(v.diskSize, figure, sizeof figure)});
        return;
    case HeaderPart::mediaType:
        std::snprintf(other, sizeof other, "0x%02X", static_cast<unsigned>(v.media));
        formatText(text, size, words(voice, Text::headerMediaType), {other});
        return;
    case HeaderPart::trackInsideHeader:
        formatText(text, size, words(voice, Text::headerTrackInsideHeader),
                   {v.track, grouped(v.offset, figure, sizeof figure)});
        return;
    case HeaderPart::trackPastDisk:
        formatText(text, size, words(voice, Text::headerTrackPastDisk),
                   {v.track, grouped(v.offset, figure, sizeof figure), grouped(v.diskSize, other, sizeof other)});
        return;
    case HeaderPart::sizeCode:
        formatText(text, size, words(voice, Text::headerSizeCode), {v.track, v.sizeCode, maxD88SizeCode});
        return;
    case HeaderPart::sectorCount:
        formatText(text, size, words(voice, Text::headerSectorCount, v.count), {v.track, v.count});
        return;
    case HeaderPart::sectorData:
        formatText(text, size, words(voice, Text::headerSectorData),
                   {v.track, grouped(v.dataSize, figure, sizeof figure)});
        return;
    case HeaderPart::none:
        break;
    }
    formatText(text, size, words(voice, Text::kindHeader), {});
}

}  // namespace

const char* kindName(FileKind kind)
{
    return textOf(kind).name;
}

const char* kindWords(FileKind kind, const Voice& voice)
{
    return words(voice, textOf(kind).words);
}

const char* kindAdvice(FileKind kind, const Voice& voice)
{
    return textOf(kind).advised ? words(voice, textOf(kind).advice) : "";
}

void describeVerdict(const ImageVerdict& verdict, char* text, int size, const Voice& voice)
{
    if (text == nullptr || size < 1) {
        return;
    }
    char figure[32];
    switch (verdict.kind) {
    case FileKind::d88:
        text[0] = '\0';
        return;
    case FileKind::shortFile:
        formatText(text, size, words(voice, Text::verdictShort),
                   {kindWords(verdict.kind, voice), grouped(DiskHeader::size, figure, sizeof figure)});
        return;
    case FileKind::header:
        describeHeader(verdict, text, size, voice);
        return;
    case FileKind::raw:
        formatText(text, size, words(voice, Text::verdictRaw),
                   {kindWords(verdict.kind, voice), grouped(verdict.fileSize, figure, sizeof figure),
                    kindAdvice(verdict.kind, voice)});
        return;
    default:
        formatText(text, size, words(voice, Text::verdictWithAdvice),
                   {kindWords(verdict.kind, voice), kindAdvice(verdict.kind, voice)});
        return;
    }
}
