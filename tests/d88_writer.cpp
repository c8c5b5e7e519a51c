/*
 * Turns a Disk model into image bytes and works out, from the same model, what should be found in
 * them. completeDisk() fills a model with patternData(), a test may change it, and build()
 * serialises it. laidOutEntry() and recordOffset() repeat build()'s layout arithmetic without
 * building anything, so a change to the record size or track order has to be made in both places.
 * The overrides count, dataSize, trackEntry and diskSize alter only the written fields, not where
 * records lie. expectedRun() reads the model rather than the image, which keeps it independent of
 * build().
 */
#include "d88_writer.h"

#include <algorithm>
#include <cstdio>

namespace fixture {

namespace {

// The track table fills the end of the header: 164 entries of 4 bytes from 0x20 reach 32 + 656 =
// 688, which is 0x2B0.
constexpr int diskHeaderSize = 0x2B0;
constexpr int sectorHeaderSize = 16;

void putLe16(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    putLe16(bytes, at, value & 0xFFFF);
    putLe16(bytes, at + 2, value >> 16);
}

std::size_t trackBytes(const std::vector<Sector>& track)
{
    std::size_t size = 0;
    for (const Sector& sector : track) {
        size += sectorHeaderSize + sector.data.size();
    }
    return size;
}

const char signatureText[] = "QAV-Mornel   Sys ";

}  // namespace

// Adds up the real sizes of the tracks before this one and ignores any trackEntry override. On a
// complete disk track 12 starts at 688 + 4 * (16 + 256) = 1,776, as tracks 1-11 are empty.
std::uint32_t laidOutEntry(const Disk& disk, int track)
{
    if (disk.tracks[track].empty()) {
        return 0;
    }
    std::size_t offset = diskHeaderSize;
    for (int t = 0; t < track; ++t) {
        offset += trackBytes(disk.tracks[t]);
    }
    return static_cast<std::uint32_t>(offset);
}

Bytes build(const Disk& disk)
{
    Bytes bytes(diskHeaderSize, 0);
    // A longer name is cut at 17 bytes; the header starts zero-filled, so the bytes behind a
    // shorter one stay 0.
    for (std::size_t i = 0; i < disk.name.size() && i < 17; ++i) {
        bytes[i] = static_cast<std::uint8_t>(disk.name[i]);
    }
    bytes[0x1B] = static_cast<std::uint8_t>(disk.mediaType);
    for (int t = 0; t < trackCount; ++t) {
        const std::vector<Sector>& track = disk.tracks[t];
        // Taken before the records are appended, while the end of the image is still the place
        // where the first of them will start.
        std::uint32_t entry = track.empty() ? 0 : static_cast<std::uint32_t>(bytes.size());
        if (disk.trackEntry[t]) {
            entry = *disk.trackEntry[t];
        }
        putLe32(bytes, 0x20 + 4 * static_cast<std::size_t>(t), entry);
        for (const Sector& sector : track) {
            const std::size_t at = bytes.size();
            // resize() may move the buffer, so the fields are reached by index and not through a
            // pointer kept across it.
            bytes.resize(at + sectorHeaderSize, 0);
            bytes[at + 0] = static_cast<std::uint8_t>(sector.c);
            bytes[at + 1] = static_cast<std::uint8_t>(sector.h);
            bytes[at + 2] = static_cast<std::uint8_t>(sector.r);
            bytes[at + 3] = static_cast<std::uint8_t>(sector.n);
            bytes[at + 8] = static_cast<std::uint8_t>(sector.status);
            // This field and the data size keep only their low 16 bits. An override changes the
            // number written, not the bytes that follow.
            putLe16(bytes, at + 4, static_cast<std::uint32_t>(sector.count.value_or(static_cast<int>(track.size()))));
            putLe16(bytes, at + 14, static_cast<std::uint32_t>(sector.dataSize.value_or(static_cast<int>(sector.data.size()))));
            append(bytes, sector.data);
        }
    }
    // Written last, because the total is known only when the records of all tracks are in place.
    putLe32(bytes, 0x1C, disk.diskSize.value_or(static_cast<std::uint32_t>(bytes.size())));
    return bytes;
}

const Sector* findSector(const Disk& disk, int track, int r)
{
    for (const Sector& sector : disk.tracks[track]) {
        if (sector.r == r) {
            return &sector;
        }
    }
    return nullptr;
}

Sector* findSector(Disk& disk, int track, int r)
{
    // The cast to const picks the other overload; without it this function would call itself
    // without end.
    return const_cast<Sector*>(findSector(static_cast<const Disk&>(disk), track, r));
}

// A track with no records gives 0, since laidOutEntry() returns 0 and there is nothing to add.
std::size_t recordOffset(const Disk& disk, int track, int r)
{
    std::size_t offset = laidOutEntry(disk, track);
    for (const Sector& sector : disk.tracks[track]) {
        if (sector.r == r) {
            break;
        }
        offset += sectorHeaderSize + sector.data.size();
    }
    return offset;
}

void append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose() stands first so that the file is closed even after a short write. Its result counts
    // too, as buffered bytes may fail only when they are flushed.
    return std::fclose(file) == 0 && written;
}

Bytes patternData(int track, int r, int size, int seed)
{
    Bytes data(static_cast<std::size_t>(size));
    // Adding 1 keeps a track, sector or seed of 0 from cancelling its multiplier. The arithmetic
    // is unsigned, so overflow simply wraps.
    std::uint32_t state = 0x9E3779B9u * static_cast<std::uint32_t>(track + 1) ^
                          0x85EBCA6Bu * static_cast<std::uint32_t>(r + 1) ^
                          0xC2B2AE35u * static_cast<std::uint32_t>(seed + 1);
    for (std::size_t i = 0; i < data.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        data[i] = static_cast<std::uint8_t>(state >> 24);
    }
    return data;
}

Sector identificationSector(bool withSignature)
{
    Sector sector;
    sector.c = 0;
    sector.h = 0;
    sector.r = 1;
    sector.n = 1;
    // No seed is passed, so this sector is the same on disks that completeDisk() builds with
    // different seeds.
    sector.data = patternData(0, 1, 256);
    if (withSignature) {
        for (int i = 0; i < 17; ++i) {
            sector.data[1 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(signatureText[i]);
        }
    }
    return sector;
}

bool isCutAreaTrack(int track)
{
    return (track >= 12 && track <= 15) || (track >= 48 && track <= 71);
}

Disk noFileWholeDisk()
{
    Disk disk = completeDisk();
    for (int track = 0; track < trackCount; ++track) {
        if (isCutAreaTrack(track)) {
            disk.tracks[static_cast<std::size_t>(track)].clear();
        }
    }
    return disk;
}

Disk idOnlyDisk(bool withSignature)
{
    Disk disk;
    disk.tracks[0].push_back(identificationSector(withSignature));
    return disk;
}

Disk completeDisk(bool withSignature, int seed)
{
    Disk disk;
    disk.name = "SAMPLE DISK";
    disk.mediaType = 0x20;
    disk.tracks[0].push_back(identificationSector(withSignature));
    for (int r = 2; r <= 4; ++r) {
        Sector sector;
        sector.c = 0;
        sector.h = 0;
        sector.r = r;
        sector.n = 1;
        sector.data = patternData(0, r, 256, seed);
        disk.tracks[0].push_back(sector);
    }
    for (int t = 0; t < trackCount; ++t) {
        if (!isCutAreaTrack(t)) {
            continue;
        }
        for (int r = 1; r <= 5; ++r) {
            Sector sector;
            // Two tracks share a cylinder, one for each head: track 65 gives C 32, H 1.
            sector.c = t >> 1;
            sector.h = t & 1;
            sector.r = r;
            sector.n = 3;
            sector.data = patternData(t, r, 1024, seed);
            disk.tracks[t].push_back(sector);
        }
    }
    return disk;
}

Bytes expectedRun(const Disk& disk, int track, int r, int length)
{
    Bytes run;
    while (static_cast<int>(run.size()) < length) {
        if (track >= trackCount) {
            return {};
        }
        const Sector* found = nullptr;
        for (const Sector& sector : disk.tracks[track]) {
            if (sector.c == track >> 1 && sector.h == (track & 1) && sector.r == r && sector.n == 3) {
                found = &sector;
                break;
            }
        }
        // The last sector may be used in part: a length of 1,500 takes 1,024 bytes and then 476. A
        // sector counts as short only if it holds fewer bytes than this step needs.
        const std::size_t step = std::min<std::size_t>(1024, static_cast<std::size_t>(length) - run.size());
        if (found == nullptr || found->data.size() < step) {
            return {};
        }
        run.insert(run.end(), found->data.begin(), found->data.begin() + static_cast<std::ptrdiff_t>(step));
        // Sector 5 is the last on a track: 2,048 bytes from track 12, sector 5 continue in track
        // 13, sector 1.
        if (r == 5) {
            ++track;
            r = 1;
        } else {
            ++r;
        }
    }
    return run;
}

const std::vector<KnownCut>& knownCuts()
{
    static const std::vector<KnownCut> cuts = [] {
        // The order of this list matters to callers that compare output line by line: these two,
        // then the MA files, then the MB files.
        std::vector<KnownCut> list = {{"OPMDRV", 65, 1, 5120}, {"PSGDRV", 58, 1, 3072}};
        const int ma[24][3] = {
            {48, 1, 1024}, {48, 2, 1024}, {48, 3, 1024}, {48, 4, 2048}, {49, 1, 1024}, {49, 2, 1024},
            {49, 3, 1024}, {49, 4, 1024}, {49, 5, 1024}, {50, 1, 2048}, {50, 3, 3072}, {51, 1, 1024},
            {51, 2, 1024}, {51, 3, 2048}, {51, 5, 1024}, {52, 1, 2048}, {52, 3, 2048}, {52, 5, 2048},
            {53, 2, 1024}, {53, 3, 4096}, {54, 2, 1024}, {54, 3, 4096}, {55, 2, 6144}, {56, 3, 6144},
        };
        const int mb[24][3] = {
            {12, 2, 1024}, {12, 3, 1024}, {12, 4, 1024}, {12, 5, 2048}, {13, 2, 1024}, {13, 3, 1024},
            {13, 4, 1024}, {13, 5, 1024}, {14, 1, 1024}, {14, 2, 1024}, {14, 3, 1024}, {14, 4, 1024},
            {14, 5, 1024}, {15, 1, 1024}, {15, 2, 1024}, {15, 3, 2048}, {15, 5, 1024}, {57, 4, 1024},
            {57, 5, 4096}, {58, 4, 3072}, {59, 2, 2048}, {63, 3, 3072}, {66, 1, 2048}, {71, 3, 2048},
        };
        for (int i = 0; i < 24; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "MA%03d", i);
            list.push_back({name, ma[i][0], ma[i][1], ma[i][2]});
        }
        for (int i = 0; i < 24; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "MB%03d", i);
            list.push_back({name, mb[i][0], mb[i][1], mb[i][2]});
        }
        return list;
    }();
    return cuts;
}

}  // namespace fixture
