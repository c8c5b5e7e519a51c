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

bool Model::headerFits(std::int64_t position) const
{
    // A read is cut short at the end of the file and at 2^31 - 1.
    const std::int64_t readable = size < maxPosition ? size : maxPosition;
    return position >= 0 && position + sectorHeaderSize <= readable;
}

Model::Record Model::recordAt(std::int64_t position) const
{
    const std::uint8_t* header = bytes + position;
    return Record{position, header[0], header[1], header[2], header[3], static_cast<int>(le16(header + 4)),
                  static_cast<int>(le16(header + 14)), header[8]};
}

// A track's records follow each other without gaps, each one a header and
// its data. The track holds the records up to the first one that ends it:
// one whose header says the track has 0 sectors (it is left out), or the
// one whose place in the track is the last by its own header's count (it
// is kept). Where a header would not fit in the file, the image ends first.
const Model::Track& Model::trackAt(std::int64_t start)
{
    const auto known = tracks.find(start);
    if (known != tracks.end()) {
        return known->second;
    }
    Track track;
    std::int64_t position = start;
    while (true) {
        if (!headerFits(position)) {
            track.imageEnds = true;
            break;
        }
        const Record record = recordAt(position);
        ++steps;
        if (record.count == 0) {
            break;
        }
        track.records.push_back(record);
        if (static_cast<long>(track.records.size()) >= record.count) {
            break;
        }
        position += sectorHeaderSize + record.dataSize;
    }
    return tracks.emplace(start, std::move(track)).first->second;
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
    std::int64_t start = 0;
    if (trackStart(track, start) != ReadReport::complete) {
        return -1;
    }
    for (const Record& record : trackAt(start).records) {
        ++steps;
        if (record.c == c && record.h == h && record.r == r && record.n == n) {
            return record.dataSize;
        }
    }
    return -1;
}

int Model::readSectors(int track, int c, int h, int r, int n, Bytes& out, int length)
{
    out.clear();
    const SectorAddress first{track, c, h, r, n};
    if (n < 0 || n > 23 || length < 0) {
        report = {ReadReport::refused, first, -1, 0, 0, noSector, 0};
        return 0;
    }
    report = {ReadReport::complete, first, -1, 0, 0, noSector, 0};
    // The steps of the run: sector k of it gives bytes [k * step, (k + 1) *
    // step) of the result, the last one fewer.
    const int fullStep = 128 << n;
    std::vector<std::pair<SectorAddress, int>> damaged;
    SectorAddress at = first;
    for (int done = 0; done < length;) {
        const int step = length - done < fullStep ? length - done : fullStep;
        Bytes part;
        int status = -1;
        if (find(at.track, at.c, at.h, at.r, at.n, &part, step, status) != step) {
            // Whole steps only; the short one and its status are no part of
            // the run.
            if (report.stop == ReadReport::complete) {
                report.stop = ReadReport::sectorShort;
            }
            break;
        }
        out.insert(out.end(), part.begin(), part.end());
        done += step;
        if (isDamagedStatus(status)) {
            damaged.emplace_back(at, status);
        }
        // The sector after the range's last is the next track's first, on
        // the other side, or the next cylinder after side 1.
        const bool nextTrack = at.r == lastSector;
        at.r = nextTrack ? firstSector : at.r + 1;
        if (nextTrack) {
            at.track += 1;
            at.c += at.h == 0 ? 0 : 1;
            at.h = at.h == 0 ? 1 : 0;
        }
    }
    report.damagedCount = static_cast<int>(damaged.size());
    if (!damaged.empty()) {
        report.damaged = damaged.front().first;
        report.damagedStatus = damaged.front().second;
    }
    return static_cast<int>(out.size());
}

// A listing has rules of its own: a header with a count of 0 does not end
// it, and it ends where a header would not fit, at a record that is the last
// by its own count, or when the buffer is full.
int Model::listSectorIds(int track, Bytes& out, int length)
{
    out.clear();
    std::int64_t position = 0;
    if (length < 0 || trackStart(track, position) != ReadReport::complete) {
        return 0;
    }
    for (long place = 1; static_cast<long>(out.size()) + 4 <= length && headerFits(position); ++place) {
        ++steps;
        const Record record = recordAt(position);
        out.insert(out.end(), {static_cast<std::uint8_t>(record.c), static_cast<std::uint8_t>(record.h),
                               static_cast<std::uint8_t>(record.r), static_cast<std::uint8_t>(record.n)});
        if (record.count > 0 && place >= record.count) {
            break;
        }
        position += sectorHeaderSize + record.dataSize;
    }
    return static_cast<int>(out.size());
}

// One sector by ID: the bytes that arrive, and in `report` the stop, the
// sector and its data size when found. `status` is the sector's drive
// status when its data arrived in full (up to `limit`), else -1.
int Model::find(int track, int c, int h, int r, int n, Bytes* out, int limit, int& status)
{
    report.sector = SectorAddress{track, c, h, r, n};
    report.dataSize = -1;
    report.errorNumber = 0;
    status = -1;
    if (out != nullptr) {
        out->clear();
    }
    if (limit < 0) {
        report.stop = ReadReport::refused;
        return 0;
    }
    std::int64_t start = 0;
    report.stop = trackStart(track, start);
    if (report.stop != ReadReport::complete) {
        return 0;
    }
    const Track& records = trackAt(start);
    const Record* found = nullptr;
    for (const Record& record : records.records) {
        ++steps;
        if (record.c == c && record.h == h && record.r == r && record.n == n) {
            found = &record;
            break;
        }
    }
    if (found == nullptr) {
        report.stop = records.imageEnds ? ReadReport::imageEndsBefore : ReadReport::sectorNotFound;
        return 0;
    }
    report.dataSize = found->dataSize;
    const int wanted = found->dataSize < limit ? found->dataSize : limit;
    // The data follows the header; what lies past the file's end (or
    // 2^31 - 1) does not arrive.
    const std::int64_t dataStart = found->position + sectorHeaderSize;
    const std::int64_t readable = (size < maxPosition ? size : maxPosition) - dataStart;
    const int got = readable < wanted ? static_cast<int>(readable) : wanted;
    if (out != nullptr) {
        out->assign(bytes + dataStart, bytes + dataStart + got);
    }
    if (got < wanted) {
        report.stop = ReadReport::imageEndsInside;
    } else {
        status = found->status;
    }
    return got;
}

}  // namespace fuzz
