// Writes a synthetic sample image: one or more complete disks carrying the
// signature (or none, with --unsigned), as the tests build them, with the
// faults an image met in the wild may have:
//
//   d88sample OUT [--disks N] [--unsigned] [--status TRACK R VALUE]...
//             [--remove TRACK R]... [--truncate BYTES]
//   d88sample OUT --not-d88
//   d88sample --shared-region OUT [DISKS]
//   d88sample --chain OUT [TOTAL_BYTES]
//   d88sample --sparse OUT
//   d88sample --joined OUT DATA_SIZE
//   d88sample --regions OUT
//   d88sample --out-of-phase OUT
//
//   --status TRACK R VALUE  sector R of TRACK on every disk carries the drive
//                           status VALUE (decimal or 0x hex), e.g. 0xB0 for a
//                           CRC error in the data field
//   --remove TRACK R        sector R of TRACK is left out of every disk
//   --truncate BYTES        the image ends after BYTES bytes
//   --not-d88               a short text file instead of a disk image
//   --pad BYTES             every disk is padded with zeros to BYTES bytes
//                           (its size field counts them), to stand beside a
//                           crafted image of the same size
//
// The last two forms write images crafted to make a reader walk far for
// every sector it looks up, while the fifty files can still be cut:
//
//   --shared-region  64 disks (or DISKS) of about 1.1 MB each. Every track entry of a
//                    disk names one run of 65,535 sector records: empty
//                    filler records first, the known disk's own records
//                    (the identification sector and every sector of the
//                    cuts) at its end.
//   --chain          64 disk headers, each 688 bytes long by its size field
//                    and with every track entry equal to that size, so that
//                    a disk's tracks start at the next disk's header. Read
//                    as a sector record, a header's first 16 bytes step over
//                    the rest of it to the next header, and the last names
//                    one body of filler records followed by the known disk's
//                    records. TOTAL_BYTES (default 1 MiB) is the image's
//                    length.
//   --sparse         one disk of 2 GB whose tracks all start at one run of
//                    65,535 records 32 KiB apart, the known disk's at its
//                    end; the filler records' data are holes in the file.
//   --joined         64 disks threaded on one chain of filler records whose
//                    data sizes alternate between 0 and DATA_SIZE, the known
//                    disk's records at its end. Each disk lies inside the
//                    data of one filler; every track entry of it names a
//                    record of its own that steps onto the chain just past
//                    the disk, so that each track's walk meets the chain
//                    after its first record. The data are holes in the file.
//   --regions        64 disks in which every track the cut reads has a run
//                    of 65,535 records of its own: empty fillers first, the
//                    track's own records at the end.
//   --out-of-phase   64 disks whose 20 tracks the cut reads each start a
//                    chain of records 64 KiB apart, each chain 16 bytes
//                    after the one before, so that no two chains meet; each
//                    chain ends at its track's own records. About 1.97 GB;
//                    the fillers' data are holes in the file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "d88_writer.h"

namespace {

struct SectorChange {
    int track;
    int r;
    int status;  // -1: remove the sector
};

// A whole decimal or 0x-prefixed hexadecimal number in [low, high].
bool readNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    return end != text && *end == '\0' && value >= low && value <= high;
}

int usage(const char* program)
{
    std::fprintf(stderr,
        "usage: %s OUT [--disks N] [--unsigned] [--status TRACK R VALUE]... [--remove TRACK R]... "
        "[--truncate BYTES] [--pad BYTES]\n       %s OUT --not-d88\n       %s --shared-region OUT\n"
        "       %s --chain OUT [TOTAL_BYTES]\n       %s --sparse OUT\n       %s --joined OUT DATA_SIZE\n"
        "       %s --regions OUT\n       %s --out-of-phase OUT\n",
        program, program, program, program, program, program, program, program);
    return 2;
}

constexpr int diskHeaderSize = 0x2B0;
constexpr int sectorHeaderSize = 16;
constexpr int craftedDisks = 64;
constexpr int maxRecords = 65535;

// A record no lookup of the tool asks for.
fixture::Sector filler(int dataSize)
{
    fixture::Sector sector;
    sector.c = 0xFF;
    sector.h = 0xFF;
    sector.r = 0xFF;
    sector.n = 0xFF;
    sector.data.assign(static_cast<std::size_t>(dataSize), 0xE5);
    sector.count = maxRecords;
    return sector;
}

// Every record of the known disk, in track order, each claiming the largest
// count so that no walk ends before it.
std::vector<fixture::Sector> wantedRecords(int seed)
{
    std::vector<fixture::Sector> records;
    const fixture::Disk disk = fixture::completeDisk(true, seed);
    for (const auto& track : disk.tracks) {
        for (fixture::Sector sector : track) {
            sector.count = maxRecords;
            records.push_back(sector);
        }
    }
    return records;
}

// The records of a disk's tracks, laid out, without the disk header.
fixture::Bytes recordBytes(const std::vector<fixture::Sector>& records)
{
    fixture::Disk disk;
    disk.tracks[0] = records;
    fixture::Bytes bytes = fixture::build(disk);
    bytes.erase(bytes.begin(), bytes.begin() + diskHeaderSize);
    return bytes;
}

fixture::Bytes sharedRegionImage(long disks)
{
    fixture::Bytes image;
    for (int d = 0; d < disks; ++d) {
        fixture::Disk disk;
        disk.name = "SHARED REGION";
        disk.mediaType = 0x20;
        const std::vector<fixture::Sector> wanted = wantedRecords(d);
        disk.tracks[0].assign(static_cast<std::size_t>(maxRecords) - wanted.size(), filler(0));
        disk.tracks[0].insert(disk.tracks[0].end(), wanted.begin(), wanted.end());
        disk.trackEntry.fill(static_cast<std::uint32_t>(diskHeaderSize));
        fixture::append(image, fixture::build(disk));
    }
    return image;
}

fixture::Bytes chainImage(long totalBytes)
{
    fixture::Bytes image;
    for (int d = 0; d < craftedDisks; ++d) {
        fixture::Disk disk;
        // Read as a sector record: ID "CHN" 0, a count of 65,535, and a data
        // size of the rest of the header (bytes 14-15).
        disk.name.assign("CHN\0\xFF\xFF" "chained.", 14);
        disk.name.push_back(static_cast<char>((diskHeaderSize - sectorHeaderSize) & 0xFF));
        disk.name.push_back(static_cast<char>((diskHeaderSize - sectorHeaderSize) >> 8));
        disk.trackEntry.fill(static_cast<std::uint32_t>(diskHeaderSize));
        disk.diskSize = static_cast<std::uint32_t>(diskHeaderSize);
        fixture::append(image, fixture::build(disk));
    }
    const std::vector<fixture::Sector> wanted = wantedRecords(0);
    const long wantedBytes = static_cast<long>(recordBytes(wanted).size());
    // The walk from the first disk passes 63 headers, then the body: all of
    // it must lie within 65,535 records.
    const long fillerRoom = totalBytes - static_cast<long>(image.size()) - wantedBytes;
    const long maxFillers = maxRecords - (craftedDisks - 1) - static_cast<long>(wanted.size());
    long fillers = fillerRoom / sectorHeaderSize;
    if (fillers > maxFillers) {
        fillers = maxFillers;
    }
    std::vector<fixture::Sector> body;
    if (fillers > 0) {
        const long data = fillerRoom - fillers * sectorHeaderSize;
        const long each = data / fillers;
        for (long i = 0; i < fillers; ++i) {
            body.push_back(filler(static_cast<int>(i == 0 ? each + data % fillers : each)));
        }
    }
    body.insert(body.end(), wanted.begin(), wanted.end());
    fixture::append(image, recordBytes(body));
    return image;
}

// Writes the sparse image straight to `out`, seeking over the fillers' data.
bool writeSparse(const char* out)
{
    constexpr long stride = 32 * 1024;
    std::FILE* file = std::fopen(out, "wb");
    if (file == nullptr) {
        return false;
    }
    const std::vector<fixture::Sector> wanted = wantedRecords(0);
    const fixture::Bytes tail = recordBytes(wanted);
    const long fillers = maxRecords - static_cast<long>(wanted.size());
    const long size = diskHeaderSize + fillers * stride + static_cast<long>(tail.size());
    fixture::Disk disk;
    disk.name = "SPARSE";
    disk.trackEntry.fill(static_cast<std::uint32_t>(diskHeaderSize));
    disk.diskSize = static_cast<std::uint32_t>(size);
    const fixture::Bytes header = fixture::build(disk);
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    fixture::Disk one;
    one.tracks[0].push_back(filler(static_cast<int>(stride - sectorHeaderSize)));
    const fixture::Bytes record = recordBytes(one.tracks[0]);
    for (long i = 0; i < fillers && written; ++i) {
        written = std::fseek(file, diskHeaderSize + i * stride, SEEK_SET) == 0 &&
                  std::fwrite(record.data(), 1, sectorHeaderSize, file) == sectorHeaderSize;
    }
    written = written && std::fseek(file, diskHeaderSize + fillers * stride, SEEK_SET) == 0 &&
              std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
    return std::fclose(file) == 0 && written;
}

// The 16-byte header of a filler record whose data size field is
// `dataSize` (its data are not written).
fixture::Bytes fillerHeader(int dataSize)
{
    fixture::Sector sector = filler(0);
    sector.dataSize = dataSize;
    return recordBytes({sector});
}

bool putAt(std::FILE* file, long at, const fixture::Bytes& bytes)
{
    return std::fseek(file, at, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Writes the image of --joined straight to `out`.
bool writeJoined(const char* out, int dataSize)
{
    std::FILE* file = std::fopen(out, "wb");
    if (file == nullptr) {
        return false;
    }
    const fixture::Bytes tail = recordBytes(wantedRecords(0));
    const long chain = maxRecords - 2 - static_cast<long>(wantedRecords(0).size());
    const long perDisk = chain / craftedDisks;
    // A disk: its header, then one record for each track, which steps over
    // the rest of them onto the chain.
    const long block = diskHeaderSize + sectorHeaderSize * fixture::trackCount;
    long starts[craftedDisks + 1];
    bool written = true;
    long position = 0;
    for (int d = 0; d < craftedDisks && written; ++d) {
        if (d > 0) {
            written = putAt(file, position, fillerHeader(static_cast<int>(block)));
            position += sectorHeaderSize;
        }
        starts[d] = position;
        for (int t = 0; t < fixture::trackCount && written; ++t) {
            const long at = position + diskHeaderSize + sectorHeaderSize * t;
            written = putAt(file, at, fillerHeader(static_cast<int>(position + block - at - sectorHeaderSize)));
        }
        position += block;
        for (long k = 1; k < perDisk && written; ++k) {
            const int size = k % 2 == 0 ? dataSize : 0;
            written = putAt(file, position, fillerHeader(size));
            position += sectorHeaderSize + size;
        }
    }
    written = written && putAt(file, position, tail);
    starts[craftedDisks] = position + static_cast<long>(tail.size());
    for (int d = 0; d < craftedDisks && written; ++d) {
        fixture::Disk disk;
        disk.name = "JOINED";
        for (int t = 0; t < fixture::trackCount; ++t) {
            disk.trackEntry[static_cast<std::size_t>(t)] =
                static_cast<std::uint32_t>(diskHeaderSize + sectorHeaderSize * t);
        }
        disk.diskSize = static_cast<std::uint32_t>(starts[d + 1] - starts[d]);
        written = putAt(file, starts[d], fixture::build(disk));
    }
    return std::fclose(file) == 0 && written;
}

// Writes the image of --regions straight to `out`, a disk at a time.
bool writeRegions(const char* out)
{
    std::FILE* file = std::fopen(out, "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = true;
    const fixture::Bytes empty = fillerHeader(0);
    for (int d = 0; d < craftedDisks && written; ++d) {
        const fixture::Disk known = fixture::completeDisk(true, d);
        fixture::Disk disk;
        disk.name = "REGIONS";
        fixture::Bytes body;
        for (int t = 0; t < fixture::trackCount; ++t) {
            std::vector<fixture::Sector> own = known.tracks[static_cast<std::size_t>(t)];
            if (own.empty()) {
                continue;
            }
            disk.trackEntry[static_cast<std::size_t>(t)] = static_cast<std::uint32_t>(diskHeaderSize + body.size());
            for (std::size_t k = own.size(); k < static_cast<std::size_t>(maxRecords); ++k) {
                body.insert(body.end(), empty.begin(), empty.end());
            }
            for (fixture::Sector& sector : own) {
                sector.count = maxRecords;
            }
            fixture::append(body, recordBytes(own));
        }
        disk.diskSize = static_cast<std::uint32_t>(diskHeaderSize + body.size());
        written = std::fwrite(fixture::build(disk).data(), 1, diskHeaderSize, file) == diskHeaderSize &&
                  std::fwrite(body.data(), 1, body.size(), file) == body.size();
    }
    return std::fclose(file) == 0 && written;
}

// The tracks the cut reads, each the start of a chain in --out-of-phase.
constexpr int chainedTracks[] = {12, 13, 14, 15, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 63, 65, 66, 71};
constexpr int chainsPerDisk = static_cast<int>(sizeof chainedTracks / sizeof chainedTracks[0]);

// Writes the image of --out-of-phase straight to `out`. The file is made of
// strides of 64 KiB. Stride s begins with the headers of the chains under
// way, chain i at 16 i; the rest of a stride is their data, or a disk, or
// the records a chain ends at.
bool writeOutOfPhase(const char* out)
{
    constexpr long stride = 64 * 1024;
    constexpr int chains = craftedDisks * chainsPerDisk;
    constexpr long cluster = static_cast<long>(sectorHeaderSize) * chains;
    constexpr long strides = 30000;
    std::FILE* file = std::fopen(out, "wb");
    if (file == nullptr) {
        return false;
    }
    const fixture::Disk known = fixture::completeDisk(true, 0);
    // The disks, in the free part of the first two strides: a header, a
    // record for each chained track stepping onto its chain in the next
    // stride, and the identification sector as track 0.
    const fixture::Bytes id = recordBytes({known.tracks[0][0]});
    const long block = diskHeaderSize + sectorHeaderSize * chainsPerDisk + static_cast<long>(id.size());
    const int perStride = static_cast<int>((stride - cluster) / block);
    // The first disk's header is at the image's start, its records where
    // they would follow it in the free part of the first stride.
    long diskAt[craftedDisks + 1];
    for (int d = 0; d < craftedDisks; ++d) {
        diskAt[d] = d == 0 ? 0 : (d / perStride) * stride + cluster + (d % perStride) * block;
    }
    // Each chain's own records, packed into the free part of the last strides.
    long tailAt[chains];
    long chainEnd[chains];
    long lastFree = strides * stride;
    long room = 0;
    for (int i = chains - 1; i >= 0; --i) {
        const long size = static_cast<long>(recordBytes(known.tracks[chainedTracks[i % chainsPerDisk]]).size());
        if (room < size) {
            lastFree -= stride;
            room = stride - cluster;
        }
        room -= size;
        tailAt[i] = lastFree + cluster + room;
        chainEnd[i] = lastFree / stride;
    }
    diskAt[craftedDisks] = strides * stride;
    bool written = true;
    fixture::Bytes headers(static_cast<std::size_t>(cluster), 0);
    const fixture::Bytes filler0 = fillerHeader(0);
    for (long s = 1; s < strides && written; ++s) {
        for (int i = 0; i < chains; ++i) {
            const long first = i / chainsPerDisk / perStride + 1;
            const long at = s * stride + sectorHeaderSize * i;
            const long size = s < first || s > chainEnd[i] ? -1 : s < chainEnd[i] ? stride - sectorHeaderSize
                                                                                   : tailAt[i] - at - sectorHeaderSize;
            fixture::Bytes::iterator header = headers.begin() + sectorHeaderSize * i;
            if (size < 0) {
                std::fill(header, header + sectorHeaderSize, 0);
            } else {
                std::copy(filler0.begin(), filler0.end(), header);
                header[sectorHeaderSize - 2] = static_cast<std::uint8_t>(size & 0xFF);
                header[sectorHeaderSize - 1] = static_cast<std::uint8_t>(size >> 8);
            }
        }
        written = putAt(file, s * stride, headers);
    }
    for (int i = 0; i < chains && written; ++i) {
        std::vector<fixture::Sector> own = known.tracks[chainedTracks[i % chainsPerDisk]];
        for (fixture::Sector& sector : own) {
            sector.count = maxRecords;
        }
        written = putAt(file, tailAt[i], recordBytes(own));
    }
    for (int d = 0; d < craftedDisks && written; ++d) {
        fixture::Disk disk;
        disk.name = "OUT OF PHASE";
        fixture::Bytes body;
        const long records = (d / perStride) * stride + cluster + (d % perStride) * block + diskHeaderSize;
        for (int k = 0; k < chainsPerDisk; ++k) {
            const long at = records + sectorHeaderSize * k;
            const long chain = (d / perStride + 1) * stride + sectorHeaderSize * (d * chainsPerDisk + k);
            disk.trackEntry[static_cast<std::size_t>(chainedTracks[k])] = static_cast<std::uint32_t>(at - diskAt[d]);
            fixture::append(body, fillerHeader(static_cast<int>(chain - at - sectorHeaderSize)));
        }
        disk.trackEntry[0] = static_cast<std::uint32_t>(records + sectorHeaderSize * chainsPerDisk - diskAt[d]);
        fixture::append(body, id);
        disk.diskSize = static_cast<std::uint32_t>(diskAt[d + 1] - diskAt[d]);
        fixture::Bytes header = fixture::build(disk);
        header.resize(diskHeaderSize);
        written = putAt(file, diskAt[d], header) && putAt(file, records, body);
    }
    return std::fclose(file) == 0 && written;
}

// The crafted images: `d88sample --shared-region OUT [DISKS]`, `d88sample
// --chain OUT [TOTAL_BYTES]`, `d88sample --sparse OUT`.
int writeCrafted(const char* program, int argc, char** argv)
{
    const bool chain = std::strcmp(argv[1], "--chain") == 0;
    const bool sparse = std::strcmp(argv[1], "--sparse") == 0;
    long dataSize = 0;
    if (std::strcmp(argv[1], "--out-of-phase") == 0) {
        if (argc != 3 || !writeOutOfPhase(argv[2])) {
            return argc != 3 ? usage(program) : (std::fprintf(stderr, "%s: cannot write %s\n", program, argv[2]), 1);
        }
        return 0;
    }
    if (std::strcmp(argv[1], "--joined") == 0 || std::strcmp(argv[1], "--regions") == 0) {
        const bool joined = argv[1][2] == 'j';
        if (argc != (joined ? 4 : 3) || (joined && !readNumber(argv[3], 0, 65535, dataSize))) {
            return usage(program);
        }
        if (!(joined ? writeJoined(argv[2], static_cast<int>(dataSize)) : writeRegions(argv[2]))) {
            std::fprintf(stderr, "%s: cannot write %s\n", program, argv[2]);
            return 1;
        }
        return 0;
    }
    long number = chain ? 1L << 20 : craftedDisks;
    if (argc < 3 || argc > (sparse ? 3 : 4)) {
        return usage(program);
    }
    // For a chain, enough for the headers and the wanted records, and at
    // most what 65,535 records of the largest data size hold.
    if (argc == 4 && !(chain ? readNumber(argv[3], 256L * 1024, 2000L * 1000 * 1000, number)
                             : readNumber(argv[3], 1, 1000, number))) {
        return usage(program);
    }
    if (sparse) {
        if (!writeSparse(argv[2])) {
            std::fprintf(stderr, "%s: cannot write %s\n", program, argv[2]);
            return 1;
        }
        return 0;
    }
    const fixture::Bytes image = chain ? chainImage(number) : sharedRegionImage(number);
    if (!fixture::writeFile(argv[2], image)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* program = argc > 0 ? argv[0] : "d88sample";
    if (argc >= 2 && (std::strcmp(argv[1], "--shared-region") == 0 || std::strcmp(argv[1], "--chain") == 0 ||
                      std::strcmp(argv[1], "--sparse") == 0 || std::strcmp(argv[1], "--joined") == 0 ||
                      std::strcmp(argv[1], "--regions") == 0 || std::strcmp(argv[1], "--out-of-phase") == 0)) {
        return writeCrafted(program, argc, argv);
    }
    const char* out = nullptr;
    long disks = 1;
    bool withSignature = true;
    bool notD88 = false;
    long truncate = -1;
    long pad = 0;
    std::vector<SectorChange> changes;
    for (int i = 1; i < argc; ++i) {
        const int left = argc - i - 1;
        long track = 0;
        long r = 0;
        long value = 0;
        if (std::strcmp(argv[i], "--disks") == 0 && left >= 1) {
            if (!readNumber(argv[++i], 1, 1000, disks)) {
                return usage(program);
            }
        } else if (std::strcmp(argv[i], "--unsigned") == 0) {
            withSignature = false;
        } else if (std::strcmp(argv[i], "--not-d88") == 0) {
            notD88 = true;
        } else if (std::strcmp(argv[i], "--status") == 0 && left >= 3) {
            if (!readNumber(argv[i + 1], 0, fixture::trackCount - 1, track) || !readNumber(argv[i + 2], 0, 255, r) ||
                !readNumber(argv[i + 3], 0, 255, value)) {
                return usage(program);
            }
            changes.push_back({static_cast<int>(track), static_cast<int>(r), static_cast<int>(value)});
            i += 3;
        } else if (std::strcmp(argv[i], "--remove") == 0 && left >= 2) {
            if (!readNumber(argv[i + 1], 0, fixture::trackCount - 1, track) || !readNumber(argv[i + 2], 0, 255, r)) {
                return usage(program);
            }
            changes.push_back({static_cast<int>(track), static_cast<int>(r), -1});
            i += 2;
        } else if (std::strcmp(argv[i], "--truncate") == 0 && left >= 1) {
            if (!readNumber(argv[++i], 0, 0x7fffffffL, truncate)) {
                return usage(program);
            }
        } else if (std::strcmp(argv[i], "--pad") == 0 && left >= 1) {
            if (!readNumber(argv[++i], 0, 0x7fffffffL, pad)) {
                return usage(program);
            }
        } else if (out == nullptr && argv[i][0] != '-') {
            out = argv[i];
        } else {
            return usage(program);
        }
    }
    if (out == nullptr) {
        return usage(program);
    }

    fixture::Bytes image;
    if (notD88) {
        const char text[] = "This is a text file, not a D88 disk image.\n";
        image.assign(text, text + sizeof text - 1);
    } else {
        for (int d = 0; d < disks; ++d) {
            fixture::Disk disk = fixture::completeDisk(withSignature, d);
            for (const SectorChange& change : changes) {
                auto& sectors = disk.tracks[static_cast<std::size_t>(change.track)];
                for (auto it = sectors.begin(); it != sectors.end(); ++it) {
                    if (it->r != change.r) {
                        continue;
                    }
                    if (change.status < 0) {
                        sectors.erase(it);
                    } else {
                        it->status = change.status;
                    }
                    break;
                }
            }
            fixture::Bytes bytes = fixture::build(disk);
            if (static_cast<std::size_t>(pad) > bytes.size()) {
                bytes.resize(static_cast<std::size_t>(pad), 0);
                for (int i = 0; i < 4; ++i) {
                    bytes[0x1C + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(pad >> (8 * i));
                }
            }
            fixture::append(image, bytes);
        }
    }
    if (truncate >= 0 && static_cast<std::size_t>(truncate) < image.size()) {
        image.resize(static_cast<std::size_t>(truncate));
    }
    if (!fixture::writeFile(out, image)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, out);
        return 1;
    }
    return 0;
}
