// libFuzzer target for the whole reading and cutting surface.
//
// Each input is written to a scratch file and read as a D88 image:
//  - through a D88Image of its own: open, every disk selected (and a few
//    indexes that are not disks), every track listed, the first and last
//    listed sector of each track read singly with limits below, at and above
//    its data size, and runs read from them with a few sector ranges and
//    lengths. Every result, and the report of how each read ended, is checked
//    against a model of the reader that works on the input bytes in memory,
//    and every buffer is guarded on both sides, so that a write outside the
//    bytes asked for shows at once;
//  - through the whole tool, runTool in process, unforced and forced, as a
//    cut, a test (--test), a quiet cut (-q) and a listing (--list), with the
//    output in a scratch directory and standard output and standard error
//    caught in scratch files. The model predicts every read the tool makes;
//    from that, and from the image check's verdict taken on a reader of this
//    target's own, follow the exit status, every line the run must print
//    (the recognition text, the cutting lines or the table on standard
//    output; the warnings, the files not cut and why, and the image-level
//    lines on standard error, each line exactly) and the files it must
//    leave: for a cut exactly the cuts that some disk taken delivered in
//    full, each with the bytes of the last such disk, and for a test or a
//    listing none. A test and a quiet cut print on standard error what the
//    cut printed there.
// The first bytes of the input also serve as the number after the image, and
// its last byte chooses how the command lines are spelled. A violated
// contract aborts, which libFuzzer reports as a crash.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cutter.h"
#include "d88_image.h"
#include "d88_writer.h"
#include "image_check.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// While the tool runs, standard output and standard error (descriptors 1
// and 2) go to scratch files; `saved` holds what the descriptors were.
struct Capture {
    int file = -1;
    int saved = -1;
};
Capture captures[2];
volatile std::sig_atomic_t capturing = 0;

// Gives descriptors 1 and 2 back what they were and, with `replay`, copies
// what the tool has written to standard error onto the real one, so that a
// crash report from inside the tool reaches the fuzzer's log. Only calls
// that are safe in a signal handler.
void releaseStreams(bool replay)
{
    if (capturing == 0) {
        return;
    }
    capturing = 0;
    for (int fd = 1; fd <= 2; ++fd) {
        dup2(captures[fd - 1].saved, fd);
        close(captures[fd - 1].saved);
    }
    if (replay) {
        char chunk[4096];
        off_t at = 0;
        ssize_t got = 0;
        while ((got = pread(captures[1].file, chunk, sizeof chunk, at)) > 0) {
            if (write(2, chunk, static_cast<std::size_t>(got)) != got) {
                break;
            }
            at += got;
        }
    }
}

[[noreturn]] void violated(const char* what, int line)
{
    releaseStreams(true);
    std::fprintf(stderr, "d88cut_fuzz: contract violated at line %d: %s\n", line, what);
    std::fflush(stderr);
    std::abort();
}

#define EXPECT(cond)                   \
    do {                               \
        if (!(cond)) {                 \
            violated(#cond, __LINE__); \
        }                              \
    } while (0)

constexpr int diskHeaderSize = 0x2B0;
constexpr int sectorHeaderSize = 16;
constexpr int trackCount = 164;
constexpr int maxIndexedDisks = 64;
constexpr std::int64_t maxPosition = INT_MAX;

// Bytes 1-17 of the identification sector of the known disk.
const char knownSignature[] = "QAV-Mornel   Sys ";

// Requests are capped here: a sector holds at most 65,535 bytes.
constexpr int maxRequest = 65536 + 1024;

// Guard bytes on either side of every buffer handed to the reader.
constexpr int guardSize = 32;
constexpr std::uint8_t guardByte = 0xA5;
constexpr std::uint64_t guardWord = 0xA5A5A5A5A5A5A5A5u;

// Model steps (sector headers visited) an input may spend on the probing of
// the reader; the runs of the tool have no such limit. Keeps each input fast.
constexpr long probeBudget = 200000;

std::uint32_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t le32(const std::uint8_t* p)
{
    return le16(p) | (le16(p + 2) << 16);
}

// The stored 32-bit value as the reader holds it: two's complement.
std::int64_t asSigned32(std::uint32_t value)
{
    return value <= 0x7FFFFFFFu ? static_cast<std::int64_t>(value)
                                : static_cast<std::int64_t>(value) - (static_cast<std::int64_t>(1) << 32);
}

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

constexpr SectorAddress noSector = {-1, -1, -1, -1, -1};

// A drive status of a sector taken that is an error: anything but normal
// (0x00) and deleted data (0x10). -1 stands for no sector taken.
bool isDamagedStatus(int status)
{
    return status >= 0 && status != 0x00 && status != 0x10;
}

// The reader's contract, on the image bytes in memory: the index, the
// selection, single-sector reads, runs and listings. Results are what the
// reader must return; data is what must arrive in the buffer; `report` is
// how the last readSector or readSectors must have ended.
class Model {
public:
    Model(const std::uint8_t* bytes, std::size_t size) : bytes(bytes), size(static_cast<std::int64_t>(size))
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

    int diskCount = 0;
    bool moreDisks = false;
    std::int64_t diskOffsets[maxIndexedDisks] = {};
    long steps = 0;
    ReadReport report = {ReadReport::noDisk, noSector, -1, 0, 0, noSector, 0};

    void select(int index)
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
    bool isSelected() const { return selected; }
    int selectedMediaType() const { return selected ? mediaType : -1; }
    const std::string& selectedName() const { return name; }
    void setSectorRange(int first, int last)
    {
        firstSector = first;
        lastSector = last;
    }

    // Bytes that arrive from a read of `count` at `position`.
    int readAt(std::int64_t position, std::uint8_t* out, int count) const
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

    // Where the first record of `track` starts, or why there is none.
    ReadReport::Stop trackStart(int track, std::int64_t& position) const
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

    int readSector(int track, int c, int h, int r, int n, Bytes* out, int limit)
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

    // Data size of the first record with this ID that a read would find
    // (for choosing limits around it), or -1.
    int dataSizeOf(int track, int c, int h, int r, int n)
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

    int readSectors(int track, int c, int h, int r, int n, Bytes& out, int length)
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

    int listSectorIds(int track, Bytes& out, int length)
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

private:
    // One sector by ID: the bytes that arrive, and in `report` the stop,
    // the sector and its data size when found. `status` is the sector's
    // drive status when its data arrived in full (up to `limit`), else -1.
    int find(int track, int c, int h, int r, int n, Bytes* out, int limit, int& status)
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

    const std::uint8_t* bytes;
    std::int64_t size;
    bool selected = false;
    std::int64_t diskOffset = 0;
    std::int64_t diskSize = 0;
    std::int64_t table[trackCount] = {};
    int mediaType = -1;
    std::string name;
    int firstSector = 1;
    int lastSector = 16;
};

std::string scratchRoot;
std::string imagePath;
std::string outputDir;
int originalDirectory = -1;

const char* const captureNames[2] = {"stdout.txt", "stderr.txt"};

void removeScratch()
{
    if (!outputDir.empty()) {
        if (DIR* dir = opendir(outputDir.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                    unlink((outputDir + "/" + entry->d_name).c_str());
                }
            }
            closedir(dir);
        }
        rmdir(outputDir.c_str());
    }
    if (!imagePath.empty()) {
        unlink(imagePath.c_str());
    }
    if (!scratchRoot.empty()) {
        for (const char* name : captureNames) {
            unlink((scratchRoot + "/" + name).c_str());
        }
        rmdir(scratchRoot.c_str());
    }
}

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
        violated("the read report is the model's", line);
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

void probeReader(const std::uint8_t* data, std::size_t size)
{
    Model model(data, size);
    D88Image image;
    EXPECT(image.getDiskCount() == 0);
    EXPECT(!image.selectDisk(0));
    EXPECT(image.open(imagePath.c_str()));
    EXPECT(image.getDiskCount() == model.diskCount);
    EXPECT(image.hasMoreDisks() == model.moreDisks);
    EXPECT(image.getFileSize() == static_cast<std::int64_t>(size));
    EXPECT(!image.hasChanged());
    EXPECT(image.getMediaType() == -1);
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
    EXPECT(image.open(nullptr));
    EXPECT(image.getDiskCount() == 0);
}

// The texts the lines of the tool are made of.
const char programName[] = "d88cut";

std::string sectorText(const SectorAddress& s)
{
    return "(track " + std::to_string(s.track) + ", C " + std::to_string(s.c) + ", H " + std::to_string(s.h) +
           ", R " + std::to_string(s.r) + ", N " + std::to_string(s.n) + ")";
}

// "sector (...): REASON" for a run of the cut list that came up short; the
// stops no such run can have get no words.
std::string failureText(const ReadReport& report)
{
    std::string reason;
    switch (report.stop) {
    case ReadReport::trackAbsent:
        reason = "its track is absent from the disk";
        break;
    case ReadReport::trackOutside:
        reason = "its track lies outside the disk";
        break;
    case ReadReport::sectorNotFound:
        reason = "not on its track";
        break;
    case ReadReport::imageEndsBefore:
        reason = "the image ends before it";
        break;
    case ReadReport::sectorShort:
        reason = "holds " + std::to_string(report.dataSize) + " bytes, fewer than the " +
                 std::to_string(128 << report.sector.n) + " of its size code";
        break;
    case ReadReport::imageEndsInside:
        reason = "the image ends inside it";
        break;
    default:
        reason = "<no reason for stop " + std::to_string(static_cast<int>(report.stop)) + ">";
        break;
    }
    return "sector " + sectorText(report.sector) + ": " + reason;
}

std::string statusText(int status)
{
    switch (status) {
    case 0xA0:
        return "a CRC error in the ID field";
    case 0xB0:
        return "a CRC error in the data field";
    case 0xE0:
        return "no address mark";
    case 0xF0:
        return "no data mark";
    default:
        char text[32];
        std::snprintf(text, sizeof text, "drive status 0x%02X", static_cast<unsigned>(status));
        return text;
    }
}

// "sector (...) was read with WORDS[ (and K more damaged sectors)]"
std::string damageText(const ReadReport& report)
{
    std::string text = "sector " + sectorText(report.damaged) + " was read with " + statusText(report.damagedStatus);
    const int more = report.damagedCount - 1;
    if (more > 0) {
        text += " (and " + std::to_string(more) + " more damaged sector" + (more > 1 ? "s" : "") + ")";
    }
    return text;
}

// What the model says the tool reads on one disk, and what it makes of
// the disk when it takes it: the cutting line of each cut delivered in
// full; on standard error the warning of each cut written from damaged
// sectors, then, after the list, one line for each cut not cut, or one line
// for a disk that gave none; and the state of each cut as the table of
// --list gives it. Lines on standard error are given without the
// "PROGRAM: IMAGE: [disk K: ]" in front.
struct DiskRuns {
    bool signature = false;
    // The warning of a damaged identification sector (unforced), or empty.
    std::string idWarning;
    std::vector<Bytes> cutBytes;
    std::vector<bool> delivered;
    bool allDelivered = true;
    std::vector<std::string> out;
    std::vector<std::string> warnings;
    std::vector<std::string> afterList;
    // STATE and DETAIL of each cut's line of the table.
    std::vector<std::pair<std::string, std::string>> listed;
};

DiskRuns modelDisk(Model& model)
{
    const std::vector<fixture::CutSpec>& cuts = fixture::knownCuts();
    DiskRuns disk;
    Bytes id;
    const int idLength = model.readSector(0, 0, 0, 1, 1, &id, 19);
    disk.signature = idLength >= 18 && std::memcmp(id.data() + 1, knownSignature, 17) == 0;
    if (model.report.damagedCount > 0) {
        disk.idWarning = "warning: identification " + damageText(model.report) + "; the disk is taken as the known disk";
    }
    model.setSectorRange(1, 5);
    disk.cutBytes.resize(cuts.size());
    std::string firstFailure;
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        const fixture::CutSpec& cut = cuts[k];
        const int got =
            model.readSectors(cut.track, cut.track >> 1, cut.track & 1, cut.sector, 3, disk.cutBytes[k], cut.size);
        const ReadReport& report = model.report;
        // The model's own promise: a reason exactly for a run that fell
        // short.
        EXPECT((report.stop == ReadReport::complete) == (got == cut.size));
        disk.delivered.push_back(got == cut.size);
        if (got < cut.size) {
            disk.allDelivered = false;
            disk.afterList.push_back(cut.name + " not cut: " + failureText(report));
            disk.listed.emplace_back("not-cut", failureText(report));
            if (k == 0) {
                firstFailure = cut.name + ": " + failureText(report);
            }
            continue;
        }
        disk.out.push_back("cutting ... " + cut.name);
        if (report.damagedCount > 0) {
            disk.warnings.push_back("warning: " + cut.name + ": " + damageText(report) +
                                    "; written as the image holds it");
            disk.listed.emplace_back("damaged", damageText(report));
        } else {
            disk.listed.emplace_back("cut", "");
        }
    }
    if (disk.afterList.size() == cuts.size()) {
        disk.afterList.assign(1, "none of the fifty files could be cut (" + firstFailure + ")");
    }
    return disk;
}

// The image as the tool must see it: every indexed disk in the scan's
// order, whether the index left disks out, and whether the image looks
// like a D88 image (with the words of the verdict).
struct ImageRuns {
    std::vector<DiskRuns> disks;
    bool moreDisks = false;
    bool plausible = true;
    std::string why;
};

// The verdict of the image check, taken on a reader of this target's own.
// `why` has the room the tool gives it, so that a long verdict is cut
// where the tool's line cuts it.
void judgeImage(ImageRuns& runs)
{
    static D88Image reader;
    EXPECT(reader.open(imagePath.c_str()));
    char why[512];
    std::memset(why, 'x', sizeof why);
    runs.plausible = looksLikeD88(reader, why, sizeof why);
    EXPECT(std::memchr(why, '\0', sizeof why) != nullptr);
    runs.why = why;
    // Words exactly for an image that does not look like one, on one line.
    EXPECT(runs.plausible == runs.why.empty());
    EXPECT(runs.why.find('\n') == std::string::npos);
    // A file without a disk header in full is never taken for an image.
    EXPECT(reader.getDiskCount() > 0 || !runs.plausible);
    EXPECT(reader.getDiskCount() == static_cast<int>(runs.disks.size()));
    EXPECT(reader.open(nullptr));
}

ImageRuns modelImage(const std::uint8_t* data, std::size_t size)
{
    Model model(data, size);
    ImageRuns runs;
    runs.moreDisks = model.moreDisks;
    for (int index = 0; index < model.diskCount; ++index) {
        model.select(index);
        runs.disks.push_back(modelDisk(model));
    }
    judgeImage(runs);
    return runs;
}

// What a run of the tool does with the files: cut them (with the
// recognition text and the cutting lines, or quietly, or keeping the files
// that are there), list them, or test them.
enum class Mode { cut, quiet, keep, list, test };

const char* const modeNames[] = {"cut", "quiet", "keep", "list", "test"};

// The exit statuses.
constexpr int statusComplete = 0;
constexpr int statusSomeNotCut = 2;
constexpr int statusNoneTaken = 3;

// "DISK 1 を認識しました." in Shift_JIS, as the C locale gets it.
const char recognitionLine[] = "DISK 1 \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.";

const char listHeader[] = "DISK NAME    SIZE TRACK SECTOR STATE    DETAIL";

std::string padded(const std::string& text, std::size_t width, bool right)
{
    if (text.size() >= width) {
        return text;
    }
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

// A line of the table: the columns under the header's, blanks between
// them, none at the end.
std::string listRow(int disk, const fixture::CutSpec& cut, const std::pair<std::string, std::string>& state)
{
    std::string line = padded(std::to_string(disk), 4, true) + " " + padded(cut.name, 6, false) + " " +
                       padded(std::to_string(cut.size), 5, true) + " " + padded(std::to_string(cut.track), 5, true) +
                       " " + padded(std::to_string(cut.sector), 6, true) + " " + padded(state.first, 8, false) + " " +
                       state.second;
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

// All a run must print and leave behind, and its exit status; the files by
// name, with the bytes of the last disk taken that delivered them.
struct Expectation {
    std::vector<std::string> out;
    std::vector<std::string> err;
    std::map<std::string, const Bytes*> files;
    int status = 0;
};

// The image-level lines first (a forced run on a file that does not look
// like an image, a 65th disk), then each disk taken in turn: the warning of
// a damaged identification sector, then what the mode makes of its cuts.
// After all disks, the line for an image of which no disk was taken; a file
// without a disk gets that line alone. A run that keeps old files runs over
// the files of a cut of the same image: every cut delivered is one of them
// and is kept, with a line that names it (`directory` in front, when given)
// in place of its warning of damage.
Expectation expectRun(const ImageRuns& runs, Mode mode, bool forced, const std::string& directory)
{
    Expectation expected;
    const std::vector<fixture::CutSpec>& cuts = fixture::knownCuts();
    const int count = static_cast<int>(runs.disks.size());
    const std::string image = std::string(programName) + ": " + imagePath + ": ";
    const std::string notD88 = image + "not a D88 image: " + runs.why + "; nothing was cut";
    if (count == 0) {
        expected.err.push_back(notD88);
        expected.status = statusNoneTaken;
        return expected;
    }
    if (forced && !runs.plausible) {
        expected.err.push_back(image + "warning: does not look like a D88 image: " + runs.why +
                               "; cutting it anyway, as asked");
    }
    if (runs.moreDisks) {
        expected.err.push_back(image + "holds more than 64 disks; only the first 64 were read");
    }
    int taken = 0;
    bool someNotCut = false;
    for (int index = 0; index < count; ++index) {
        const DiskRuns& disk = runs.disks[static_cast<std::size_t>(index)];
        if (!forced && !disk.signature) {
            continue;
        }
        ++taken;
        someNotCut = someNotCut || !disk.allDelivered;
        const std::string prefix = count > 1 ? image + "disk " + std::to_string(index + 1) + ": " : image;
        if (!forced && !disk.idWarning.empty()) {
            expected.err.push_back(prefix + disk.idWarning);
        }
        if (mode == Mode::list) {
            if (expected.out.empty()) {
                expected.out.push_back(listHeader);
            }
            for (std::size_t k = 0; k < cuts.size(); ++k) {
                expected.out.push_back(listRow(index + 1, cuts[k], disk.listed[k]));
            }
            continue;
        }
        if (mode == Mode::cut || mode == Mode::keep) {
            expected.out.push_back(recognitionLine);
            expected.out.insert(expected.out.end(), disk.out.begin(), disk.out.end());
        }
        if (mode == Mode::keep) {
            for (std::size_t k = 0; k < cuts.size(); ++k) {
                if (disk.delivered[k]) {
                    expected.err.push_back(std::string(programName) + ": " + directory +
                                           (directory.empty() ? "" : "/") + cuts[k].name +
                                           ": not replaced: a file of that name exists (--keep-old-files)");
                }
            }
        } else {
            for (const std::string& line : disk.warnings) {
                expected.err.push_back(prefix + line);
            }
        }
        for (const std::string& line : disk.afterList) {
            expected.err.push_back(prefix + line);
        }
        if (mode == Mode::test) {
            continue;
        }
        for (std::size_t k = 0; k < cuts.size(); ++k) {
            if (disk.delivered[k]) {
                expected.files[cuts[k].name] = &disk.cutBytes[k];
            }
        }
    }
    if (taken == 0) {
        if (!runs.plausible) {
            expected.err.push_back(notD88);
        } else if (count == 1) {
            expected.err.push_back(image + "its disk is not the known disk; nothing was cut (a second argument of 1 "
                                           "cuts it anyway)");
        } else {
            expected.err.push_back(image + "none of its " + std::to_string(count) +
                                   " disks is the known disk; nothing was cut (a second argument of 1 cuts every "
                                   "disk anyway)");
        }
        expected.status = statusNoneTaken;
    } else {
        expected.status = someNotCut ? statusSomeNotCut : statusComplete;
    }
    return expected;
}

// The command line of the run under way, for the reports of a violation.
std::string runDescription;

// The text, a sequence of whole lines, against the expected lines; on a
// difference both are shown.
void expectLines(const char* stream, const std::string& text, const std::vector<std::string>& expected)
{
    std::vector<std::string_view> lines;
    const std::string_view all = text;
    std::size_t start = 0;
    bool ended = true;
    while (start < all.size()) {
        const std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) {
            ended = false;
            lines.push_back(all.substr(start));
            break;
        }
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    bool same = ended && lines.size() == expected.size();
    for (std::size_t i = 0; same && i < lines.size(); ++i) {
        same = lines[i] == expected[i];
    }
    if (!same) {
        std::fprintf(stderr, "d88cut_fuzz: %s\nd88cut_fuzz: %s of the run, expected:\n", runDescription.c_str(),
                     stream);
        for (const std::string& line : expected) {
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
        std::fprintf(stderr, "d88cut_fuzz: printed:\n");
        for (const std::string_view line : lines) {
            std::fprintf(stderr, "  %.*s\n", static_cast<int>(line.size()), line.data());
        }
        violated("the run prints the lines the model gives", __LINE__);
    }
}

Bytes readWhole(const std::string& path)
{
    Bytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT(file != nullptr);
    unsigned char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return bytes;
}

// The files in `directory` against the expected ones (a directory that is
// not there holds none); with `clear` they are removed afterwards.
void checkOutput(const std::string& directory, const std::map<std::string, const Bytes*>& expected, bool clear)
{
    std::map<std::string, int> tableSize;
    for (const fixture::CutSpec& cut : fixture::knownCuts()) {
        tableSize[cut.name] = cut.size;
    }
    std::set<std::string> seen;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        EXPECT(errno == ENOENT);
        EXPECT(expected.empty());
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = directory + "/" + name;
        // Only the known names, and only those that some disk delivered:
        // no temporary file stays.
        if (tableSize.count(name) == 0 || expected.count(name) == 0) {
            std::fprintf(stderr, "d88cut_fuzz: %s\nd88cut_fuzz: unexpected file %s\n", runDescription.c_str(),
                         name.c_str());
            violated("only the delivered cuts appear in the directory", __LINE__);
        }
        struct stat info;
        EXPECT(lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode));
        EXPECT(info.st_size == tableSize[name]);
        if (readWhole(path) != *expected.at(name)) {
            std::fprintf(stderr, "d88cut_fuzz: %s\nd88cut_fuzz: %s differs from its sectors\n", runDescription.c_str(),
                         name.c_str());
            violated("each file equals its sectors on the last disk that delivered it", __LINE__);
        }
        seen.insert(name);
    }
    closedir(dir);
    EXPECT(seen.size() == expected.size());
    for (const std::string& name : seen) {
        EXPECT(!clear || unlink((directory + "/" + name).c_str()) == 0);
    }
}

// Sends descriptors 1 and 2 into the emptied scratch files.
void catchStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd = 1; fd <= 2; ++fd) {
        Capture& capture = captures[fd - 1];
        EXPECT(ftruncate(capture.file, 0) == 0);
        capture.saved = dup(fd);
        EXPECT(capture.saved >= 0);
    }
    capturing = 1;
    for (int fd = 1; fd <= 2; ++fd) {
        EXPECT(dup2(captures[fd - 1].file, fd) == fd);
    }
}

std::string captured(int fd)
{
    std::string text;
    char chunk[4096];
    off_t at = 0;
    ssize_t got = 0;
    while ((got = pread(captures[fd - 1].file, chunk, sizeof chunk, at)) > 0) {
        text.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
    EXPECT(got == 0);
    return text;
}

// How the command lines of an input are spelled, from its last byte: the
// fuzzer steers it like any other.
struct Spelling {
    bool longNames;      // --force rather than -f, --directory=DIR rather than -C DIR
    bool directory;      // -C DIR rather than a run started in DIR
    bool clustered;      // the short options in one word, -C's value attached
    bool numberAlways;   // the number also where it is not 1 (and forces nothing)
    bool bothForcings;   // -f as well as a number 1
    bool endOfOptions;   // "--" before the image
    bool made;           // -C names a directory two levels below the scratch one, which the tool makes
    bool trailingSlash;  // -C's value ends in '/'
};

Spelling spellingOf(const std::uint8_t* data, std::size_t size)
{
    const int bits = size > 0 ? data[size - 1] : 0;
    return Spelling{(bits & 1) != 0,  (bits & 2) != 0,  (bits & 4) != 0,   (bits & 8) != 0,
                    (bits & 16) != 0, (bits & 32) != 0, (bits & 64) != 0, (bits & 128) != 0};
}

// Where the files of a run go: the directory -C names, or the scratch
// output directory the run starts in.
std::string filesDirectory(const Spelling& spelling)
{
    return spelling.directory && spelling.made ? outputDir + "/made/here" : outputDir;
}

// The directory the lines of a run put in front of a file's name: -C's
// value as given, but for a '/' at its end; none when the run started in
// the output directory.
std::string namedDirectory(const Spelling& spelling)
{
    return spelling.directory ? filesDirectory(spelling) : std::string();
}

// The number after the image: the first bytes of the input as text, up to
// a NUL or 32 bytes.
std::string numberText(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size && i < 32 && data[i] != 0; ++i) {
        text.push_back(static_cast<char>(data[i]));
    }
    return text;
}

// The words of a run's command line. A forced run is forced by the number
// when the input's number text reads as 1, else by -f; an unforced run
// never gets a number 1.
std::vector<std::string> commandLine(Mode mode, bool forced, const Spelling& spelling, const std::string& number)
{
    const bool numberForces = parseForcedDisk(number.c_str()) == 1;
    const bool giveNumber = forced ? numberForces || spelling.numberAlways : !numberForces && spelling.numberAlways;
    const bool giveF = forced && (!numberForces || spelling.bothForcings);
    struct Flag {
        char letter;
        const char* name;
    };
    std::vector<Flag> flags;
    if (mode == Mode::quiet) {
        flags.push_back({'q', "--quiet"});
    } else if (mode == Mode::list) {
        flags.push_back({'l', "--list"});
    } else if (mode == Mode::test) {
        flags.push_back({'t', "--test"});
    } else if (mode == Mode::keep) {
        flags.push_back({'k', "--keep-old-files"});
    }
    if (giveF) {
        flags.push_back({'f', "--force"});
    }
    const std::string directory = filesDirectory(spelling) + (spelling.trailingSlash ? "/" : "");
    std::vector<std::string> words = {programName};
    if (spelling.longNames) {
        for (const Flag& flag : flags) {
            words.push_back(flag.name);
        }
        if (spelling.directory) {
            words.push_back("--directory=" + directory);
        }
    } else if (spelling.clustered && (!flags.empty() || spelling.directory)) {
        std::string word = "-";
        for (const Flag& flag : flags) {
            word.push_back(flag.letter);
        }
        if (spelling.directory) {
            word += "C" + directory;
        }
        words.push_back(word);
    } else {
        for (const Flag& flag : flags) {
            words.push_back(std::string("-") + flag.letter);
        }
        if (spelling.directory) {
            words.push_back("-C");
            words.push_back(directory);
        }
    }
    if (spelling.endOfOptions) {
        words.push_back("--");
    }
    words.push_back(imagePath);
    if (giveNumber) {
        words.push_back(number);
    }
    return words;
}

std::string describe(const std::vector<std::string>& words)
{
    std::string text = "run:";
    for (const std::string& word : words) {
        text += " '";
        for (const char ch : word) {
            if (ch >= 0x20 && ch < 0x7F) {
                text.push_back(ch);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X",
                              static_cast<unsigned>(static_cast<unsigned char>(ch)));
                text += escaped;
            }
        }
        text += "'";
    }
    return text;
}

struct Captured {
    int status;
    std::string out;
    std::string err;
};

// One whole run of the tool, in process, with its streams caught; started
// in the output directory unless the command line names it.
Captured runWith(std::vector<std::string> words, bool startInOutput)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);
    if (startInOutput) {
        EXPECT(chdir(outputDir.c_str()) == 0);
    }
    catchStreams();
    const int status = runTool(static_cast<int>(words.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    releaseStreams(false);
    EXPECT(fchdir(originalDirectory) == 0);
    return Captured{status, captured(1), captured(2)};
}

// Runs the tool in `mode` and holds what it printed, left and returned to
// the model; the files it left are removed unless `clear` is false. The
// streams it printed are returned for comparison between runs.
Captured checkRun(const ImageRuns& runs, Mode mode, bool forced, const Spelling& spelling, const std::string& number,
                  bool clear = true)
{
    const std::vector<std::string> words = commandLine(mode, forced, spelling, number);
    runDescription = describe(words) + " (" + modeNames[static_cast<int>(mode)] + (forced ? ", forced)" : ")");
    const Expectation expected = expectRun(runs, mode, forced, namedDirectory(spelling));
    const Captured got = runWith(words, !spelling.directory);
    expectLines("standard output", got.out, expected.out);
    expectLines("standard error", got.err, expected.err);
    if (got.status != expected.status) {
        std::fprintf(stderr, "d88cut_fuzz: %s\nd88cut_fuzz: exit status %d, the model's %d\n", runDescription.c_str(),
                     got.status, expected.status);
        violated("the exit status is the model's", __LINE__);
    }
    checkOutput(filesDirectory(spelling), expected.files, clear);
    return got;
}

// The number after the image, read from the first bytes of the input as
// text, against the C library's reading of a decimal number, brought into
// the int range.
void checkForcedDiskArgument(const std::uint8_t* data, std::size_t size)
{
    char text[33];
    const std::size_t length = size < 32 ? size : 32;
    std::memcpy(text, data, length);
    text[length] = '\0';
    // strtoll saturates at its own range, far beyond the int range.
    const long long value = std::strtoll(text, nullptr, 10);
    const int expected = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    EXPECT(parseForcedDisk(text) == expected);
}

// A crash inside the tool must still reach the fuzzer's log. The fatal
// signals first give the streams back (with what the tool wrote to standard
// error), then go on to the handler that was there before: the fuzzer's or
// the sanitizer's. Sanitizer reports come through the error summary below.
constexpr int fatalSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV};
struct sigaction previousHandlers[sizeof fatalSignals / sizeof fatalSignals[0]];

void forwardSignal(int signal, siginfo_t* info, void* context)
{
    releaseStreams(true);
    for (std::size_t k = 0; k < sizeof fatalSignals / sizeof fatalSignals[0]; ++k) {
        if (fatalSignals[k] != signal) {
            continue;
        }
        struct sigaction& previous = previousHandlers[k];
        if ((previous.sa_flags & SA_SIGINFO) != 0) {
            previous.sa_sigaction(signal, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
        } else {
            // Delivered again with the default action once this returns.
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
    }
}

// Called on the first input, when the fuzzer's handlers are in place.
void forwardFatalSignals()
{
    for (std::size_t k = 0; k < sizeof fatalSignals / sizeof fatalSignals[0]; ++k) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = forwardSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        EXPECT(sigaction(fatalSignals[k], &action, &previousHandlers[k]) == 0);
    }
}

}  // namespace

// The sanitizers call this once a report is out, before the process dies.
extern "C" void __sanitizer_report_error_summary(const char* summary)
{
    releaseStreams(true);
    const std::size_t length = std::strlen(summary);
    if (write(2, summary, length) == static_cast<ssize_t>(length)) {
        (void)!write(2, "\n", 1);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The Japanese texts follow the locale, read at the first run: the C
    // locale gives the Shift_JIS bytes.
    if (setenv("LC_ALL", "C", 1) != 0) {
        std::perror("d88cut_fuzz: setenv");
        std::abort();
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/d88cut-fuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        std::perror("d88cut_fuzz: mkdtemp");
        std::abort();
    }
    scratchRoot = pattern;
    imagePath = scratchRoot + "/image.d88";
    outputDir = scratchRoot + "/out";
    if (mkdir(outputDir.c_str(), 0700) != 0) {
        std::perror("d88cut_fuzz: mkdir");
        std::abort();
    }
    originalDirectory = open(".", O_RDONLY | O_DIRECTORY);
    if (originalDirectory < 0) {
        std::perror("d88cut_fuzz: open .");
        std::abort();
    }
    std::atexit(removeScratch);
    for (int i = 0; i < 2; ++i) {
        const std::string path = scratchRoot + "/" + captureNames[i];
        captures[i].file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        if (captures[i].file < 0) {
            std::perror("d88cut_fuzz: capture file");
            std::abort();
        }
    }
    if (fileno(stdout) != 1 || fileno(stderr) != 2) {
        std::fprintf(stderr, "d88cut_fuzz: standard output and standard error are not descriptors 1 and 2\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool forwarding = (forwardFatalSignals(), true);
    (void)forwarding;

    std::FILE* file = std::fopen(imagePath.c_str(), "wb");
    EXPECT(file != nullptr);
    EXPECT(size == 0 || std::fwrite(data, 1, size, file) == size);
    EXPECT(std::fclose(file) == 0);

    checkForcedDiskArgument(data, size);
    probeReader(data, size);

    // The process-wide reader is still open on the previous input, with a
    // disk of it selected: nothing of that disk may be read through the new
    // image before a selection.
    EXPECT(diskImage.open(imagePath.c_str()));
    {
        unsigned char bytes[1024];
        EXPECT(diskImage.readSector(0, 0, 0, 1, 1, bytes, 19) == 0);
        EXPECT(diskImage.getReadReport().stop == ReadReport::noDisk);
        EXPECT(diskImage.readSectors(65, 32, 1, 1, 3, bytes, 1024) == 0);
        EXPECT(diskImage.getReadReport().stop == ReadReport::noDisk);
        EXPECT(diskImage.listSectorIds(0, bytes, 1024) == 0);
    }
    // Every input unforced and forced, each way: tested, listed, quietly
    // cut and cut (and, forced, cut again keeping the files of that cut). A
    // test and a listing make no directory and write no file, a cut makes
    // it only once it takes a disk; a test and a quiet cut print on
    // standard error what the cut printed there.
    const ImageRuns runs = modelImage(data, size);
    const Spelling spelling = spellingOf(data, size);
    const std::string number = numberText(data, size);
    for (const bool forced : {false, true}) {
        const Captured test = checkRun(runs, Mode::test, forced, spelling, number);
        checkRun(runs, Mode::list, forced, spelling, number);
        if (spelling.directory && spelling.made) {
            EXPECT(access((outputDir + "/made").c_str(), F_OK) != 0 && errno == ENOENT);
        }
        const Captured quiet = checkRun(runs, Mode::quiet, forced, spelling, number);
        const Captured cut = checkRun(runs, Mode::cut, forced, spelling, number, !forced);
        if (test.err != cut.err || quiet.err != cut.err) {
            violated("standard error of a test or a quiet cut is the cut's", __LINE__);
        }
        if (forced) {
            checkRun(runs, Mode::keep, forced, spelling, number);
        }
        if (spelling.directory && spelling.made) {
            // Made by the cuts once they took a disk, with nothing left in
            // it; a file that gave no disk leaves no directory.
            bool taken = false;
            for (const DiskRuns& disk : runs.disks) {
                taken = taken || forced || disk.signature;
            }
            if (taken) {
                EXPECT(rmdir((outputDir + "/made/here").c_str()) == 0);
                EXPECT(rmdir((outputDir + "/made").c_str()) == 0);
            } else {
                EXPECT(access((outputDir + "/made").c_str(), F_OK) != 0 && errno == ENOENT);
            }
        }
        checkOutput(outputDir, {}, true);
    }
    return 0;
}
