#include "reader_model.h"

#include <cstring>

namespace fuzz {

std::uint32_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t le32(const std::uint8_t* p)
{
    return le16(p) | (le16(p + 2) << 16);
}

namespace {

// The stored 32-bit value as the reader holds it: two's complement.
std::int64_t asSigned32(std::uint32_t value)
{
    return value <= 0x7FFFFFFFu ? static_cast<std::int64_t>(value)
                                : static_cast<std::int64_t>(value) - (static_cast<std::int64_t>(1) << 32);
}

}  // namespace

bool isDamagedStatus(int status)
{
    return status >= 0 && status != 0x00 && status != 0x10;
}

Model::Model(const std::uint8_t* bytes, std::size_t size) : bytes(bytes), size(static_cast<std::int64_t>(size))
{
    // Disks back to back, each header in full; a size field smaller
    // than a header (0 included) makes its disk the last one, and a
    // next disk that would start past 2^31 - 1 is none. At 64 disks a
    // further header in full is noted.
    std::int64_t position = 0;
    while (diskCount < maxIndexedDisks) {
        if (readAt(position, nullptr, diskHeaderSize) < diskHeaderSize) {
            break;
        }
        diskOffsets[diskCount++] = position;
        const std::int64_t diskSize = le32(bytes + position + 0x1C);
        if (diskSize < diskHeaderSize) {
            break;
        }
        position += diskSize;
        if (position > maxPosition) {
            break;
        }
        if (diskCount == maxIndexedDisks) {
            moreDisks = readAt(position, nullptr, diskHeaderSize) == diskHeaderSize;
        }
    }
}

void Model::select(int index)
{
    selected = index >= 0 && index < diskCount;
    if (!selected) {
        diskSize = 0;
        return;
    }
    diskOffset = diskOffsets[index];
    const std::uint8_t* header = bytes + diskOffset;
    diskSize = asSigned32(le32(header + 0x1C));
    for (int t = 0; t < trackCount; ++t) {
        table[t] = asSigned32(le32(header + 0x20 + 4 * t));
    }
    mediaType = header[0x1B];
    name.clear();
    for (int i = 0; i < 16 && header[i] != 0; ++i) {
        name.push_back(static_cast<char>(header[i]));
    }
}

int Model::readAt(std::int64_t position, std::uint8_t* out, int count) const
{
    if (position < 0 || position > maxPosition || count <= 0) {
        return 0;
    }
    if (count > maxPosition - position) {
        count = static_cast<int>(maxPosition - position);
    }
    if (position >= size) {
        return 0;
    }
    const std::int64_t available = size - position;
    const int got = count < available ? count : static_cast<int>(available);
    if (out != nullptr) {
        std::memcpy(out, bytes + position, static_cast<std::size_t>(got));
    }
    return got;
}

ReadReport::Stop Model::trackStart(int track, std::int64_t& position) const
{
    if (!selected) {
        return ReadReport::noDisk;
    }
    if (track < 0 || track >= trackCount || table[track] == 0) {
        return ReadReport::trackAbsent;
    }
    const std::int64_t entry = table[track];
    if (entry < 0 || entry > diskSize) {
        return ReadReport::trackOutside;
    }
    position = diskOffset + entry;
    return position <= maxPosition ? ReadReport::complete : ReadReport::trackOutside;
}

int Model::readSector(int track, int c, int h, int r, int n, Bytes* out, int limit)
{
    int status = -1;
    const int got = find(track, c, h, r, n, out, limit, status);
    report.damagedCount = 0;
    report.damaged = noSector;
    report.damagedStatus = 0;
    if (isDamagedStatus(status)) {
        report.damagedCount = 1;
        report.damaged = report.sector;
        report.damagedStatus = status;
    }
    return got;
}

int Model::dataSizeOf(int track, int c, int h, int r, int n)
{
    std::int64_t position = 0;
    if (trackStart(track, position) != ReadReport::complete) {
        return -1;
    }
    std::uint8_t header[sectorHeaderSize];
    for (long i = 0;; ++i) {
        ++steps;
        if (readAt(position, header, sectorHeaderSize) < sectorHeaderSize) {
            return -1;
        }
        const long count = static_cast<long>(le16(header + 4));
        if (count == 0) {
            return -1;
        }
        if (header[0] == c && header[1] == h && header[2] == r && header[3] == n) {
            return static_cast<int>(le16(header + 14));
        }
        position += sectorHeaderSize + le16(header + 14);
        if (i >= count - 1) {
            return -1;
        }
    }
}

int Model::readSectors(int track, int c, int h, int r, int n, Bytes& out, int length)
{
    out.clear();
    if (n < 0 || n > 23 || length < 0) {
        report = {ReadReport::refused, SectorAddress{track, c, h, r, n}, -1, 0, 0, noSector, 0};
        return 0;
    }
    report = {ReadReport::complete, SectorAddress{track, c, h, r, n}, -1, 0, 0, noSector, 0};
    // The damaged sectors among the whole steps: a step that came up
    // short is no part of the run.
    std::vector<std::pair<SectorAddress, int>> damaged;
    const int fullStep = 128 << n;
    int delivered = 0;
    Bytes part;
    while (delivered < length) {
        const int step = fullStep < length - delivered ? fullStep : length - delivered;
        int status = -1;
        const int got = find(track, c, h, r, n, &part, step, status);
        if (got < step) {
            if (report.stop == ReadReport::complete) {
                report.stop = ReadReport::sectorShort;
            }
            break;
        }
        out.insert(out.end(), part.begin(), part.end());
        delivered += step;
        if (isDamagedStatus(status)) {
            damaged.emplace_back(report.sector, status);
        }
        if (r == lastSector) {
            ++track;
            if (h == 0) {
                h = 1;
            } else {
                h = 0;
                ++c;
            }
            r = firstSector;
        } else {
            ++r;
        }
    }
    report.damagedCount = static_cast<int>(damaged.size());
    if (!damaged.empty()) {
        report.damaged = damaged.front().first;
        report.damagedStatus = damaged.front().second;
    }
    return delivered;
}

int Model::listSectorIds(int track, Bytes& out, int length)
{
    out.clear();
    std::int64_t position = 0;
    if (length < 0 || trackStart(track, position) != ReadReport::complete) {
        return 0;
    }
    std::uint8_t header[sectorHeaderSize];
    int written = 0;
    for (long i = 0; length - written >= 4; ++i) {
        ++steps;
        if (readAt(position, header, sectorHeaderSize) < sectorHeaderSize) {
            break;
        }
        out.insert(out.end(), header, header + 4);
        written += 4;
        position += sectorHeaderSize + le16(header + 14);
        const long count = static_cast<long>(le16(header + 4));
        if (count > 0 && i >= count - 1) {
            break;
        }
    }
    return written;
}

// One sector by ID: the bytes that arrive, and in `report` the stop,
// the sector and its data size when found. `status` is the sector's
// drive status when its data arrived in full (up to `limit`), else -1.
int Model::find(int track, int c, int h, int r, int n, Bytes* out, int limit, int& status)
{
    report.sector = SectorAddress{track, c, h, r, n};
    report.dataSize = -1;
    report.errorNumber = 0;
    status = -1;
    if (out != nullptr) {
        out->clear();
    }
    std::int64_t position = 0;
    if (limit < 0) {
        report.stop = ReadReport::refused;
        return 0;
    }
    report.stop = trackStart(track, position);
    if (report.stop != ReadReport::complete) {
        return 0;
    }
    std::uint8_t header[sectorHeaderSize];
    for (long i = 0;; ++i) {
        ++steps;
        if (readAt(position, header, sectorHeaderSize) < sectorHeaderSize) {
            report.stop = ReadReport::imageEndsBefore;
            return 0;
        }
        const long count = static_cast<long>(le16(header + 4));
        const int dataSize = static_cast<int>(le16(header + 14));
        if (count == 0) {
            report.stop = ReadReport::sectorNotFound;
            return 0;
        }
        position += sectorHeaderSize;
        if (header[0] == c && header[1] == h && header[2] == r && header[3] == n) {
            report.dataSize = dataSize;
            const int length = dataSize < limit ? dataSize : limit;
            if (out != nullptr) {
                out->assign(static_cast<std::size_t>(length), 0);
            }
            const int got = readAt(position, out != nullptr ? out->data() : nullptr, length);
            if (out != nullptr) {
                out->resize(static_cast<std::size_t>(got));
            }
            if (got < length) {
                report.stop = ReadReport::imageEndsInside;
            } else {
                status = header[8];
            }
            return got;
        }
        position += dataSize;
        if (i >= count - 1) {
            report.stop = ReadReport::sectorNotFound;
            return 0;
        }
    }
}

}  // namespace fuzz
