#include "kind_rules.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace fuzz {

namespace {

// A D88 disk header: the name, the media type byte at 0x1B, the disk size
// at 0x1C and 164 track offsets from 0x20; a sector record's header is 16
// bytes: C, H, R, N, the sector count at 4 and the data size at 14.
constexpr std::size_t headerSize = 688;
constexpr std::size_t tableStart = 0x20;
constexpr int tableEntries = 164;
constexpr std::size_t recordHeader = 16;
// No floppy disk, at any density, comes near this many bytes.
constexpr std::uint64_t largestDisk = 16u * 1024 * 1024;
const unsigned mediaTypes[] = {0x00, 0x10, 0x20, 0x30, 0x40};

std::uint32_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t le32(const std::uint8_t* p)
{
    return le16(p) | le16(p + 2) << 16;
}

// A count with a comma between every three digits.
std::string grouped(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

std::string offsetWords(int track, std::uint64_t offset)
{
    return "track " + std::to_string(track) + "'s offset (" + grouped(offset) + ")";
}

// The disk size and media type of a D88 disk header, or the words for the
// first of them that no D88 disk has.
std::string sizeAndMediaFault(const std::uint8_t* data, std::size_t size)
{
    const std::uint64_t diskSize = le32(data + 0x1C);
    const std::string field = "the disk size field (" + grouped(diskSize) + " bytes)";
    if (diskSize < headerSize) {
        return field + " is smaller than one disk header (688 bytes)";
    }
    if (diskSize > largestDisk) {
        return diskSize > size ? field + " does not fit the file (" + grouped(size) + " bytes)"
                               : field + " is larger than any floppy disk holds";
    }
    const unsigned media = data[0x1B];
    for (const unsigned type : mediaTypes) {
        if (media == type) {
            return "";
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, "the media type byte (0x%02X) is none of 0x00, 0x10, 0x20, 0x30 and 0x40", media);
    return text;
}

// The track table: every offset past its own entry and within the disk.
// The table ends where the lowest track seen so far begins, when that is
// before the whole table (a writer may keep fewer entries), for what
// follows there is a track's records. `first` gets the first track
// present, or -1.
std::string tableFault(const std::uint8_t* data, int& first)
{
    const std::uint64_t diskSize = le32(data + 0x1C);
    std::uint64_t tableEnd = headerSize;
    first = -1;
    for (int t = 0; t < tableEntries; ++t) {
        const std::size_t entry = tableStart + 4 * static_cast<std::size_t>(t);
        if (entry >= tableEnd) {
            break;  // an entry the lowest track begins inside is still read
        }
        const std::uint64_t offset = le32(data + entry);
        if (offset == 0) {
            continue;
        }
        if (offset < entry + 4) {
            return offsetWords(t, offset) + " lies inside the disk header";
        }
        if (offset > diskSize) {
            return offsetWords(t, offset) + " lies past the end of the disk (" + grouped(diskSize) + " bytes)";
        }
        first = first < 0 ? t : first;
        tableEnd = offset < tableEnd ? offset : tableEnd;
    }
    return "";
}

// The first sector record of the first track present, as far as the file
// holds it.
std::string firstRecordFault(const std::uint8_t* data, std::size_t size, int track)
{
    const std::uint64_t diskSize = le32(data + 0x1C);
    const std::uint64_t at = le32(data + tableStart + 4 * static_cast<std::size_t>(track));
    if (at + recordHeader > size) {
        return "";  // cut short before it: nothing more to judge
    }
    const std::uint8_t* record = data + at;
    const std::string sector = "the first sector of track " + std::to_string(track);
    if (record[3] > 7) {
        return sector + " has size code " + std::to_string(record[3]) + " (at most 7 in a D88 image)";
    }
    const std::uint32_t count = le16(record + 4);
    if (count < 1 || count > 255) {
        return sector + " gives its track " + std::to_string(count) + " sectors";
    }
    const std::uint32_t dataSize = le16(record + 14);
    if (at + recordHeader + dataSize > diskSize) {
        return sector + " holds " + grouped(dataSize) + " bytes, running past the end of the disk";
    }
    return "";
}

// Empty when the whole header at `data` is one a D88 disk can have;
// otherwise the words for its first part that is not.
std::string headerFault(const std::uint8_t* data, std::size_t size)
{
    std::string fault = sizeAndMediaFault(data, size);
    int first = -1;
    if (fault.empty()) {
        fault = tableFault(data, first);
    }
    if (fault.empty() && first >= 0) {
        fault = firstRecordFault(data, size, first);
    }
    return fault;
}

// The words for each kind that is not a D88 image.
struct KindWords {
    const char* name;
    const char* words;
};

const char unpack[] = "; unpack it first, or pipe it in: ";
const char convert[] = " disk image; convert it to D88 first";
const char picture[] = " picture; give the D88 image itself, not a picture of the disk";

const KindWords kindWords[] = {
    {"zip", "a ZIP archive"},
    {"lzh", "an LZH archive"},
    {"7z", "a 7z archive"},
    {"rar", "a RAR archive"},
    {"gzip", "a gzip-compressed file"},
    {"hfe", "an HFE"},
    {"hxcmfm", "an HxC MFM"},
    {"imd", "an IMD"},
    {"td0", "a Teledisk (TD0)"},
    {"dmk", "a DMK"},
    {"dsk", "a CPC DSK"},
    {"edsk", "an extended CPC DSK (EDSK)"},
    {"nfd", "an NFD"},
    {"fdi", "a PC-98 FDI"},
    {"scp", "an SCP flux image; convert it to D88 first"},
    {"mfi", "a MAME MFI"},
    {"png", "a PNG"},
    {"jpeg", "a JPEG"},
    {"gif", "a GIF"},
    {"pdf", "a PDF document; give the D88 image itself, not a document"},
    {"exe", "a Windows program; if it is a self-extracting archive, run it to unpack the image first"},
    {"elf", "an ELF program; give the D88 image itself, not a program"},
    {"empty", "an empty file; copy or download the image again"},
    {"text", "a text file; give the D88 image itself (a failed download can leave a web page in its place)"},
    {"short", "shorter than one disk header (688 bytes)"},
};

// How each archive is piped in.
const KindWords pipes[] = {
    {"zip", "unzip -p FILE | d88cut -"},
    {"lzh", "lha pq FILE | d88cut -"},
    {"7z", "7z x -so FILE | d88cut -"},
    {"rar", "unrar p -inul FILE | d88cut -"},
    {"gzip", "gzip -dc FILE | d88cut -"},
};

const char* const diskImages[] = {"hfe", "hxcmfm", "imd", "td0", "dmk", "dsk", "edsk", "nfd", "fdi", "mfi"};
const char* const pictures[] = {"png", "jpeg", "gif"};

bool named(const char* name, const char* const* list, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(name, list[i]) == 0) {
            return true;
        }
    }
    return false;
}

std::string wordsOf(const char* name)
{
    std::string words;
    for (const KindWords& kind : kindWords) {
        if (std::strcmp(kind.name, name) == 0) {
            words = kind.words;
        }
    }
    for (const KindWords& pipe : pipes) {
        if (std::strcmp(pipe.name, name) == 0) {
            words += std::string(unpack) + pipe.words;
        }
    }
    if (named(name, diskImages, sizeof diskImages / sizeof *diskImages)) {
        words += convert;
    }
    if (named(name, pictures, sizeof pictures / sizeof *pictures)) {
        words += picture;
    }
    return words;
}

// A kind told by fixed bytes at a fixed place.
struct Magic {
    const char* name;
    std::size_t at;
    const char* bytes;
    std::size_t length;
};

const Magic magics[] = {
    {"zip", 0, "PK\x03\x04", 4},         // a local file header
    {"zip", 0, "PK\x05\x06", 4},         // the end record of an empty archive
    {"7z", 0, "7z\xBC\xAF\x27\x1C", 6},
    {"rar", 0, "Rar!\x1A\x07", 6},       // RAR 1.5 to 4 (then 0) and 5 (then 1, 0)
    {"gzip", 0, "\x1F\x8B\x08", 3},      // deflate, the only method gzip has
    {"hfe", 0, "HXCPICFE", 8},
    {"hfe", 0, "HXCHFEV3", 8},
    {"hxcmfm", 0, "HXCMFM", 6},
    {"imd", 0, "IMD ", 4},
    {"dsk", 0, "MV - CPC", 8},
    {"edsk", 0, "EXTENDED CPC DSK", 16},
    {"nfd", 0, "T98FDDIMAGE.R", 13},    // then the revision, 0 or 1
    {"scp", 0, "SCP", 3},
    {"mfi", 0, "MAMEFLOPPYIMAGE", 15},
    {"mfi", 0, "MESSFLOPPYIMAGE", 15},
    {"png", 0, "\x89PNG\r\n\x1A\n", 8},
    {"jpeg", 0, "\xFF\xD8\xFF", 3},
    {"gif", 0, "GIF87a", 6},
    {"gif", 0, "GIF89a", 6},
    {"pdf", 0, "%PDF-", 5},
    {"elf", 0, "\x7F" "ELF", 4},
};

// An LZH header: its size and checksum, then the method "-lh?-" or "-lz?-".
bool isLzh(const std::uint8_t* data, std::size_t size)
{
    return size >= 7 && data[2] == '-' && data[3] == 'l' && (data[4] == 'h' || data[4] == 'z') && data[6] == '-';
}

// A Teledisk header: "TD" (or "td" when compressed), then the volume's
// sequence number, 0 for the first.
bool isTeledisk(const std::uint8_t* data, std::size_t size)
{
    return size >= 3 && ((data[0] == 'T' && data[1] == 'D') || (data[0] == 't' && data[1] == 'd')) && data[2] == 0;
}

// A DMK header: write protection 0x00 or 0xFF, tracks and track length
// (its 128-byte table of ID marks and at most 16 KiB in all), options
// (bit 4: one side, bit 6: single density, bit 7: density ignored, no
// other), seven zero bytes, and 0 or 0x12345678 for a disk of the
// emulator's native mode; the tracks fill the rest.
bool isDmk(const std::uint8_t* data, std::size_t size)
{
    if (size < 16 || (data[0] != 0x00 && data[0] != 0xFF)) {
        return false;
    }
    if ((data[4] & ~0xD0) != 0) {
        return false;
    }
    const std::uint32_t native = le32(data + 12);
    if ((native != 0 && native != 0x12345678) || le16(data + 2) <= 0x80 || le16(data + 2) > 0x4000) {
        return false;
    }
    for (std::size_t i = 5; i < 12; ++i) {
        if (data[i] != 0) {
            return false;
        }
    }
    const std::uint64_t tracks = data[1];
    const std::uint64_t length = le16(data + 2);
    const std::uint64_t sides = (data[4] & 0x10) != 0 ? 1 : 2;
    return tracks > 0 && size == 16 + tracks * length * sides;
}

// A PC-98 FDI header: 0, the drive type, the header's size (4 KiB), the
// data's size, then the sector size (128 to 1,024 bytes), sectors, sides
// and cylinders whose product the data's size is; header and data fill
// the file.
bool isPc98Fdi(const std::uint8_t* data, std::size_t size)
{
    if (size < 32 || le32(data) != 0 || le32(data + 8) != 4096) {
        return false;
    }
    const std::uint64_t bytes = le32(data + 12);
    const std::uint32_t sector = le32(data + 16);
    const std::uint64_t geometry =
        static_cast<std::uint64_t>(sector) * le32(data + 20) * le32(data + 24) * le32(data + 28);
    const bool sectorSize = sector == 128 || sector == 256 || sector == 512 || sector == 1024;
    return sectorSize && bytes > 0 && bytes == geometry && 4096 + bytes == size;
}

// An MZ header whose page figures a program can have: the bytes of the
// last page (below 512) and a page count of at least one.
bool isMzProgram(const std::uint8_t* data, std::size_t size)
{
    return size >= 6 && data[0] == 'M' && data[1] == 'Z' && le16(data + 2) < 512 && le16(data + 4) >= 1;
}

const char* kindByBytes(const std::uint8_t* data, std::size_t size)
{
    for (const Magic& magic : magics) {
        if (size >= magic.at + magic.length && std::memcmp(data + magic.at, magic.bytes, magic.length) == 0) {
            return magic.name;
        }
    }
    if (isLzh(data, size)) {
        return "lzh";
    }
    if (isTeledisk(data, size)) {
        return "td0";
    }
    if (isDmk(data, size)) {
        return "dmk";
    }
    if (isPc98Fdi(data, size)) {
        return "fdi";
    }
    if (isMzProgram(data, size)) {
        return "exe";
    }
    return nullptr;
}

// The lengths of a whole disk's sectors and nothing else: 5.25" and 3.5"
// disks of 40 and 80 cylinders, 2HD of 77 cylinders and 1.44 MB.
const std::size_t rawLengths[] = {163840, 184320, 327680, 348160, 368640, 655360, 737280, 1228800, 1261568, 1474560};

bool isRawLength(std::size_t size)
{
    for (const std::size_t length : rawLengths) {
        if (size == length) {
            return true;
        }
    }
    return false;
}

// Text is looked for in the first disk header's worth of bytes.
constexpr std::size_t textWindow = headerSize;

bool isTextByte(std::uint8_t b)
{
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r' || b == '\f';
}

bool inRange(std::uint8_t b, unsigned low, unsigned high)
{
    return b >= low && b <= high;
}

// The length of the character of an encoding at `p` (of `left` bytes): 0
// for bytes that are none, or more than `left` for a character the window
// cuts.
using CharLength = std::size_t (*)(const std::uint8_t* p, std::size_t left);

// A lead byte's continuation bytes, as far as the window holds them.
std::size_t trailed(const std::uint8_t* p, std::size_t left, std::size_t length)
{
    for (std::size_t i = 1; i < length && i < left; ++i) {
        if (!inRange(p[i], 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}

std::size_t asciiLength(const std::uint8_t* p, std::size_t)
{
    return isTextByte(p[0]) ? 1 : 0;
}

// UTF-8 as Unicode's table of well-formed byte sequences writes it: a lead
// byte that no overlong pair and nothing past the four-byte forms has, a
// second byte in the range its lead allows (E0 A0-BF, ED 80-9F, F0 90-BF,
// F4 80-8F, else 80-BF), then continuation bytes. A sequence the sample's
// end cuts short counts as far as it goes.
std::size_t utf8Length(const std::uint8_t* p, std::size_t left)
{
    const std::uint8_t b = p[0];
    if (b < 0x80) {
        return asciiLength(p, left);
    }
    const std::size_t length = inRange(b, 0xC2, 0xDF) ? 2 : inRange(b, 0xE0, 0xEF) ? 3 : inRange(b, 0xF0, 0xF4) ? 4 : 0;
    if (length == 0) {
        return 0;
    }
    const unsigned low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    const unsigned high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    if (left >= 2 && !inRange(p[1], low, high)) {
        return 0;
    }
    return trailed(p, left, length);
}

std::size_t shiftJisLength(const std::uint8_t* p, std::size_t left)
{
    const std::uint8_t b = p[0];
    if (b < 0x80) {
        return asciiLength(p, left);
    }
    if (inRange(b, 0xA1, 0xDF)) {
        return 1;  // half-width katakana
    }
    if (!inRange(b, 0x81, 0x9F) && !inRange(b, 0xE0, 0xFC)) {
        return 0;
    }
    if (left < 2) {
        return 2;
    }
    return inRange(p[1], 0x40, 0x7E) || inRange(p[1], 0x80, 0xFC) ? 2 : 0;
}

std::size_t eucJpLength(const std::uint8_t* p, std::size_t left)
{
    const std::uint8_t b = p[0];
    if (b < 0x80) {
        return asciiLength(p, left);
    }
    std::size_t length = 0;
    unsigned low = 0xA1;
    unsigned high = 0xFE;
    if (inRange(b, 0xA1, 0xFE)) {
        length = 2;
    } else if (b == 0x8E) {
        length = 2;
        high = 0xDF;  // half-width katakana
    } else if (b == 0x8F) {
        length = 3;  // JIS X 0212
    }
    for (std::size_t i = 1; i < length && i < left; ++i) {
        if (!inRange(p[i], low, i == 1 ? high : 0xFE)) {
            return 0;
        }
    }
    return length;
}

// Every byte of the window is of a character of the encoding; the last
// may be cut by the window's end, as by the end of a download cut short.
bool decodes(const std::uint8_t* data, std::size_t window, CharLength length)
{
    for (std::size_t at = 0; at < window;) {
        const std::size_t n = length(data + at, window - at);
        if (n == 0) {
            return false;
        }
        at += n;
    }
    return true;
}

// Text in one of the encodings text comes in here, with a line end; text
// in ASCII or UTF-8 needs none when it fills the whole window.
bool isText(const std::uint8_t* data, std::size_t size)
{
    const std::size_t window = size < textWindow ? size : textWindow;
    const bool lineEnd =
        std::memchr(data, '\n', window) != nullptr || std::memchr(data, '\r', window) != nullptr;
    if (decodes(data, window, utf8Length)) {  // ASCII included
        return lineEnd || window == textWindow;
    }
    return lineEnd && (decodes(data, window, shiftJisLength) || decodes(data, window, eucJpLength));
}

KindJudgement notD88(const char* name, std::string why)
{
    KindJudgement judgement;
    judgement.name = name;
    judgement.why = std::move(why);
    return judgement;
}

}  // namespace

KindJudgement judgeKind(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return notD88("empty", wordsOf("empty"));
    }
    const std::string fault = size >= headerSize ? headerFault(data, size) : "";
    if (size >= headerSize && fault.empty()) {
        KindJudgement judgement;
        judgement.d88 = true;
        judgement.name = "d88";
        return judgement;
    }
    // Only a file that is no D88 image is named by its first bytes, its
    // length or its text.
    if (const char* kind = kindByBytes(data, size)) {
        return notD88(kind, wordsOf(kind));
    }
    if (isRawLength(size)) {
        return notD88("raw", "a raw sector dump of " + grouped(size) +
                                 " bytes; it holds sectors of one size only, and this disk has others; make a D88 "
                                 "image from the disk itself");
    }
    if (isText(data, size)) {
        return notD88("text", wordsOf("text"));
    }
    if (size < headerSize) {
        return notD88("short", wordsOf("short"));
    }
    return notD88("header", fault);
}

}  // namespace fuzz
