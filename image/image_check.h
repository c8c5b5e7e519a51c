// A quick look at whether the open image is a D88 image at all, and if not,
// what kind of file it seems to be. It reads the first disk header, the file
// length and the first sector header of the first present track; it changes
// nothing the cut does, only what the tool says when no disk is the known
// disk (or when a cut is forced on a file that does not look like an image).
//
// A D88 image is judged by its first disk header: a disk size no smaller
// than the header and no larger than a floppy disk holds (smaller than the
// file when more disks follow, larger when the image was cut short), one of
// D88's media type bytes, track offsets that lie between the track table
// and the end of the disk, and a first sector with a size code of 0-7, a
// sector count of 1-255 and data that ends inside the disk. Only a file
// that fails this is named by its first bytes or its length (archives,
// other disk-image formats, pictures, documents, programs, text, raw sector
// dumps, an empty file), so a disk whose name begins like another kind's
// signature is still a D88 image.
//
// The look gives a verdict, not words: the kind of file and the figures
// that show it. The tool's messages put it into words.
#ifndef D88CUT_IMAGE_IMAGE_CHECK_H
#define D88CUT_IMAGE_IMAGE_CHECK_H

#include <cstdint>

#include "d88_image.h"

// What a file is, as far as the look can tell.
enum class ContentKind {
    d88,        // a D88 image
    zip,        // archives
    lzh,
    sevenZip,
    rar,
    gzip,
    hfe,        // disk images of other formats
    imd,
    td0,
    dsk,
    edsk,
    nfd,
    scp,
    mfi,
    dmk,
    fdi,
    hxcmfm,
    raw,        // a raw sector dump, by its length
    empty,      // no byte at all
    text,       // printable text in its first bytes
    png,        // pictures and documents
    jpeg,
    gif,
    pdf,
    exe,        // programs
    elf,
    shortFile,  // shorter than a disk header, and nothing else
    header,     // a disk header that is not D88's: `part` says where
};
constexpr int contentKindCount = static_cast<int>(ContentKind::header) + 1;

// An archive or a compressed file, which may hold a D88 image.
inline bool isArchive(ContentKind kind)
{
    return kind == ContentKind::zip || kind == ContentKind::lzh || kind == ContentKind::sevenZip || kind == ContentKind::rar ||
           kind == ContentKind::gzip;
}

// The first part of a disk header (or of its first track) that is not what
// a D88 image holds.
enum class HeaderPart {
    none,
    diskSizeBelowHeader,  // diskSize smaller than the disk header
    diskSizeBeyondFile,   // diskSize larger than any floppy and than the file (fileSize)
    diskSizeBeyondFloppy, // diskSize larger than any floppy, within a longer file
    mediaType,            // media: none of D88's media type bytes
    trackInsideHeader,    // track's offset inside the track table
    trackPastDisk,        // track's offset past diskSize
    sizeCode,             // the first sector of track has sizeCode > maxSizeCode
    sectorCount,          // the first sector of track gives count sectors
    sectorData,           // the first sector of track holds dataSize bytes past the disk
};

struct ImageVerdict {
    bool d88;          // the file looks like a D88 image
    ContentKind kind;  // ContentKind::d88 when it does
    HeaderPart part;   // for ContentKind::header
    // The figures the verdict rests on, as far as each was read (0 when not).
    std::int64_t fileSize;
    std::int64_t diskSize;  // the first disk header's size field
    int media;              // its media type byte
    int track;              // the track index of the offset or sector concerned
    std::int64_t offset;    // that track's offset
    int sizeCode;           // the size code of its first sector
    int count;              // the sector count of its first sector
    std::int64_t dataSize;  // the data size of its first sector
};

// The largest size code of a sector in a D88 image (16 KiB).
constexpr int maxD88SizeCode = 7;

// Looks at the open image; the reader reads on afterwards as before.
ImageVerdict checkImage(D88Image& image);

#endif
