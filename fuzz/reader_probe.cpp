#include "reader_probe.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "d88_image.h"
#include "reader_model.h"
#include "streams.h"

namespace fuzz {

namespace {

// Requests are capped here: a sector holds at most 65,535 bytes.
constexpr int maxRequest = 65536 + 1024;

// Guard bytes on either side of every buffer handed to the reader.
constexpr int guardSize = 32;
constexpr std::uint8_t guardByte = 0xA5;
constexpr std::uint64_t guardWord = 0xA5A5A5A5A5A5A5A5u;

// Model steps (sector headers visited) an input may spend on the probing of
// the reader; the runs of the tool have no such limit. Keeps each input fast.
constexpr long probeBudget = 200000;

// A buffer of `length` bytes with guard bytes on both sides, placed at the
// very end of one heap block so that AddressSanitizer also sees any access
// past the trailing guard. The block is reused by every request.
class GuardedBuffer {
public:
    explicit GuardedBuffer(int length) : size(length)
    {
        if (size < 0 || size > maxRequest) {
            std::abort();
        }
        static std::uint8_t* const arena = new std::uint8_t[arenaSize];
        start = arena + (arenaSize - guardSize - size);
        std::memset(start - guardSize, guardByte, guardSize);
        std::memset(start + size, guardByte, guardSize);
    }
    unsigned char* data() { return start; }
    bool guardsIntact() const
    {
        std::uint64_t before[guardSize / 8];
        std::uint64_t after[guardSize / 8];
        std::memcpy(before, start - guardSize, guardSize);
        std::memcpy(after, start + size, guardSize);
        for (int i = 0; i < guardSize / 8; ++i) {
            if (before[i] != guardWord || after[i] != guardWord) {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t arenaSize = maxRequest + 2 * guardSize;
    int size;
    std::uint8_t* start;
};

// A plain loop rather than memcmp, which the fuzzer would trace.
bool sameBytes(const unsigned char* got, const Bytes& expected, int length)
{
    if (static_cast<int>(expected.size()) < length) {
        return false;
    }
    for (int i = 0; i < length; ++i) {
        if (got[i] != expected[static_cast<std::size_t>(i)]) {
            return false;
        }
    }
    return true;
}

bool sameSector(const SectorAddress& a, const SectorAddress& b)
{
    return a.track == b.track && a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n;
}

void printReport(const char* which, const ReadReport& report)
{
    const SectorAddress& s = report.sector;
    const SectorAddress& d = report.damaged;
    std::fprintf(stderr,
                 "d88cut_fuzz: %s: stop %d, sector (%d, %d, %d, %d, %d), data size %d, errno %d, "
                 "damaged %d, first (%d, %d, %d, %d, %d) status 0x%02X\n",
                 which, static_cast<int>(report.stop), s.track, s.c, s.h, s.r, s.n, report.dataSize,
                 report.errorNumber, report.damagedCount, d.track, d.c, d.h, d.r, d.n,
                 static_cast<unsigned>(report.damagedStatus));
}

// The reader's report of its last read against the model's. The input is a
// plain file: no read may fail.
void expectReport(const ReadReport& got, const ReadReport& want, int line)
{
    const bool same = got.stop == want.stop && sameSector(got.sector, want.sector) &&
                      got.dataSize == want.dataSize && got.errorNumber == 0 && got.stop != ReadReport::readError &&
                      got.damagedCount == want.damagedCount && sameSector(got.damaged, want.damaged) &&
                      got.damagedStatus == want.damagedStatus;
    if (!same) {
        printReport("reader", got);
        printReport("model", want);
        violated("the read report is the model's", __FILE__, line);
    }
}

// One single-sector read through the reader, checked against the model.
void checkReadSector(D88Image& image, Model& model, int track, int c, int h, int r, int n, int limit)
{
    Bytes expected;
    const int want = model.readSector(track, c, h, r, n, &expected, limit);
    GuardedBuffer buffer(limit > 0 ? limit : 0);
    const int got = image.readSector(track, c, h, r, n, buffer.data(), limit);
    EXPECT(got >= 0);
    EXPECT(limit < 0 ? got == 0 : got <= limit);
    EXPECT(buffer.guardsIntact());
    EXPECT(got == want);
    EXPECT(sameBytes(buffer.data(), expected, got));
    const ReadReport& report = image.getReadReport();
    expectReport(report, model.report, __LINE__);
    if (limit >= 0) {
        // A reason exactly when less arrived than the sector holds, up to
        // the limit.
        const bool whole = report.dataSize >= 0 && got == std::min(report.dataSize, limit);
        EXPECT((report.stop == ReadReport::complete) == whole);
    } else {
        EXPECT(report.stop == ReadReport::refused);
    }
}

void checkReadSectors(D88Image& image, Model& model, int track, int c, int h, int r, int n, int length)
{
    Bytes expected;
    const int want = model.readSectors(track, c, h, r, n, expected, length);
    GuardedBuffer buffer(length > 0 ? length : 0);
    const int got = image.readSectors(track, c, h, r, n, buffer.data(), length);
    EXPECT(got >= 0);
    EXPECT(length < 0 ? got == 0 : got <= length);
    if (got > 0 && got < length) {
        // Only whole steps count.
        EXPECT(n >= 0 && n <= 23 && got % (128 << n) == 0);
    }
    EXPECT(buffer.guardsIntact());
    EXPECT(got == want);
    EXPECT(sameBytes(buffer.data(), expected, got));
    const ReadReport& report = image.getReadReport();
    expectReport(report, model.report, __LINE__);
    if (n >= 0 && n <= 23 && length >= 0) {
        // A reason exactly when the run delivered less than asked.
        EXPECT((report.stop == ReadReport::complete) == (got == length));
    } else {
        EXPECT(report.stop == ReadReport::refused);
    }
}

// Returns the listing (as the model has it) for `track`. A listing is no
// read: the report of the last read stays as it was.
Bytes checkListing(D88Image& image, Model& model, int track, bool allLengths)
{
    Bytes full;
    static const int someLengths[] = {1024};
    static const int allOfThem[] = {-1, 0, 3, 4, 5, 8, 1024};
    const int* lengths = allLengths ? allOfThem : someLengths;
    const int lengthCount = allLengths ? 7 : 1;
    const ReadReport before = image.getReadReport();
    for (int k = 0; k < lengthCount; ++k) {
        const int length = lengths[k];
        Bytes expected;
        const int want = model.listSectorIds(track, expected, length);
        GuardedBuffer buffer(length > 0 ? length : 0);
        const int got = image.listSectorIds(track, buffer.data(), length);
        EXPECT(got >= 0);
        EXPECT(got % 4 == 0);
        EXPECT(length < 0 ? got == 0 : got <= length);
        EXPECT(buffer.guardsIntact());
        EXPECT(got == want);
        EXPECT(sameBytes(buffer.data(), expected, got));
        full = expected;
    }
    expectReport(image.getReadReport(), before, __LINE__);
    return full;
}

int capped(std::int64_t value)
{
    if (value < 0) {
        return 0;
    }
    return value > maxRequest ? maxRequest : static_cast<int>(value);
}

// A listing, reads of the first and last listed sector with limits around
// their data size, and runs from them with two sector ranges. `edges` adds
// listings of every length, a third range and the calls whose outcome
// depends little on the track: small, zero and negative lengths and limits,
// refused size codes. Kept lean, as every input runs it on every track.
void probeTrack(D88Image& image, Model& model, int track, bool edges)
{
    const Bytes ids = checkListing(image, model, track, edges);
    const int listed = static_cast<int>(ids.size() / 4);
    if (listed == 0) {
        return;
    }
    int lowR = 255;
    int highR = 0;
    for (int i = 0; i < listed; ++i) {
        const int r = ids[static_cast<std::size_t>(4 * i + 2)];
        lowR = r < lowR ? r : lowR;
        highR = r > highR ? r : highR;
    }
    for (int i : std::set<int>{0, listed - 1}) {
        if (model.steps > probeBudget) {
            break;
        }
        const int c = ids[static_cast<std::size_t>(4 * i)];
        const int h = ids[static_cast<std::size_t>(4 * i + 1)];
        const int r = ids[static_cast<std::size_t>(4 * i + 2)];
        const int n = ids[static_cast<std::size_t>(4 * i + 3)];
        const int dataSize = model.dataSizeOf(track, c, h, r, n);
        std::set<int> limits;
        if (dataSize >= 0) {
            for (int delta : {-1, 0, 1}) {
                limits.insert(capped(static_cast<std::int64_t>(dataSize) + delta));
            }
        } else {
            limits.insert(1024);
        }
        if (edges) {
            limits.insert({-1, 0, 1, 1024});
        }
        for (int limit : limits) {
            checkReadSector(image, model, track, c, h, r, n, limit);
        }
        // Same R, another size code: matched only if so stored.
        checkReadSector(image, model, track, c, h, r, (n + 1) & 0xFF, 1024);

        const std::int64_t step = n <= 23 ? (static_cast<std::int64_t>(128) << n) : 0;
        const int ranges[][2] = {{1, 5}, {lowR, highR}, {r, r}};
        for (int k = 0; k < (edges ? 3 : 2) && model.steps <= probeBudget; ++k) {
            image.setSectorRange(ranges[k][0], ranges[k][1]);
            model.setSectorRange(ranges[k][0], ranges[k][1]);
            std::set<int> lengths;
            if (step > 0) {
                for (std::int64_t length : {step + 1, 6 * step}) {
                    lengths.insert(capped(length));
                }
            }
            if (edges || step == 0) {
                lengths.insert({1, capped(step)});
            }
            for (int length : lengths) {
                checkReadSectors(image, model, track, c, h, r, n, length);
            }
        }
        if (edges) {
            // Size codes the runs refuse, and lengths of 0 and below.
            for (int badN : {-1, 24, 255, INT_MAX}) {
                checkReadSectors(image, model, track, c, h, r, badN, 1024);
            }
            checkReadSectors(image, model, track, c, h, r, n, 0);
            checkReadSectors(image, model, track, c, h, r, n, -1);
        }
    }
}

// Tells the reader of lookups to come, as the scan does: the first and
// last listed sector of each track of each disk, and the one after the
// first, as a run would step. Every other disk is told of, or all of them,
// by the input's length, so that walks told beforehand and walks that were
// not meet.
void planLookups(D88Image& image, Model& model, std::size_t size)
{
    constexpr std::size_t most = 200;
    std::vector<SectorAddress> wanted;
    const long steps = model.steps;
    for (int index = 0; index < model.diskCount && wanted.size() < most; ++index) {
        model.select(index);
        for (int track = 0; track < trackCount && wanted.size() < most; ++track) {
            Bytes ids;
            const int listed = model.listSectorIds(track, ids, 1024) / 4;
            for (const int i : std::set<int>{0, listed - 1}) {
                if (i >= 0 && i < listed) {
                    const std::uint8_t* id = ids.data() + 4 * i;
                    wanted.push_back({track, id[0], id[1], id[2], id[3]});
                    wanted.push_back({track, id[0], id[1], id[2] + 1, id[3]});
                }
            }
        }
    }
    model.select(-1);
    model.steps = steps;
    image.planLookups(wanted.data(), static_cast<int>(wanted.size()),
                      size % 2 == 0 ? ~std::uint64_t{0} : std::uint64_t{0x5555555555555555u});
}

}  // namespace

void probeReader(const std::uint8_t* data, std::size_t size, const std::string& path)
{
    Model model(data, size);
    // Static: the reader is larger than some stacks.
    static D88Image image;
    EXPECT(image.open(nullptr));
    EXPECT(image.getDiskCount() == 0);
    EXPECT(!image.selectDisk(0));
    EXPECT(image.open(path.c_str()));
    EXPECT(image.getDiskCount() == model.diskCount);
    EXPECT(image.hasMoreDisks() == model.moreDisks);
    EXPECT(image.getFileSize() == static_cast<std::int64_t>(size));
    EXPECT(!image.hasChanged());
    EXPECT(image.getMediaType() == -1);
    planLookups(image, model, size);
    // Before any selection nothing can be read.
    for (int track : {0, 1, 163}) {
        checkListing(image, model, track, true);
        checkReadSector(image, model, track, 0, 0, 1, 1, 256);
    }

    std::set<std::int64_t> probedOffsets;
    for (int index = -1; index <= model.diskCount; ++index) {
        const bool valid = index >= 0 && index < model.diskCount;
        EXPECT(image.selectDisk(index) == valid);
        model.select(index);
        EXPECT(image.getMediaType() == model.selectedMediaType());
        if (valid) {
            EXPECT(std::strlen(image.getDiskName()) <= 16);
            EXPECT(model.selectedName() == image.getDiskName());
        } else {
            EXPECT(image.getDiskName()[0] == '\0');
        }
        if (!valid || !probedOffsets.insert(model.diskOffsets[index]).second) {
            // An invalid selection reads nothing; a disk at an offset seen
            // before is the same disk again.
            for (int track : {0, 12, 65}) {
                checkListing(image, model, track, false);
                checkReadSector(image, model, track, track >> 1, track & 1, 1, 3, 1024);
            }
            continue;
        }
        for (int track : {-1, trackCount, INT_MIN, INT_MAX}) {
            checkListing(image, model, track, false);
            checkReadSector(image, model, track, 0, 0, 1, 1, 256);
            checkReadSectors(image, model, track, 0, 0, 1, 1, 256);
        }
        // The edge calls on the first present track of each disk.
        bool edgesDone = false;
        for (int track = 0; track < trackCount && model.steps <= probeBudget; ++track) {
            std::int64_t position = 0;
            const bool present = model.trackStart(track, position) == ReadReport::complete;
            probeTrack(image, model, track, present && !edgesDone);
            edgesDone = edgesDone || present;
        }
    }
    // Once more from the last disk back: lookups now meet tracks walked
    // before, from other disks and other places in the same records.
    for (int index = model.diskCount - 1; index >= 0 && model.steps <= probeBudget; --index) {
        EXPECT(image.selectDisk(index));
        model.select(index);
        for (int track = trackCount - 1; track >= 0 && model.steps <= probeBudget; --track) {
            std::int64_t position = 0;
            if (model.trackStart(track, position) == ReadReport::complete) {
                probeTrack(image, model, track, false);
            }
        }
    }
    EXPECT(image.open(nullptr));
    EXPECT(image.getDiskCount() == 0);
}

}  // namespace fuzz
