// libFuzzer target for the whole reading and cutting surface.
//
// Each input is written to a scratch file and read as a D88 image:
//  - through a D88Image of its own: open, every disk selected (and a few
//    indexes that are not disks), every track listed, the first and last
//    listed sector of each track read singly with limits below, at and above
//    its data size, and runs read from them with a few sector ranges and
//    lengths. Every result is checked against a model of the reader that
//    works on the input bytes in memory, and every buffer is guarded on both
//    sides, so that a write outside the bytes asked for shows at once;
//  - through the process-wide reader, by the scan (unforced and forced) in a
//    scratch directory, after which the directory must hold exactly the cuts
//    that some recognised disk delivered in full, each with the bytes of the
//    last such disk, read again through a second, independent reader.
// The first bytes of the input also serve as the tool's second argument, read
// as a number. A violated contract aborts, which libFuzzer reports as a
// crash.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cutter.h"
#include "d88_image.h"
#include "d88_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void violated(const char* what, int line)
{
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
// the reader; the scan is not limited. Keeps each input fast.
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

// The reader's contract, on the image bytes in memory: the index, the
// selection, single-sector reads, runs and listings. Results are what the
// reader must return; data is what must arrive in the buffer.
class Model {
public:
    Model(const std::uint8_t* bytes, std::size_t size) : bytes(bytes), size(static_cast<std::int64_t>(size))
    {
        std::int64_t position = 0;
        while (diskCount < maxIndexedDisks) {
            if (position + diskHeaderSize > this->size) {
                break;
            }
            diskOffsets[diskCount++] = position;
            position += le32(bytes + position + 0x1C);
            if (position > maxPosition) {
                break;
            }
        }
    }

    int diskCount = 0;
    std::int64_t diskOffsets[maxIndexedDisks] = {};
    long steps = 0;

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

    bool trackStart(int track, std::int64_t& position) const
    {
        if (!selected || track < 0 || track >= trackCount) {
            return false;
        }
        const std::int64_t entry = table[track];
        if (entry <= 0 || entry > diskSize) {
            return false;
        }
        position = diskOffset + entry;
        return position <= maxPosition;
    }

    // Data size of the sector readSector finds, or -1.
    int readSector(int track, int c, int h, int r, int n, Bytes* out, int limit)
    {
        std::int64_t position = 0;
        if (limit < 0 || !trackStart(track, position)) {
            return 0;
        }
        std::uint8_t header[sectorHeaderSize];
        for (long i = 0;; ++i) {
            ++steps;
            if (readAt(position, header, sectorHeaderSize) < sectorHeaderSize) {
                return 0;
            }
            const long count = static_cast<long>(le16(header + 4));
            const int dataSize = static_cast<int>(le16(header + 14));
            if (count == 0) {
                return 0;
            }
            position += sectorHeaderSize;
            if (header[0] == c && header[1] == h && header[2] == r && header[3] == n) {
                const int length = dataSize < limit ? dataSize : limit;
                if (out != nullptr) {
                    out->assign(static_cast<std::size_t>(length), 0);
                }
                const int got = readAt(position, out != nullptr ? out->data() : nullptr, length);
                if (out != nullptr) {
                    out->resize(static_cast<std::size_t>(got));
                }
                return got;
            }
            position += dataSize;
            if (i >= count - 1) {
                return 0;
            }
        }
    }

    // Data size of the first record with this ID that a read would find
    // (for choosing limits around it), or -1.
    int dataSizeOf(int track, int c, int h, int r, int n)
    {
        std::int64_t position = 0;
        if (!trackStart(track, position)) {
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
            return 0;
        }
        const int fullStep = 128 << n;
        int delivered = 0;
        Bytes part;
        while (delivered < length) {
            const int step = fullStep < length - delivered ? fullStep : length - delivered;
            const int got = readSector(track, c, h, r, n, &part, step);
            // Bytes of a step that came up short are no part of the result.
            if (got < step) {
                return delivered;
            }
            out.insert(out.end(), part.begin(), part.end());
            delivered += step;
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
        return delivered;
    }

    int listSectorIds(int track, Bytes& out, int length)
    {
        out.clear();
        std::int64_t position = 0;
        if (length < 0 || !trackStart(track, position)) {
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
}

// Returns the listing (as the model has it) for `track`.
Bytes checkListing(D88Image& image, Model& model, int track, bool allLengths)
{
    Bytes full;
    static const int someLengths[] = {1024};
    static const int allOfThem[] = {-1, 0, 3, 4, 5, 8, 1024};
    const int* lengths = allLengths ? allOfThem : someLengths;
    const int lengthCount = allLengths ? 7 : 1;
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
            const bool present = model.trackStart(track, position);
            probeTrack(image, model, track, present && !edgesDone);
            edgesDone = edgesDone || present;
        }
    }
    EXPECT(image.open(nullptr));
    EXPECT(image.getDiskCount() == 0);
}

// The cuts each scan must leave in the directory, [0] unforced and [1]
// forced: for each known name, the bytes of the last recognised disk whose
// run for it came out whole, read through a reader of its own.
struct ExpectedCuts {
    std::map<std::string, Bytes> byScan[2];
};

ExpectedCuts expectedCuts()
{
    ExpectedCuts expected;
    D88Image second;
    EXPECT(second.open(imagePath.c_str()));
    std::vector<unsigned char> buffer(8192);
    for (int index = 0; index < second.getDiskCount(); ++index) {
        EXPECT(second.selectDisk(index));
        const int idLength = second.readSector(0, 0, 0, 1, 1, buffer.data(), 19);
        const bool signature = idLength >= 18 && std::memcmp(buffer.data() + 1, knownSignature, 17) == 0;
        second.setSectorRange(1, 5);
        for (const fixture::CutSpec& cut : fixture::knownCuts()) {
            const int got =
                second.readSectors(cut.track, cut.track >> 1, cut.track & 1, cut.sector, 3, buffer.data(), cut.size);
            if (got == cut.size) {
                const Bytes bytes(buffer.begin(), buffer.begin() + cut.size);
                if (signature) {
                    expected.byScan[0][cut.name] = bytes;
                }
                expected.byScan[1][cut.name] = bytes;
            }
        }
    }
    return expected;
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

void checkAndClearOutput(const std::map<std::string, Bytes>& expected)
{
    std::map<std::string, int> tableSize;
    for (const fixture::CutSpec& cut : fixture::knownCuts()) {
        tableSize[cut.name] = cut.size;
    }
    std::set<std::string> seen;
    DIR* dir = opendir(outputDir.c_str());
    EXPECT(dir != nullptr);
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = outputDir + "/" + name;
        // Only the known names, and only those that some disk delivered.
        if (tableSize.count(name) == 0 || expected.count(name) == 0) {
            std::fprintf(stderr, "d88cut_fuzz: unexpected file %s\n", name.c_str());
            violated("only the delivered cuts appear in the directory", __LINE__);
        }
        struct stat info;
        EXPECT(lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode));
        EXPECT(info.st_size == tableSize[name]);
        if (readWhole(path) != expected.at(name)) {
            std::fprintf(stderr, "d88cut_fuzz: %s differs from its sectors\n", name.c_str());
            violated("each file equals its sectors on the last disk that delivered it", __LINE__);
        }
        seen.insert(name);
    }
    closedir(dir);
    EXPECT(seen.size() == expected.size());
    for (const std::string& name : seen) {
        EXPECT(unlink((outputDir + "/" + name).c_str()) == 0);
    }
}

void checkScan(bool forced, const std::map<std::string, Bytes>& expected)
{
    EXPECT(chdir(outputDir.c_str()) == 0);
    const bool allWritten = scanDisks(forced);
    std::fflush(stdout);
    EXPECT(fchdir(originalDirectory) == 0);
    EXPECT(allWritten);
    checkAndClearOutput(expected);
}

// The second argument of the tool, read from the first bytes of the input
// as text, against the C library's reading of a decimal number, brought
// into the int range.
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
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
    // The scan prints its progress; the fuzzer's own output is on stderr.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::perror("d88cut_fuzz: /dev/null");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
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
        EXPECT(diskImage.readSectors(65, 32, 1, 1, 3, bytes, 1024) == 0);
        EXPECT(diskImage.listSectorIds(0, bytes, 1024) == 0);
    }
    const ExpectedCuts expected = expectedCuts();
    checkScan(false, expected.byScan[0]);
    checkScan(true, expected.byScan[1]);
    return 0;
}
