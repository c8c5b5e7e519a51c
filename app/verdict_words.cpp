#include "verdict_words.h"

#include <cstdio>

#include "format_text.h"

namespace {

struct KindText {
    ContentKind kind;  // the row's own kind, so that the table keeps the enum's order
    const char* name;
    Text words;
    bool advised;  // a kind of file with something to do about it
    Text advice;
};

constexpr KindText kindTexts[] = {
    {ContentKind::d88, "d88", Text::kindD88, false, Text::kindD88},
    {ContentKind::zip, "zip", Text::kindZip, true, Text::adviceUnpackZip},
    {ContentKind::lzh, "lzh", Text::kindLzh, true, Text::adviceUnpackLzh},
    {ContentKind::sevenZip, "7z", Text::kind7z, true, Text::adviceUnpack7z},
    {ContentKind::rar, "rar", Text::kindRar, true, Text::adviceUnpackRar},
    {ContentKind::gzip, "gzip", Text::kindGzip, true, Text::adviceUnpackGzip},
    {ContentKind::hfe, "hfe", Text::kindHfe, true, Text::adviceConvert},
    {ContentKind::imd, "imd", Text::kindImd, true, Text::adviceConvert},
    {ContentKind::td0, "td0", Text::kindTd0, true, Text::adviceConvert},
    {ContentKind::dsk, "dsk", Text::kindDsk, true, Text::adviceConvert},
    {ContentKind::edsk, "edsk", Text::kindEdsk, true, Text::adviceConvert},
    {ContentKind::nfd, "nfd", Text::kindNfd, true, Text::adviceConvert},
    {ContentKind::scp, "scp", Text::kindScp, true, Text::adviceConvert},
    {ContentKind::mfi, "mfi", Text::kindMfi, true, Text::adviceConvert},
    {ContentKind::dmk, "dmk", Text::kindDmk, true, Text::adviceConvert},
    {ContentKind::fdi, "fdi", Text::kindFdi, true, Text::adviceConvert},
    {ContentKind::hxcmfm, "hxcmfm", Text::kindHxcMfm, true, Text::adviceConvert},
    {ContentKind::raw, "raw", Text::kindRaw, true, Text::adviceRaw},
    {ContentKind::empty, "empty", Text::kindEmpty, true, Text::adviceEmpty},
    {ContentKind::text, "text", Text::kindText, true, Text::adviceText},
    {ContentKind::png, "png", Text::kindPng, true, Text::adviceNotAPicture},
    {ContentKind::jpeg, "jpeg", Text::kindJpeg, true, Text::adviceNotAPicture},
    {ContentKind::gif, "gif", Text::kindGif, true, Text::adviceNotAPicture},
    {ContentKind::pdf, "pdf", Text::kindPdf, true, Text::adviceNotADocument},
    {ContentKind::exe, "exe", Text::kindExe, true, Text::adviceSelfExtracting},
    {ContentKind::elf, "elf", Text::kindElf, true, Text::adviceNotAProgram},
    {ContentKind::shortFile, "short", Text::kindShort, false, Text::kindD88},
    {ContentKind::header, "header", Text::kindHeader, false, Text::kindD88},
};
static_assert(sizeof kindTexts / sizeof kindTexts[0] == contentKindCount, "words for every kind of file");

constexpr bool inKindOrder(int row)
{
    return row == contentKindCount || (static_cast<int>(kindTexts[row].kind) == row && inKindOrder(row + 1));
}
static_assert(inKindOrder(0), "the rows in the order of ContentKind");

const KindText& textOf(ContentKind kind)
{
    const int row = static_cast<int>(kind);
    return kindTexts[row >= 0 && row < contentKindCount ? row : static_cast<int>(ContentKind::header)];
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

const char* kindName(ContentKind kind)
{
    return textOf(kind).name;
}

const char* kindWords(ContentKind kind, const Voice& voice)
{
    return words(voice, textOf(kind).words);
}

const char* kindAdvice(ContentKind kind, const Voice& voice)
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
    case ContentKind::d88:
        text[0] = '\0';
        return;
    case ContentKind::shortFile:
        formatText(text, size, words(voice, Text::verdictShort),
                   {kindWords(verdict.kind, voice), grouped(DiskHeader::size, figure, sizeof figure)});
        return;
    case ContentKind::header:
        describeHeader(verdict, text, size, voice);
        return;
    case ContentKind::raw:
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
