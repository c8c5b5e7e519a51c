// Layout of a D88 disk image: the disk header and the sector header, named
// field by field, and the little-endian decoders every field goes through.
#ifndef D88CUT_IMAGE_D88_FORMAT_H
#define D88CUT_IMAGE_D88_FORMAT_H

// Disk header, at the start of every disk of an image.
struct DiskHeader {
    static constexpr int size = 0x2B0;         // 688 bytes in all
    static constexpr int nameOffset = 0x00;     // disk name, NUL-ended when shorter
    static constexpr int nameLength = 16;       // name characters the reader keeps
    // 0x10-0x1A: seventeenth name byte, reserved bytes, write-protect flag (not read)
    static constexpr int mediaTypeOffset = 0x1B;  // one byte
    static constexpr int diskSizeOffset = 0x1C;   // 4 bytes, from the header's start
    static constexpr int trackTableOffset = 0x20; // trackCount entries of 4 bytes
    static constexpr int trackCount = 164;
    static constexpr int trackEntrySize = 4;
};

// Sector header, in front of every sector's data.
struct SectorHeader {
    static constexpr int size = 16;
    static constexpr int cylinderOffset = 0;     // C of the sector ID
    static constexpr int headOffset = 1;         // H
    static constexpr int recordOffset = 2;       // R, the sector number
    static constexpr int sizeCodeOffset = 3;     // N, nominal data size 128 << N
    static constexpr int sectorCountOffset = 4;  // 2 bytes: sectors in this track
    // 6: density, 7: deleted-data mark (not read)
    static constexpr int statusOffset = 8;       // what the drive reported reading it
    // 9-13: reserved (not read)
    static constexpr int dataSizeOffset = 14;    // 2 bytes: data bytes that follow
};

// Drive statuses recorded in a sector header when the image was made. Any
// status but these two is an error of the drive.
struct DriveStatus {
    static constexpr int normal = 0x00;
    static constexpr int deletedData = 0x10;     // read with a deleted-data mark: the data is good
    static constexpr int idCrcError = 0xA0;
    static constexpr int dataCrcError = 0xB0;
    static constexpr int noAddressMark = 0xE0;
    static constexpr int noDataMark = 0xF0;
};

// At most this many disks of one image are indexed.
constexpr int maxDisks = 64;

// The unsigned 16-bit value b0 + 256 * b1.
inline int readLe16(const unsigned char* bytes)
{
    return static_cast<int>(bytes[0]) | (static_cast<int>(bytes[1]) << 8);
}

// The 32-bit value b0 + 2^8 b1 + 2^16 b2 + 2^24 b3 held in a signed int:
// a stored value of 2^31 or more comes out negative.
int readLe32(const unsigned char* bytes);

#endif
