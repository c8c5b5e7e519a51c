#include "image_check.h"

#include <cstdint>
#include <cstdio>

namespace {

// The media type bytes a D88 disk header holds: 2D, 2DD, 2HD, 1D, 1DD.
const int d88MediaTypes[] = {0x00, 0x10, 0x20, 0x30, 0x40};

// No floppy disk comes near this many bytes of D88 data, headers and all;
// a larger size field is not a disk's, however long the file.
constexpr std::int64_t maxDiskSize = 16 * 1024 * 1024;

// The first sector header of a track: a size code beyond 7 (16 KiB) and a
// track of no sector or of 256 or more are not what a drive reads.
constexpr int maxSizeCode = 7;
constexpr int maxSectorsPerTrack = 255;

// Files of other kinds, told by their first bytes.
enum Advice { unpack, convert };

const char* const adviceText[] = {
    "unpack it first",
    "convert it to D88 first",
};

// `length` bytes at `offset` of the file; '?' stands for any byte.
struct Signature {
    const char* kind;  // "a ZIP archive": the words before the advice
    Advice advice;
    int offset;
    const char* bytes;
    int length;
};

template <int N>
constexpr Signature signature(const char* kind, Advice advice, int offset, const char (&bytes)[N])
{
    return Signature{kind, advice, offset, bytes, N - 1};
}

const Signature signatures[] = {
    signature("a ZIP archive", unpack, 0, "PK\x03\x04"),
    signature("a ZIP archive", unpack, 0, "PK\x05\x06"),
    signature("an LZH archive", unpack, 2, "-lh?-"),
    signature("an LZH archive", unpack, 2, "-lz?-"),
    signature("a 7z archive", unpack, 0, "7z\xBC\xAF\x27\x1C"),
    signature("a RAR archive", unpack, 0, "Rar!\x1A\x07"),
    signature("a gzip-compressed file", unpack, 0, "\x1F\x8B\x08"),
    signature("an HFE disk image", convert, 0, "HXCPICFE"),
    signature("an HFE disk image", convert, 0, "HXCHFEV3"),
    signature("an IMD disk image", convert, 0, "IMD "),
    // Teledisk: "TD" for a plain image, "td" for a compressed one, then the
    // volume sequence, 0 for a single-volume image.
    signature("a Teledisk (TD0) disk image", convert, 0, "TD\0"),
    signature("a Teledisk (TD0) disk image", convert, 0, "td\0"),
    signature("a CPC DSK disk image", convert, 0, "MV - CPC"),
    signature("an extended CPC DSK (EDSK) disk image", convert, 0, "EXTENDED CPC DSK"),
    signature("an NFD disk image", convert, 0, "T98FDDIMAGE.R"),
    signature("an SCP flux image", convert, 0, "SCP"),
    signature("a MAME MFI disk image", convert, 0, "MAMEFLOPPYIMAGE"),
    signature("a MAME MFI disk image", convert, 0, "MESSFLOPPYIMAGE"),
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

struct StructuredKind {
    const char* kind;
    bool (*matches)(const unsigned char* head, int length, std::int64_t fileSize);
};

const StructuredKind structuredKinds[] = {
    {"a DMK disk image", isDmk},
    {"a PC-98 FDI disk image", isPc98Fdi},
};

// Lengths of the raw sector dumps of the usual floppy formats: 2D, 2D of
// 85 tracks, 2DD, 720K, 2HD of 15 sectors, 2HD of 8 sectors of 1,024
// bytes, 1.44M.
const std::int64_t rawDumpSizes[] = {327680, 348160, 655360, 737280, 1228800, 1261568, 1474560};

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

// Writes what kind of file this is and what to do with it; false when the
// first bytes and the length name no kind.
bool nameOtherKind(const unsigned char* head, int length, std::int64_t fileSize, char* why, int size)
{
    const std::size_t room = static_cast<std::size_t>(size);
    for (const Signature& s : signatures) {
        if (matches(s, head, length)) {
            std::snprintf(why, room, "%s; %s", s.kind, adviceText[s.advice]);
            return true;
        }
    }
    for (const StructuredKind& k : structuredKinds) {
        if (k.matches(head, length, fileSize)) {
            std::snprintf(why, room, "%s; %s", k.kind, adviceText[convert]);
            return true;
        }
    }
    for (const std::int64_t rawSize : rawDumpSizes) {
        if (fileSize == rawSize) {
            char bytes[32];
            std::snprintf(why, room,
                          "a raw sector dump of %s bytes; %s (a raw dump cannot hold this disk's mixed sector sizes)",
                          grouped(fileSize, bytes, sizeof bytes), adviceText[convert]);
            return true;
        }
    }
    return false;
}

// True when the first disk header and the first sector header of its first
// present track are what a D88 image holds; otherwise false with the first
// part that is not in `why`.
bool judgeD88(D88Image& image, const unsigned char* header, int length, std::int64_t fileSize, char* why,
              int size)
{
    const std::size_t room = static_cast<std::size_t>(size);
    char figure[32];
    char other[32];
    if (image.getDiskCount() == 0 || length < DiskHeader::size) {
        std::snprintf(why, room, "shorter than one disk header (%s bytes)", grouped(DiskHeader::size, figure, sizeof figure));
        return false;
    }

    // A multi-disk image's first size is smaller than the file, an image
    // cut short holds less than its size says; neither holds a disk larger
    // than any floppy.
    const std::int64_t diskSize = le32(header + DiskHeader::diskSizeOffset);
    if (diskSize < DiskHeader::size) {
        std::snprintf(why, room, "the disk size field (%s bytes) is smaller than one disk header (%s bytes)",
                      grouped(diskSize, figure, sizeof figure), grouped(DiskHeader::size, other, sizeof other));
        return false;
    }
    if (diskSize > maxDiskSize) {
        if (fileSize >= 0 && diskSize > fileSize) {
            std::snprintf(why, room, "the disk size field (%s bytes) does not fit the file (%s bytes)",
                          grouped(diskSize, figure, sizeof figure), grouped(fileSize, other, sizeof other));
        } else {
            std::snprintf(why, room, "the disk size field (%s bytes) is larger than any floppy disk holds",
                          grouped(diskSize, figure, sizeof figure));
        }
        return false;
    }

    const int media = header[DiskHeader::mediaTypeOffset];
    bool knownMedia = false;
    for (const int type : d88MediaTypes) {
        knownMedia = knownMedia || media == type;
    }
    if (!knownMedia) {
        std::snprintf(why, room, "the media type byte (0x%02X) is none of 0x00, 0x10, 0x20, 0x30 and 0x40", media);
        return false;
    }

    // The track table ends where the first track begins, at the end of the
    // header or, for a writer that keeps a shorter table, before it; an
    // entry is an offset into the disk, never back into the table.
    std::int64_t headerEnd = DiskHeader::size;
    int firstTrack = -1;
    std::int64_t firstOffset = 0;
    for (int t = 0; t < DiskHeader::trackCount; ++t) {
        const std::int64_t at = DiskHeader::trackTableOffset + static_cast<std::int64_t>(DiskHeader::trackEntrySize) * t;
        if (at >= headerEnd) {
            break;
        }
        const std::int64_t entry = le32(header + at);
        if (entry == 0) {
            continue;
        }
        if (entry < at + DiskHeader::trackEntrySize) {
            std::snprintf(why, room, "track %d's offset (%s) lies inside the disk header", t,
                          grouped(entry, figure, sizeof figure));
            return false;
        }
        if (entry > diskSize) {
            std::snprintf(why, room, "track %d's offset (%s) lies past the end of the disk (%s bytes)", t,
                          grouped(entry, figure, sizeof figure), grouped(diskSize, other, sizeof other));
            return false;
        }
        if (entry < headerEnd) {
            headerEnd = entry;
        }
        if (firstTrack < 0) {
            firstTrack = t;
            firstOffset = entry;
        }
    }
    if (firstTrack < 0) {
        return true;  // a disk of no formatted track
    }

    unsigned char sector[SectorHeader::size];
    if (image.peek(firstOffset, sector, SectorHeader::size) < SectorHeader::size) {
        return true;  // the image ends before it: nothing here says otherwise
    }
    const int sizeCode = sector[SectorHeader::sizeCodeOffset];
    const int count = readLe16(sector + SectorHeader::sectorCountOffset);
    const std::int64_t dataSize = readLe16(sector + SectorHeader::dataSizeOffset);
    if (sizeCode > maxSizeCode) {
        std::snprintf(why, room, "the first sector of track %d has size code %d (at most %d in a D88 image)",
                      firstTrack, sizeCode, maxSizeCode);
        return false;
    }
    if (count == 0 || count > maxSectorsPerTrack) {
        std::snprintf(why, room, "the first sector of track %d gives its track %d sectors", firstTrack, count);
        return false;
    }
    if (firstOffset + SectorHeader::size + dataSize > diskSize) {
        std::snprintf(why, room, "the first sector of track %d holds %s bytes, running past the end of the disk",
                      firstTrack, grouped(dataSize, figure, sizeof figure));
        return false;
    }
    return true;
}

}  // namespace

bool looksLikeD88(D88Image& image, char* why, int size)
{
    char scratch[1];
    if (why == nullptr || size < 1) {
        why = scratch;
        size = sizeof scratch;
    }
    unsigned char header[DiskHeader::size];
    int length = image.peek(0, header, DiskHeader::size);
    if (length < 0) {
        length = 0;
    }
    const std::int64_t fileSize = image.getFileSize();
    char reason[256];
    if (judgeD88(image, header, length, fileSize, reason, sizeof reason)) {
        why[0] = '\0';
        return true;
    }
    if (!nameOtherKind(header, length, fileSize, why, size)) {
        std::snprintf(why, static_cast<std::size_t>(size), "%s", reason);
    }
    return false;
}
