/*
 * Turns the image check's verdict into the words the tool prints. One constant table holds an
 * identifier, a description and an advice for each kind of file, and every lookup goes through
 * textOf, which uses the kind's numeric value as the row index. describeVerdict builds the whole
 * reason: it joins description and advice for most kinds, adds a byte count for some, and hands a
 * wrong disk header to describeHeader, which names the field at fault with its figures. Nothing
 * here keeps state between calls; text is composed in the caller's buffer, and the table is
 * checked against the enum while compiling.
 */
#include "verdict_words.h"

#include <cstdio>

namespace {

// An archive is unpacked, or piped in as standard input.
constexpr char unpackZip[] = "unpack it first, or pipe it in: unzip -p FILE | d88cut -";
constexpr char unpackLzh[] = "unpack it first, or pipe it in: lha pq FILE | d88cut -";
constexpr char unpack7z[] = "unpack it first, or pipe it in: 7z x -so FILE | d88cut -";
constexpr char unpackRar[] = "unpack it first, or pipe it in: unrar p -inul FILE | d88cut -";
constexpr char unpackGzip[] = "unpack it first, or pipe it in: gzip -dc FILE | d88cut -";
// Shared by the rows of the disk image formats, so a change here changes the advice for all of
// them.
constexpr char convert[] = "convert it to D88 first";
constexpr char notAPicture[] = "give the D88 image itself, not a picture of the disk";

// The strings are literals, so the pointers handed out stay valid for the whole run and nobody
// frees them. An empty advice is "", not a null pointer, and can go straight to a %s.
struct KindText {
    ContentKind kind;  // the row's own kind, so that the table keeps the enum's order
    const char* name;
    const char* words;
    const char* advice;
};

// A row's position must equal its kind's numeric value, because textOf indexes without searching.
// A new kind needs its row at the same place as in the enum.
constexpr KindText kindTexts[] = {
    {ContentKind::d88, "d88", "a D88 image", ""},
    {ContentKind::zip, "zip", "a ZIP archive", unpackZip},
    {ContentKind::lzh, "lzh", "an LZH archive", unpackLzh},
    {ContentKind::sevenZip, "7z", "a 7z archive", unpack7z},
    {ContentKind::rar, "rar", "a RAR archive", unpackRar},
    {ContentKind::gzip, "gzip", "a gzip-compressed file", unpackGzip},
    {ContentKind::hfe, "hfe", "an HFE disk image", convert},
    {ContentKind::imd, "imd", "an IMD disk image", convert},
    {ContentKind::td0, "td0", "a Teledisk (TD0) disk image", convert},
    {ContentKind::dsk, "dsk", "a CPC DSK disk image", convert},
    {ContentKind::edsk, "edsk", "an extended CPC DSK (EDSK) disk image", convert},
    {ContentKind::nfd, "nfd", "an NFD disk image", convert},
    {ContentKind::scp, "scp", "an SCP flux image", convert},
    {ContentKind::mfi, "mfi", "a MAME MFI disk image", convert},
    {ContentKind::dmk, "dmk", "a DMK disk image", convert},
    {ContentKind::fdi, "fdi", "a PC-98 FDI disk image", convert},
    {ContentKind::hxcmfm, "hxcmfm", "an HxC MFM disk image", convert},
    {ContentKind::raw, "raw", "a raw sector dump",
     "it holds sectors of one size only, and this disk has others; make a D88 image from the disk itself"},
    {ContentKind::empty, "empty", "an empty file", "copy or download the image again"},
    {ContentKind::text, "text", "a text file",
     "give the D88 image itself (a failed download can leave a web page in its place)"},
    {ContentKind::png, "png", "a PNG picture", notAPicture},
    {ContentKind::jpeg, "jpeg", "a JPEG picture", notAPicture},
    {ContentKind::gif, "gif", "a GIF picture", notAPicture},
    {ContentKind::pdf, "pdf", "a PDF document", "give the D88 image itself, not a document"},
    {ContentKind::exe, "exe", "a Windows program", "if it is a self-extracting archive, run it to unpack the image first"},
    {ContentKind::elf, "elf", "an ELF program", "give the D88 image itself, not a program"},
    {ContentKind::shortFile, "short", "shorter than one disk header", ""},
    {ContentKind::header, "header", "a disk header that is not a D88 image's", ""},
};
// textOf checks its index against contentKindCount, not against the table's own length, so a table
// with fewer rows would be read past its end.
static_assert(sizeof kindTexts / sizeof kindTexts[0] == contentKindCount, "words for every kind of file");

// Compares each row's kind with its index, going on to the next row by recursion.
constexpr bool inKindOrder(int row)
{
    // The test for the end comes first, so the row after the last is never read.
    return row == contentKindCount || (static_cast<int>(kindTexts[row].kind) == row && inKindOrder(row + 1));
}
// Two swapped rows keep the count right and pass the check above; only this one catches them.
static_assert(inKindOrder(0), "the rows in the order of ContentKind");

// A value outside the enum's range gets the header row's words, so the reference returned is
// always to a real row.
const KindText& textOf(ContentKind kind)
{
    const int row = static_cast<int>(kind);
    return kindTexts[row >= 0 && row < contentKindCount ? row : static_cast<int>(ContentKind::header)];
}

// `value` with a comma between every three digits, into `text`.
const char* grouped(std::int64_t value, char* text, int size)
{
    // Ample for 64 bits: the longest value is 19 digits and a sign.
    char digits[32];
    const int count = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    int at = 0;
    // Stops one short of `size` to leave room for the terminator, which is written in any case;
    // `size` must therefore be at least 1.
    for (int i = 0; i < count && at < size - 1; ++i) {
        // A comma goes where the digits left are a multiple of three: 655360 has three left at i =
        // 3 and gives 655,360. The test for '-' keeps -655360 from becoming -,655,360.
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
    // Two buffers, because grouped returns the buffer it was given: with one, both figures in a
    // message would show the same number.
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
    // Reached when no part is named: the general description stands in, without figures.
    std::snprintf(text, room, "%s", textOf(ContentKind::header).words);
}

}  // namespace

const char* kindName(ContentKind kind)
{
    return textOf(kind).name;
}

const char* kindWords(ContentKind kind)
{
    return textOf(kind).words;
}

const char* kindAdvice(ContentKind kind)
{
    return textOf(kind).advice;
}

void describeVerdict(const ImageVerdict& verdict, char* text, int size)
{
    if (text == nullptr || size < 1) {
        return;
    }
    // Converted only after the check above, since a negative size would become a huge unsigned
    // one.
    const std::size_t room = static_cast<std::size_t>(size);
    char figure[32];
    switch (verdict.kind) {
    case ContentKind::d88:
        text[0] = '\0';
        return;
    case ContentKind::shortFile:
        // The figure is the size of a disk header, the least a file needs, not the size of the
        // file.
        std::snprintf(text, room, "%s (%s bytes)", kindWords(verdict.kind),
                      grouped(DiskHeader::size, figure, sizeof figure));
        return;
    case ContentKind::header:
        describeHeader(verdict, text, room);
        return;
    case ContentKind::raw:
        std::snprintf(text, room, "%s of %s bytes; %s", kindWords(verdict.kind),
                      grouped(verdict.fileSize, figure, sizeof figure), kindAdvice(verdict.kind));
        return;
    // Kinds whose advice is "" have cases of their own above, as this format would leave "; " with
    // nothing after it. A new kind without advice needs its own case too.
    default:
        std::snprintf(text, room, "%s; %s", kindWords(verdict.kind), kindAdvice(verdict.kind));
        return;
    }
}
