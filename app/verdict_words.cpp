#include "verdict_words.h"

#include <cstdio>

namespace {

// An archive is unpacked, or piped in as standard input.
constexpr char unpackZip[] = "unpack it first, or pipe it in: unzip -p FILE | d88cut -";
constexpr char unpackLzh[] = "unpack it first, or pipe it in: lha pq FILE | d88cut -";
constexpr char unpack7z[] = "unpack it first, or pipe it in: 7z x -so FILE | d88cut -";
constexpr char unpackRar[] = "unpack it first, or pipe it in: unrar p -inul FILE | d88cut -";
constexpr char unpackGzip[] = "unpack it first, or pipe it in: gzip -dc FILE | d88cut -";
constexpr char convert[] = "convert it to D88 first";
constexpr char notAPicture[] = "give the D88 image itself, not a picture of the disk";

struct KindText {
    FileKind kind;  // the row's own kind, so that the table keeps the enum's order
    const char* name;
    const char* words;
    const char* advice;
};

constexpr KindText kindTexts[] = {
    {FileKind::d88, "d88", "a D88 image", ""},
    {FileKind::zip, "zip", "a ZIP archive", unpackZip},
    {FileKind::lzh, "lzh", "an LZH archive", unpackLzh},
    {FileKind::sevenZip, "7z", "a 7z archive", unpack7z},
    {FileKind::rar, "rar", "a RAR archive", unpackRar},
    {FileKind::gzip, "gzip", "a gzip-compressed file", unpackGzip},
    {FileKind::hfe, "hfe", "an HFE disk image", convert},
    {FileKind::imd, "imd", "an IMD disk image", convert},
    {FileKind::td0, "td0", "a Teledisk (TD0) disk image", convert},
    {FileKind::dsk, "dsk", "a CPC DSK disk image", convert},
    {FileKind::edsk, "edsk", "an extended CPC DSK (EDSK) disk image", convert},
    {FileKind::nfd, "nfd", "an NFD disk image", convert},
    {FileKind::scp, "scp", "an SCP flux image", convert},
    {FileKind::mfi, "mfi", "a MAME MFI disk image", convert},
    {FileKind::dmk, "dmk", "a DMK disk image", convert},
    {FileKind::fdi, "fdi", "a PC-98 FDI disk image", convert},
    {FileKind::hxcmfm, "hxcmfm", "an HxC MFM disk image", convert},
    {FileKind::raw, "raw", "a raw sector dump",
     "it holds sectors of one size only, and this disk has others; make a D88 image from the disk itself"},
    {FileKind::empty, "empty", "an empty file", "copy or download the image again"},
    {FileKind::text, "text", "a text file",
     "give the D88 image itself (a failed download can leave a web page in its place)"},
    {FileKind::png, "png", "a PNG picture", notAPicture},
    {FileKind::jpeg, "jpeg", "a JPEG picture", notAPicture},
    {FileKind::gif, "gif", "a GIF picture", notAPicture},
    {FileKind::pdf, "pdf", "a PDF document", "give the D88 image itself, not a document"},
    {FileKind::exe, "exe", "a Windows program", "if it is a self-extracting archive, run it to unpack the image first"},
    {FileKind::elf, "elf", "an ELF program", "give the D88 image itself, not a program"},
    {FileKind::shortFile, "short", "shorter than one disk header", ""},
    {FileKind::header, "header", "a disk header that is not a D88 image's", ""},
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
void describeHeader(const ImageVerdict& v, char* text, std::size_t room)
{
    char figure[32];
    char other[32];
    switch (v.part) {
    case HeaderPart::diskSizeBelowHeader:
        std::snprintf(text, room, "the disk size field (%s bytes) is smaller than one disk header (%s bytes)",
                      grouped(v.diskSize, figure, sizeof figure), grouped(DiskHeader::size, other, sizeof other));
        return;
    case HeaderPart::diskSizeBeyondFile:
        std::snprintf(text, room, "the disk size field (%s bytes) does not fit the file (%s bytes)",
                      grouped(v.diskSize, figure, sizeof figure), grouped(v.fileSize, other, sizeof other));
        return;
    case HeaderPart::diskSizeBeyondFloppy:
        std::snprintf(text, room, "the disk size field (%s bytes) is larger than any floppy disk holds",
                      grouped(v.diskSize, figure, sizeof figure));
        return;
    case HeaderPart::mediaType:
        std::snprintf(text, room, "the media type byte (0x%02X) is none of 0x00, 0x10, 0x20, 0x30 and 0x40",
                      static_cast<unsigned>(v.media));
        return;
    case HeaderPart::trackInsideHeader:
        std::snprintf(text, room, "track %d's offset (%s) lies inside the disk header", v.track,
                      grouped(v.offset, figure, sizeof figure));
        return;
    case HeaderPart::trackPastDisk:
        std::snprintf(text, room, "track %d's offset (%s) lies past the end of the disk (%s bytes)", v.track,
                      grouped(v.offset, figure, sizeof figure), grouped(v.diskSize, other, sizeof other));
        return;
    case HeaderPart::sizeCode:
        std::snprintf(text, room, "the first sector of track %d has size code %d (at most %d in a D88 image)",
                      v.track, v.sizeCode, maxD88SizeCode);
        return;
    case HeaderPart::sectorCount:
        std::snprintf(text, room, "the first sector of track %d gives its track %d sectors", v.track, v.count);
        return;
    case HeaderPart::sectorData:
        std::snprintf(text, room, "the first sector of track %d holds %s bytes, running past the end of the disk",
                      v.track, grouped(v.dataSize, figure, sizeof figure));
        return;
    case HeaderPart::none:
        break;
    }
    std::snprintf(text, room, "%s", textOf(FileKind::header).words);
}

}  // namespace

const char* kindName(FileKind kind)
{
    return textOf(kind).name;
}

const char* kindWords(FileKind kind)
{
    return textOf(kind).words;
}

const char* kindAdvice(FileKind kind)
{
    return textOf(kind).advice;
}

void describeVerdict(const ImageVerdict& verdict, char* text, int size)
{
    if (text == nullptr || size < 1) {
        return;
    }
    const std::size_t room = static_cast<std::size_t>(size);
    char figure[32];
    switch (verdict.kind) {
    case FileKind::d88:
        text[0] = '\0';
        return;
    case FileKind::shortFile:
        std::snprintf(text, room, "%s (%s bytes)", kindWords(verdict.kind),
                      grouped(DiskHeader::size, figure, sizeof figure));
        return;
    case FileKind::header:
        describeHeader(verdict, text, room);
        return;
    case FileKind::raw:
        std::snprintf(text, room, "%s of %s bytes; %s", kindWords(verdict.kind),
                      grouped(verdict.fileSize, figure, sizeof figure), kindAdvice(verdict.kind));
        return;
    default:
        std::snprintf(text, room, "%s; %s", kindWords(verdict.kind), kindAdvice(verdict.kind));
        return;
    }
}
