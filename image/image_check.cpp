#include "image_check.h"

#include <cstdint>

#include "utf8.h"

namespace {

// The media type bytes a D88 disk header holds: 2D, 2DD, 2HD, 1D, 1DD.
const int d88MediaTypes[] = {0x00, 0x10, 0x20, 0x30, 0x40};

// No floppy disk comes near this many bytes of D88 data, headers and all;
// a larger size field is not a disk's, however long the file.
constexpr std::int64_t maxDiskSize = 16 * 1024 * 1024;

// The first sector header of a track: a track of no sector or of 256 or
// more is not what a drive reads.
constexpr int maxSectorsPerTrack = 255;

// `length` bytes at `offset` of the file; '?' stands for any byte.
struct Signature {
    ContentKind kind;
    int offset;
    const char* bytes;
    int length;
};

template <int N>
constexpr Signature signature(ContentKind kind, int offset, const char (&bytes)[N])
{
    return Signature{kind, offset, bytes, N - 1};
}

const Signature signatures[] = {
    signature(ContentKind::zip, 0, "PK\x03\x04"),
    signature(ContentKind::zip, 0, "PK\x05\x06"),
    signature(ContentKind::lzh, 2, "-lh?-"),
    signature(ContentKind::lzh, 2, "-lz?-"),
    signature(ContentKind::sevenZip, 0, "7z\xBC\xAF\x27\x1C"),
    signature(ContentKind::rar, 0, "Rar!\x1A\x07"),
    signature(ContentKind::gzip, 0, "\x1F\x8B\x08"),
    signature(ContentKind::hfe, 0, "HXCPICFE"),
    signature(ContentKind::hfe, 0, "HXCHFEV3"),
    signature(ContentKind::hxcmfm, 0, "HXCMFM"),
    signature(ContentKind::imd, 0, "IMD "),
    // Teledisk: "TD" for a plain image, "td" for a compressed one, then the
    // volume sequence, 0 for a single-volume image.
    signature(ContentKind::td0, 0, "TD\0"),
    signature(ContentKind::td0, 0, "td\0"),
    signature(ContentKind::dsk, 0, "MV - CPC"),
    signature(ContentKind::edsk, 0, "EXTENDED CPC DSK"),
    signature(ContentKind::nfd, 0, "T98FDDIMAGE.R"),
    signature(ContentKind::scp, 0, "SCP"),
    signature(ContentKind::mfi, 0, "MAMEFLOPPYIMAGE"),
    signature(ContentKind::mfi, 0, "MESSFLOPPYIMAGE"),
    signature(ContentKind::png, 0, "\x89PNG\r\n\x1A\n"),
    signature(ContentKind::jpeg, 0, "\xFF\xD8\xFF"),
    signature(ContentKind::gif, 0, "GIF87a"),
    signature(ContentKind::gif, 0, "GIF89a"),
    signature(ContentKind::pdf, 0, "%PDF-"),
    signature(ContentKind::elf, 0, "\x7F" "ELF"),
};

std::int64_t le32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(readLe32(bytes));
}

// DMK: no magic, but a 16-byte header whose track count and track length
// give the file's length exactly.
bool isDmk(const unsigned char* head, int length, std::int64_t fileSize)
{
    if (length < 16 || (head[0] != 0x00 && head[0] != 0xFF) || head[1] == 0 || (head[4] & ~0xD0) != 0) {
        return false;
    }
    for (int i = 5; i < 12; ++i) {
        if (head[i] != 0) {
            return false;
        }
    }
    const std::int64_t native = le32(head + 12);
    const std::int64_t trackLength = readLe16(head + 2);
    if ((native != 0 && native != 0x12345678) || trackLength <= 0x80 || trackLength > 0x4000) {
        return false;
    }
    const int sides = (head[4] & 0x10) != 0 ? 1 : 2;
    return fileSize == 16 + head[1] * sides * trackLength;
}

// PC-98 FDI: a zero word, then the header's size, the data's size and the
// geometry, which must multiply out to the data and, with the header, to
// the file.
bool isPc98Fdi(const unsigned char* head, int length, std::int64_t fileSize)
{
    if (length < 32 || le32(head) != 0) {
        return false;
    }
    const std::int64_t headerSize = le32(head + 8);
    const std::int64_t dataSize = le32(head + 12);
    const std::int64_t sectorSize = le32(head + 16);
    const std::int64_t sectors = le32(head + 20);
    const std::int64_t heads = le32(head + 24);
    const std::int64_t cylinders = le32(head + 28);
    if (headerSize != 4096 || headerSize + dataSize != fileSize || sectors > 255 || heads > 2 || cylinders > 255) {
        return false;
    }
    return (sectorSize == 128 || sectorSize == 256 || sectorSize == 512 || sectorSize == 1024) &&
           sectors * heads * cylinders * sectorSize == dataSize && dataSize > 0;
}

// A DOS or Windows program: "MZ", then the bytes of its last 512-byte page
// (fewer than 512) and a page count of at least one, which a disk name
// beginning with "MZ" hardly gives.
bool isProgram(const unsigned char* head, int length, std::int64_t)
{
    return length >= 6 && head[0] == 'M' && head[1] == 'Z' && readLe16(head + 2) < 512 && readLe16(head + 4) > 0;
}

struct StructuredKind {
    ContentKind kind;
    bool (*matches)(const unsigned char* head, int length, std::int64_t fileSize);
};

const StructuredKind structuredKinds[] = {
    {ContentKind::dmk, isDmk},
    {ContentKind::fdi, isPc98Fdi},
    {ContentKind::exe, isProgram},
};

// Lengths of the raw sector dumps of the usual floppy formats: 1D (40
// tracks of 16 sectors of 256 bytes), 180K, 2D, 2D of 85 tracks, 360K,
// 2DD, 720K, 2HD of 15 sectors, 2HD of 8 sectors of 1,024 bytes, 1.44M.
const std::int64_t rawDumpSizes[] = {163840, 184320, 327680, 348160, 368640, 655360,
                                     737280, 1228800, 1261568, 1474560};

bool matches(const Signature& s, const unsigned char* head, int length)
{
    if (s.offset + s.length > length) {
        return false;
    }
    for (int i = 0; i < s.length; ++i) {
        if (s.bytes[i] != '?' && head[s.offset + i] != static_cast<unsigned char>(s.bytes[i])) {
            return false;
        }
    }
    return true;
}

// --- Text -----------------------------------------------------------------
//
// A text file is told by its first bytes: printable ASCII and the white
// space of text, and characters of one of the encodings Japanese text comes
// in. A character the sample cuts off at its end counts.

bool isAsciiText(unsigned char b)
{
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r' || b == '\f';
}

bool inRange(unsigned char b, int low, int high)
{
    return b >= low && b <= high;
}

// The bytes of the character that begins with byte `p[0]` (not ASCII
// text), of which `left` are in the sample; 0 when it is none of the
// encoding.
int utf8Character(const unsigned char* p, int left)
{
    return p[0] < 0x80 ? 0 : utf8SequenceLength(p, left);
}

int shiftJisCharacter(const unsigned char* p, int left)
{
    if (inRange(p[0], 0xA1, 0xDF)) {
        return 1;  // half-width katakana
    }
    if (!inRange(p[0], 0x81, 0x9F) && !inRange(p[0], 0xE0, 0xFC)) {
        return 0;
    }
    return left < 2 || inRange(p[1], 0x40, 0x7E) || inRange(p[1], 0x80, 0xFC) ? 2 : 0;
}

int eucJpCharacter(const unsigned char* p, int left)
{
    if (p[0] == 0x8E) {
        return left < 2 || inRange(p[1], 0xA1, 0xDF) ? 2 : 0;  // half-width katakana
    }
    const int length = p[0] == 0x8F ? 3 : inRange(p[0], 0xA1, 0xFE) ? 2 : 0;
    for (int i = 1; i < length && i < left; ++i) {
        if (!inRange(p[i], 0xA1, 0xFE)) {
            return 0;
        }
    }
    return length;
}

// Whether all of the sample is text, with its characters beyond ASCII in
// the encoding `character` reads; `lines` is set when it holds a line end.
bool readsAsText(const unsigned char* head, int length, int (*character)(const unsigned char*, int), bool& lines)
{
    lines = false;
    for (int at = 0; at < length;) {
        if (isAsciiText(head[at])) {
            lines = lines || head[at] == '\n' || head[at] == '\r';
            ++at;
            continue;
        }
        const int bytes = character(head + at, length - at);
        if (bytes == 0) {
            return false;
        }
        at += bytes;
    }
    return true;
}

// Text holds a line end: a few printable bytes alone (a disk name, where a
// D88 image is cut short) are not text. Only a whole sample of ASCII or
// UTF-8 needs none. Shift_JIS and EUC-JP take so many byte pairs that a
// sector dump filled with one byte reads as either: in them a line end is
// always needed.
bool isText(const unsigned char* head, int length)
{
    bool lines = false;
    if (readsAsText(head, length, utf8Character, lines) && (lines || length == DiskHeader::size)) {
        return true;
    }
    if (readsAsText(head, length, shiftJisCharacter, lines) && lines) {
        return true;
    }
    return readsAsText(head, length, eucJpCharacter, lines) && lines;
}

// What kind of file this is, when its size, its first bytes or its length
// name one; ContentKind::d88 when nothing does.
ContentKind otherKind(const unsigned char* head, int length, std::int64_t fileSize)
{
    if (fileSize == 0) {
        return ContentKind::empty;
    }
    for (const Signature& s : signatures) {
        if (matches(s, head, length)) {
            return s.kind;
        }
    }
    for (const StructuredKind& k : structuredKinds) {
        if (k.matches(head, length, fileSize)) {
            return k.kind;
        }
    }
    for (const std::int64_t rawSize : rawDumpSizes) {
        if (fileSize == rawSize) {
            return ContentKind::raw;
        }
    }
    if (isText(head, length)) {
        return ContentKind::text;
    }
    return ContentKind::d88;
}

ImageVerdict notD88(ImageVerdict verdict, HeaderPart part)
{
    verdict.d88 = false;
    verdict.kind = ContentKind::header;
    verdict.part = part;
    return verdict;
}

// The first disk header's size and media type: the first that is not D88's,
// or none.
HeaderPart judgeSizeAndMedia(const unsigned char* header, std::int64_t fileSize, ImageVerdict& verdict)
{
    // A multi-disk image's first size is smaller than the file, an image
    // cut short holds less than its size says; neither holds a disk larger
    // than any floppy.
    const std::int64_t diskSize = le32(header + DiskHeader::diskSizeOffset);
    verdict.diskSize = diskSize;
    if (diskSize < DiskHeader::size) {
        return HeaderPart::diskSizeBelowHeader;
    }
    if (diskSize > maxDiskSize) {
        const bool beyondFile = fileSize >= 0 && diskSize > fileSize;
        return beyondFile ? HeaderPart::diskSizeBeyondFile : HeaderPart::diskSizeBeyondFloppy;
    }
    const int media = header[DiskHeader::mediaTypeOffset];
    verdict.media = media;
    bool knownMedia = false;
    for (const int type : d88MediaTypes) {
        knownMedia = knownMedia || media == type;
    }
    return knownMedia ? HeaderPart::none : HeaderPart::mediaType;
}

// The track table: the first entry that is not D88's, or none with
// `firstTrack` and `firstOffset` at the first present track (-1 when none).
HeaderPart judgeTrackTable(const unsigned char* header, ImageVerdict& verdict, int& firstTrack,
                           std::int64_t& firstOffset)
{
    // The track table ends where the first track begins, at the end of the
    // header or, for a writer that keeps a shorter table, before it; an
    // entry is an offset into the disk, never back into the table.
    std::int64_t headerEnd = DiskHeader::size;
    firstTrack = -1;
    firstOffset = 0;
    for (int t = 0; t < DiskHeader::trackCount; ++t) {
        const std::int64_t at = DiskHeader::trackTableOffset + static_cast<std::int64_t>(DiskHeader::trackEntrySize) * t;
        if (at >= headerEnd) {
            break;
        }
        const std::int64_t entry = le32(header + at);
        if (entry == 0) {
            continue;
        }
        verdict.track = t;
        verdict.offset = entry;
        if (entry < at + DiskHeader::trackEntrySize) {
            return HeaderPart::trackInsideHeader;
        }
        if (entry > verdict.diskSize) {
            return HeaderPart::trackPastDisk;
        }
        if (entry < headerEnd) {
            headerEnd = entry;
        }
        if (firstTrack < 0) {
            firstTrack = t;
            firstOffset = entry;
        }
    }
    return HeaderPart::none;
}

// The first sector header of the first present track, at `offset`: the
// first field that is not D88's, or none.
HeaderPart judgeFirstSector(const unsigned char* sector, std::int64_t offset, ImageVerdict& verdict)
{
    verdict.sizeCode = sector[SectorHeader::sizeCodeOffset];
    verdict.count = readLe16(sector + SectorHeader::sectorCountOffset);
    verdict.dataSize = readLe16(sector + SectorHeader::dataSizeOffset);
    if (verdict.sizeCode > maxD88SizeCode) {
        return HeaderPart::sizeCode;
    }
    if (verdict.count == 0 || verdict.count > maxSectorsPerTrack) {
        return HeaderPart::sectorCount;
    }
    if (offset + SectorHeader::size + verdict.dataSize > verdict.diskSize) {
        return HeaderPart::sectorData;
    }
    return HeaderPart::none;
}

// The verdict on the first disk header and the first sector header of its
// first present track: a D88 image, or the first part that is not.
ImageVerdict judgeD88(D88Image& image, const unsigned char* header, int length, std::int64_t fileSize)
{
    ImageVerdict verdict{};
    verdict.d88 = true;
    verdict.kind = ContentKind::d88;
    verdict.part = HeaderPart::none;
    verdict.fileSize = fileSize;
    if (image.getDiskCount() == 0 || length < DiskHeader::size) {
        verdict.d88 = false;
        verdict.kind = ContentKind::shortFile;
        return verdict;
    }
    HeaderPart part = judgeSizeAndMedia(header, fileSize, verdict);
    if (part != HeaderPart::none) {
        return notD88(verdict, part);
    }
    int firstTrack = -1;
    std::int64_t firstOffset = 0;
    part = judgeTrackTable(header, verdict, firstTrack, firstOffset);
    if (part != HeaderPart::none) {
        return notD88(verdict, part);
    }
    if (firstTrack < 0) {
        return verdict;  // a disk of no formatted track
    }
    verdict.track = firstTrack;
    verdict.offset = firstOffset;
    unsigned char sector[SectorHeader::size];
    if (image.peek(firstOffset, sector, SectorHeader::size) < SectorHeader::size) {
        return verdict;  // the image ends before it (or a read error): nothing here says otherwise
    }
    part = judgeFirstSector(sector, firstOffset, verdict);
    return part == HeaderPart::none ? verdict : notD88(verdict, part);
}

}  // namespace

ImageVerdict checkImage(D88Image& image)
{
    unsigned char header[DiskHeader::size];
    int length = image.peek(0, header, DiskHeader::size);
    if (length < DiskHeader::size && image.getPeekError() != 0) {
        // What could not be read tells nothing of what the file is: it is
        // taken as an image, and the scan says the read error it meets.
        ImageVerdict unread{};
        unread.d88 = true;
        unread.kind = ContentKind::d88;
        unread.fileSize = image.getFileSize();
        return unread;
    }
    if (length < 0) {
        length = 0;
    }
    const std::int64_t fileSize = image.getFileSize();
    ImageVerdict verdict = judgeD88(image, header, length, fileSize);
    if (verdict.d88) {
        return verdict;
    }
    const ContentKind other = otherKind(header, length, fileSize);
    if (other != ContentKind::d88) {
        verdict.kind = other;
        verdict.part = HeaderPart::none;
    }
    return verdict;
}
