// The image reader: opening and indexing, selecting a disk, and reading one
// sector by its ID.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstring>

#include "d88_image.h"
#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using fixture::Sector;

namespace {

Sector makeSector(int c, int h, int r, int n, Bytes data)
{
    Sector sector;
    sector.c = c;
    sector.h = h;
    sector.r = r;
    sector.n = n;
    sector.data = std::move(data);
    return sector;
}

Sector filled(int c, int h, int r, int n, int size, std::uint8_t value)
{
    return makeSector(c, h, r, n, Bytes(static_cast<std::size_t>(size), value));
}

Disk namedDisk(const std::string& name)
{
    Disk disk;
    disk.name = name;
    return disk;
}

class ImageTest : public support::ToolRun {
protected:
    bool openBytes(const Bytes& bytes)
    {
        return image.open(put(bytes).c_str());
    }

    D88Image image;
};

// The number of descriptors open in this process, found by asking each of
// the first 4,096 whether it is open (so it needs no /proc).
int openDescriptors()
{
    int count = 0;
    for (int fd = 0; fd < 4096; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) {
            ++count;
        }
    }
    return count;
}

}  // namespace

TEST_F(ImageTest, IndexesTheDisksOfAnImage)
{
    const Bytes oneDisk = fixture::build(namedDisk("A"));
    struct Case {
        const char* what;
        Bytes bytes;
        int diskCount;
    };
    Bytes three;
    for (const char* name : {"A", "B", "C"}) {
        fixture::append(three, fixture::build(namedDisk(name)));
    }
    Bytes seventy;
    for (int i = 0; i < 70; ++i) {
        fixture::append(seventy, oneDisk);
    }
    Bytes threeAndAPiece = three;
    threeAndAPiece.insert(threeAndAPiece.end(), oneDisk.begin(), oneDisk.begin() + 687);
    const Case cases[] = {
        {"empty file", {}, 0},
        {"shorter than a header", Bytes(687, 0), 0},
        {"exactly one header", Bytes(688, 0x41), 1},  // size field 0x41414141: next disk beyond the file
        {"three disks", three, 3},
        {"a truncated fourth header", threeAndAPiece, 3},
        {"more than 64 disks", seventy, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openBytes(c.bytes));
        EXPECT_EQ(image.getDiskCount(), c.diskCount);
    }
}

TEST_F(ImageTest, DiskSizesThatStopOrRepeatTheIndex)
{
    // A size smaller than a disk header (0 included) ends the index with
    // this disk, even when more bytes follow.
    for (std::uint32_t size : {0u, 1u, 687u}) {
        SCOPED_TRACE(size);
        Disk zero = namedDisk("ZERO");
        zero.diskSize = size;
        Bytes bytes = fixture::build(zero);
        fixture::append(bytes, fixture::build(namedDisk("NEXT")));
        ASSERT_TRUE(openBytes(bytes));
        EXPECT_EQ(image.getDiskCount(), 1);
        EXPECT_FALSE(image.hasMoreDisks());
        ASSERT_TRUE(image.selectDisk(0));
        EXPECT_STREQ(image.getDiskName(), "ZERO");
        EXPECT_FALSE(image.selectDisk(1));
    }
    // 64 disks are indexed; a 65th header is noticed, a shorter tail is not.
    for (const int extra : {DiskHeader::size, DiskHeader::size - 1}) {
        SCOPED_TRACE(extra);
        Bytes bytes;
        for (int i = 0; i < 64; ++i) {
            fixture::append(bytes, fixture::build(namedDisk("D" + std::to_string(i))));
        }
        const Bytes more = fixture::build(namedDisk("MORE"));
        bytes.insert(bytes.end(), more.begin(), more.begin() + extra);
        ASSERT_TRUE(openBytes(bytes));
        EXPECT_EQ(image.getDiskCount(), 64);
        EXPECT_EQ(image.hasMoreDisks(), extra == DiskHeader::size);
    }

    // A size of 2^31 or more puts the next disk past what can be addressed:
    // the index ends with this disk, which is kept. Read as a signed value
    // it would step back into the file and index garbage.
    for (std::uint32_t size : {0x80000000u, 0xFFFFFFFFu, 0xFFFFFD50u}) {
        SCOPED_TRACE(size);
        Disk big = namedDisk("BIG");
        big.diskSize = size;
        Bytes bytes = fixture::build(big);
        fixture::append(bytes, fixture::build(namedDisk("NEXT")));
        ASSERT_TRUE(openBytes(bytes));
        EXPECT_EQ(image.getDiskCount(), 1);
        ASSERT_TRUE(image.selectDisk(0));
        EXPECT_STREQ(image.getDiskName(), "BIG");
    }
}

TEST_F(ImageTest, OpenFailsOnWhatIsNotAReadableFile)
{
    EXPECT_FALSE(image.open(images.file("missing.d88").c_str()));
    EXPECT_FALSE(image.open(images.path().c_str()));
    EXPECT_EQ(image.getDiskCount(), 0);
    EXPECT_FALSE(image.selectDisk(0));
}

TEST_F(ImageTest, ReopeningClosesTheImageBefore)
{
    const std::string a = put(fixture::build(namedDisk("A")), "a.d88");
    Bytes two = fixture::build(namedDisk("B1"));
    fixture::append(two, fixture::build(namedDisk("B2")));
    const std::string b = put(two, "b.d88");

    ASSERT_TRUE(image.open(a.c_str()));
    const int before = openDescriptors();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(image.open(i % 2 ? a.c_str() : b.c_str()));
    }
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(image.getDiskCount(), 1);

    ASSERT_TRUE(image.open(b.c_str()));
    EXPECT_EQ(image.getDiskCount(), 2);
    ASSERT_TRUE(image.selectDisk(1));
    EXPECT_STREQ(image.getDiskName(), "B2");

    // A failed open closes the image that was open.
    EXPECT_FALSE(image.open(images.file("missing.d88").c_str()));
    EXPECT_EQ(image.getDiskCount(), 0);
    EXPECT_FALSE(image.selectDisk(0));
    EXPECT_EQ(openDescriptors(), before - 1);
}

TEST_F(ImageTest, SelectDiskTakesNameAndMediaType)
{
    Disk first = namedDisk("SIXTEEN CHARS!!!");  // 16 characters, no NUL in the field
    first.mediaType = 0x20;
    Disk second = namedDisk(std::string("AB\0CD", 5));
    second.mediaType = 0xFF;
    Bytes bytes = fixture::build(first);
    fixture::append(bytes, fixture::build(second));

    EXPECT_FALSE(image.selectDisk(0));  // no image open
    EXPECT_EQ(image.getMediaType(), -1);
    ASSERT_TRUE(openBytes(bytes));
    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_STREQ(image.getDiskName(), "SIXTEEN CHARS!!!");
    EXPECT_EQ(image.getMediaType(), 0x20);
    ASSERT_TRUE(image.selectDisk(1));
    EXPECT_STREQ(image.getDiskName(), "AB");
    EXPECT_EQ(std::memcmp(image.getDiskName(), "AB\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 17), 0);
    EXPECT_EQ(image.getMediaType(), 0xFF);

    for (int bad : {2, -1, 64}) {
        EXPECT_FALSE(image.selectDisk(bad));
        EXPECT_STREQ(image.getDiskName(), "");
        EXPECT_EQ(image.getMediaType(), -1);
    }

    // Closing keeps the last selection's name; selecting then fails and
    // changes nothing.
    ASSERT_TRUE(image.selectDisk(0));
    ASSERT_TRUE(image.open(nullptr));
    EXPECT_EQ(image.getMediaType(), -1);
    EXPECT_FALSE(image.selectDisk(0));
    EXPECT_STREQ(image.getDiskName(), "SIXTEEN CHARS!!!");
}

TEST_F(ImageTest, NoReadsWithoutASelection)
{
    Disk disk;
    disk.tracks[0].push_back(filled(0, 0, 1, 1, 256, 0x11));
    ASSERT_TRUE(openBytes(fixture::build(disk)));
    unsigned char buffer[256];
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);  // before any selection
    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_FALSE(image.selectDisk(1));
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);  // selection cleared

    // A newly opened image reads nothing of the last image's selection.
    ASSERT_TRUE(image.selectDisk(0));
    ASSERT_TRUE(openBytes(fixture::build(disk)));
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
}

// One row: a disk, a read, and what the read must return and deliver.
struct ReadCase {
    const char* what;
    Disk disk;
    int track;
    int c, h, r, n;
    int limit;
    int expected;
    std::uint8_t fill;  // value of the delivered bytes
};

TEST_F(ImageTest, ReadSectorFindsTheRightRecord)
{
    std::vector<ReadCase> cases;
    auto base = [] {
        Disk disk;
        disk.tracks[3] = {filled(1, 1, 1, 1, 256, 0x01), filled(1, 1, 2, 1, 256, 0x02), filled(1, 1, 3, 2, 512, 0x03)};
        return disk;
    };
    cases.push_back({"first record", base(), 3, 1, 1, 1, 1, 256, 256, 0x01});
    cases.push_back({"last record", base(), 3, 1, 1, 3, 2, 1000, 512, 0x03});
    cases.push_back({"limit below the data size", base(), 3, 1, 1, 2, 1, 19, 19, 0x02});
    cases.push_back({"limit 0", base(), 3, 1, 1, 2, 1, 0, 0, 0});
    cases.push_back({"other N", base(), 3, 1, 1, 3, 1, 512, 0, 0});
    cases.push_back({"other C", base(), 3, 0, 1, 1, 1, 256, 0, 0});
    cases.push_back({"other H", base(), 3, 1, 0, 1, 1, 256, 0, 0});
    cases.push_back({"no such R", base(), 3, 1, 1, 4, 1, 256, 0, 0});
    cases.push_back({"other track", base(), 2, 1, 1, 1, 1, 256, 0, 0});
    cases.push_back({"track 164", base(), 164, 1, 1, 1, 1, 256, 0, 0});
    cases.push_back({"negative track", base(), -1, 1, 1, 1, 1, 256, 0, 0});
    {
        Disk disk = base();
        disk.tracks[3].insert(disk.tracks[3].begin() + 1, filled(1, 1, 3, 2, 512, 0x33));
        cases.push_back({"duplicate ID: the earlier record wins", disk, 3, 1, 1, 3, 2, 512, 512, 0x33});
    }
    {
        Disk disk = base();
        disk.tracks[3][1].dataSize = 300;  // stored larger than nominal: read as stored
        disk.tracks[3][1].data.resize(300, 0x02);
        cases.push_back({"data larger than 128 << N", disk, 3, 1, 1, 2, 1, 1000, 300, 0x02});
    }
    {
        // Three sectors by the headers; a fourth record past them is never
        // reached.
        Disk disk = base();
        disk.tracks[3].push_back(filled(1, 1, 9, 1, 256, 0x09));
        for (int i = 0; i < 3; ++i) {
            disk.tracks[3][static_cast<std::size_t>(i)].count = 3;
        }
        disk.tracks[3][3].count = 4;
        cases.push_back({"count ends the walk", disk, 3, 1, 1, 9, 1, 256, 0, 0});
    }
    {
        // The second header says the track has one sector; the walk, now
        // past its own last record, stops instead of reading on.
        Disk disk = base();
        disk.tracks[3][0].count = 5;
        disk.tracks[3][1].count = 1;
        disk.tracks[3][2].count = 5;
        cases.push_back({"headers that disagree", disk, 3, 1, 1, 3, 2, 512, 0, 0});
    }
    {
        Disk disk = base();
        disk.tracks[3][0].count = 0;
        cases.push_back({"count 0 is never matched", disk, 3, 1, 1, 1, 1, 256, 0, 0});
        cases.push_back({"count 0 ends the walk", disk, 3, 1, 1, 2, 1, 256, 0, 0});
    }
    {
        Disk disk = base();
        disk.trackEntry[3] = 0;
        cases.push_back({"entry 0: absent although records exist", disk, 3, 1, 1, 1, 1, 256, 0, 0});
    }
    {
        // Track 3's records lie past the disk size: the size field says the
        // disk ends where the track starts.
        Disk disk = base();
        disk.diskSize = fixture::laidOutEntry(disk, 3);
        cases.push_back({"entry equal to the disk size", disk, 3, 1, 1, 1, 1, 256, 256, 0x01});
        disk.diskSize = fixture::laidOutEntry(disk, 3) - 1;
        cases.push_back({"entry one past the disk size", disk, 3, 1, 1, 1, 1, 256, 0, 0});
    }
    {
        Disk disk = base();
        disk.trackEntry[3] = 0x80000000u;
        disk.diskSize = 0xFFFFFFFFu;  // -1 as signed: every positive entry is past it
        cases.push_back({"entry of 2^31 with a size of 2^32 - 1", disk, 3, 1, 1, 1, 1, 256, 0, 0});
        disk.diskSize = 0x7FFFFFFFu;
        disk.trackEntry[3] = 0x7FFFFFFFu;
        cases.push_back({"entry at the end of the addressable range", disk, 3, 1, 1, 1, 1, 256, 0, 0});
    }

    for (const ReadCase& c : cases) {
        for (const bool told : {false, true}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(told ? "told beforehand" : "not told");
            ASSERT_TRUE(openBytes(fixture::build(c.disk)));
            if (told) {
                const SectorAddress wanted = {c.track, c.c, c.h, c.r, c.n};
                image.planLookups(&wanted, 1, 1);
            }
            ASSERT_TRUE(image.selectDisk(0));
            unsigned char buffer[1024];
            std::memset(buffer, 0xEE, sizeof buffer);
            EXPECT_EQ(image.readSector(c.track, c.c, c.h, c.r, c.n, buffer, c.limit), c.expected);
            for (int i = 0; i < c.expected; ++i) {
                ASSERT_EQ(buffer[i], c.fill) << "byte " << i;
            }
            EXPECT_EQ(buffer[c.expected], 0xEE) << "byte past the result written";
        }
    }
}

TEST_F(ImageTest, ReadSectorCountsOnlyTheBytesThatArrived)
{
    Disk disk;
    disk.tracks[0] = {filled(0, 0, 1, 1, 256, 0x01), filled(0, 0, 2, 1, 256, 0x02)};
    const Bytes whole = fixture::build(disk);
    unsigned char buffer[256];

    // The image ends 10 bytes into the second sector's data.
    Bytes cut(whole.begin(), whole.end() - 246);
    ASSERT_TRUE(openBytes(cut));
    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer, 256), 10);
    EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer, 5), 5);

    // The image ends inside the second sector's header.
    Bytes shortHeader(whole.begin(), whole.end() - 256 - 6);
    ASSERT_TRUE(openBytes(shortHeader));
    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer, 256), 0);
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
}

TEST_F(ImageTest, SecondDiskReadsRelativeToItsStart)
{
    Disk a;
    a.tracks[0].push_back(filled(0, 0, 1, 1, 256, 0xAA));
    Disk b;
    b.tracks[0].push_back(filled(0, 0, 1, 1, 256, 0xBB));
    Bytes bytes = fixture::build(a);
    fixture::append(bytes, fixture::build(b));
    ASSERT_TRUE(openBytes(bytes));
    ASSERT_EQ(image.getDiskCount(), 2);
    unsigned char buffer[256];
    ASSERT_TRUE(image.selectDisk(1));
    ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[0], 0xBB);
    ASSERT_TRUE(image.selectDisk(0));
    ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[255], 0xAA);
}

// A lookup after others on the same bytes: every answer is what a walk of
// its own through the track would give, whatever was walked before.
TEST_F(ImageTest, LaterLookupsAnswerAsTheFirstWould)
{
    struct Lookup {
        int disk;
        int track;
        int c, h, r, n;
        int limit;
        int expected;
        ReadReport::Stop stop;
        std::uint8_t fill;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<Lookup> lookups;
    };
    const auto notFound = ReadReport::sectorNotFound;
    const auto complete = ReadReport::complete;
    std::vector<Case> cases;
    {
        Disk disk;
        disk.tracks[3] = {filled(1, 1, 1, 1, 256, 0x01), filled(1, 1, 2, 1, 256, 0x02),
                          filled(1, 1, 1, 1, 256, 0x11), filled(1, 1, 3, 1, 256, 0x03)};
        cases.push_back({"a duplicate ID: the earlier record, every time",
                         fixture::build(disk),
                         {{0, 3, 1, 1, 3, 1, 256, 256, complete, 0x03},
                          {0, 3, 1, 1, 1, 1, 256, 256, complete, 0x01},
                          {0, 3, 1, 1, 2, 1, 256, 256, complete, 0x02},
                          {0, 3, 1, 1, 1, 1, 256, 256, complete, 0x01}}});
    }
    {
        // Four records, counts that say two: the walk ends at the second.
        Disk disk;
        disk.tracks[3] = {filled(1, 1, 1, 1, 256, 0x01), filled(1, 1, 2, 1, 256, 0x02),
                          filled(1, 1, 3, 1, 256, 0x03), filled(1, 1, 4, 1, 256, 0x04)};
        for (Sector& s : disk.tracks[3]) {
            s.count = 2;
        }
        cases.push_back({"a count that disagrees with the records",
                         fixture::build(disk),
                         {{0, 3, 1, 1, 2, 1, 256, 256, complete, 0x02},
                          {0, 3, 1, 1, 4, 1, 256, 0, notFound, 0},
                          {0, 3, 1, 1, 3, 1, 256, 0, notFound, 0},
                          {0, 3, 1, 1, 1, 1, 256, 256, complete, 0x01}}});
    }
    {
        // Track 3's last record crosses the first disk's end: its data runs
        // into the second disk's header. The second disk's last record
        // crosses the end of the image.
        Disk first;
        first.tracks[3] = {filled(1, 1, 1, 1, 256, 0x01), filled(1, 1, 2, 1, 256, 0x02)};
        first.diskSize = fixture::laidOutEntry(first, 3) + 16 + 256 + 16 + 100;
        Bytes bytes = fixture::build(first);
        bytes.resize(*first.diskSize);
        Disk second;
        second.tracks[3] = {filled(1, 1, 1, 1, 256, 0x21), filled(1, 1, 2, 1, 256, 0x22)};
        for (Sector& s : second.tracks[3]) {
            s.count = 3;
        }
        Bytes more = fixture::build(second);
        more.resize(more.size() - 56);
        fixture::append(bytes, more);
        cases.push_back({"a record crossing the disk's end",
                         bytes,
                         {{0, 3, 1, 1, 2, 1, 100, 100, complete, 0x02},
                          {1, 3, 1, 1, 2, 1, 256, 200, ReadReport::imageEndsInside, 0x22},
                          {0, 3, 1, 1, 3, 1, 256, 0, notFound, 0},
                          {1, 3, 1, 1, 3, 1, 256, 0, ReadReport::imageEndsBefore, 0},
                          {1, 3, 1, 1, 1, 1, 256, 256, complete, 0x21},
                          {0, 3, 1, 1, 2, 1, 100, 100, complete, 0x02}}});
    }
    for (const bool firstDiskFirst : {true, false}) {
        // The first disk is a header alone, whose size field says 688 and
        // whose tracks all start where it ends: at the second disk's
        // header. Read as a record, that header's name steps over the rest
        // of it to the second disk's own track 0. Both disks' walks cover
        // the same records, the first disk's one record later: by counts
        // of 2 it ends a record sooner.
        Disk first;
        first.trackEntry.fill(DiskHeader::size);
        first.diskSize = DiskHeader::size;
        Disk second;
        second.name.assign("CHN\0\xFF\xFF" "chained.", 14);
        second.name.push_back(static_cast<char>((DiskHeader::size - 16) & 0xFF));
        second.name.push_back(static_cast<char>((DiskHeader::size - 16) >> 8));
        second.tracks[0] = {filled(0, 0, 1, 1, 256, 0x01), filled(0, 0, 2, 1, 256, 0x02)};
        Bytes bytes = fixture::build(first);
        fixture::append(bytes, fixture::build(second));
        std::vector<Lookup> lookups = {{0, 0, 0, 0, 1, 1, 256, 256, complete, 0x01},
                                       {0, 7, 0, 0, 2, 1, 256, 0, notFound, 0},
                                       {1, 0, 0, 0, 2, 1, 256, 256, complete, 0x02},
                                       {1, 0, 0, 0, 1, 1, 256, 256, complete, 0x01}};
        if (!firstDiskFirst) {
            std::swap(lookups[0], lookups[2]);
            std::swap(lookups[1], lookups[3]);
        }
        cases.push_back({firstDiskFirst ? "two disks sharing a track, the outer one read first"
                                        : "two disks sharing a track, the inner one read first",
                         bytes, lookups});
    }
    {
        // Every track of a disk starts at one run of records.
        Disk disk;
        disk.tracks[0] = {filled(0, 0, 1, 1, 256, 0x01), filled(0, 1, 1, 1, 256, 0x02),
                          filled(7, 1, 3, 3, 256, 0x03)};
        disk.trackEntry.fill(DiskHeader::size);
        cases.push_back({"tracks of one disk sharing their records",
                         fixture::build(disk),
                         {{0, 15, 7, 1, 3, 3, 256, 256, complete, 0x03},
                          {0, 0, 0, 0, 1, 1, 256, 256, complete, 0x01},
                          {0, 163, 0, 1, 1, 1, 256, 256, complete, 0x02},
                          {0, 1, 0, 1, 2, 1, 256, 0, notFound, 0}}});
    }

    for (const bool outerFirst : {true, false}) {
        // Track 5 starts at a record of its own that steps onto a run of
        // three, which track 6 starts at; every count says three, so track
        // 5 ends at the run's second record and track 6 at its third. The
        // walk read second takes the first one's records from where they
        // meet, each by its own numbering.
        Disk disk;
        disk.tracks[0] = {filled(2, 0, 1, 1, 256, 0x01), filled(2, 0, 2, 1, 256, 0x02),
                          filled(2, 0, 3, 1, 256, 0x03), filled(2, 0, 4, 1, 256, 0x04)};
        for (Sector& s : disk.tracks[0]) {
            s.count = 3;
        }
        disk.trackEntry[5] = static_cast<std::uint32_t>(fixture::recordOffset(disk, 0, 1));
        disk.trackEntry[6] = static_cast<std::uint32_t>(fixture::recordOffset(disk, 0, 2));
        const std::vector<Lookup> outer = {{0, 5, 2, 0, 2, 1, 256, 256, complete, 0x02},
                                           {0, 6, 2, 0, 4, 1, 256, 256, complete, 0x04},
                                           {0, 5, 2, 0, 4, 1, 256, 0, notFound, 0},
                                           {0, 6, 2, 0, 1, 1, 256, 0, notFound, 0},
                                           {0, 5, 2, 0, 3, 1, 256, 256, complete, 0x03}};
        const std::vector<Lookup> inner = {{0, 6, 2, 0, 3, 1, 256, 256, complete, 0x03},
                                           {0, 5, 2, 0, 4, 1, 256, 0, notFound, 0},
                                           {0, 6, 2, 0, 4, 1, 256, 256, complete, 0x04},
                                           {0, 5, 2, 0, 1, 1, 256, 256, complete, 0x01},
                                           {0, 6, 2, 0, 2, 1, 256, 256, complete, 0x02}};
        cases.push_back({outerFirst ? "walks meeting mid-track, the one meeting later read first"
                                    : "walks meeting mid-track, the one meeting sooner read first",
                         fixture::build(disk), outerFirst ? outer : inner});
    }
    {
        // Six tracks of 60,000 records each, the last of each its own: more
        // than the notes hold at once. Tracks read again after others
        // pushed them out are walked again, with the same answers.
        Disk disk;
        for (int t = 0; t < 6; ++t) {
            Sector empty = filled(0xFF, 0xFF, 0xFF, 0xFF, 0, 0);
            empty.count = 60000;
            disk.tracks[static_cast<std::size_t>(t)].assign(59999, empty);
            Sector own = filled(t, 0, 1, 1, 256, static_cast<std::uint8_t>(0x30 + t));
            own.count = 60000;
            disk.tracks[static_cast<std::size_t>(t)].push_back(own);
        }
        std::vector<Lookup> lookups;
        for (const int t : {0, 1, 2, 3, 4, 5, 0, 3, 1}) {
            lookups.push_back({0, t, t, 0, 1, 1, 256, 256, complete, static_cast<std::uint8_t>(0x30 + t)});
            lookups.push_back({0, t, t, 0, 2, 1, 256, 0, notFound, 0});
        }
        cases.push_back({"more walks than the notes hold", fixture::build(disk), lookups});
    }
    for (const bool cutShort : {false, true}) {
        // Tracks 5, 6 and 7 start at the first three records of one run,
        // longer than a stretch the reader reads at once, of empty records
        // counting 30,000 sectors, and then A, B and C: track 5 ends at A,
        // track 6 at B and track 7 at C. Walked together, the three meet
        // where the stretch ends and go on as one, each by its own count.
        // Cut short inside the run, the image ends every one of them.
        Disk disk;
        Sector empty = filled(0xFF, 0xFF, 0xFF, 0xFF, 0, 0);
        empty.count = 30000;
        disk.tracks[0].assign(29999, empty);
        for (int r = 1; r <= 3; ++r) {
            disk.tracks[0].push_back(filled(2, 1, r, 1, 256, static_cast<std::uint8_t>(0xA0 + r)));
            disk.tracks[0].back().count = 30000;
        }
        for (int t = 5; t <= 7; ++t) {
            disk.trackEntry[static_cast<std::size_t>(t)] = fixture::laidOutEntry(disk, 0) + 16 * (t - 5);
        }
        Bytes bytes = fixture::build(disk);
        const auto ends = ReadReport::imageEndsBefore;
        std::vector<Lookup> lookups = {{0, 7, 2, 1, 3, 1, 256, 256, complete, 0xA3},
                                       {0, 5, 2, 1, 2, 1, 256, 0, notFound, 0},
                                       {0, 6, 2, 1, 2, 1, 256, 256, complete, 0xA2},
                                       {0, 5, 2, 1, 1, 1, 256, 256, complete, 0xA1},
                                       {0, 6, 2, 1, 3, 1, 256, 0, notFound, 0},
                                       {0, 7, 2, 1, 1, 1, 256, 256, complete, 0xA1}};
        if (cutShort) {
            bytes.resize(bytes.size() - 3 * (16 + 256) - 16 * 1000 - 5);
            for (Lookup& l : lookups) {
                l = Lookup{l.disk, l.track, l.c, l.h, l.r, l.n, l.limit, 0, ends, 0};
            }
        }
        cases.push_back({cutShort ? "three walks meeting far from their starts, the image cut short"
                                  : "three walks meeting far from their starts",
                         bytes, lookups});
    }
    {
        // One long track looked up many times, as a run over it does: after
        // a number of passes its IDs are looked up by an index of them,
        // which must keep up with the walk and give the first record of a
        // duplicate ID.
        Disk disk;
        Sector empty = filled(0xFF, 0xFF, 0xFF, 0xFF, 0, 0);
        disk.tracks[9].assign(1980, empty);
        for (int r = 1; r <= 20; ++r) {
            disk.tracks[9].push_back(filled(4, 1, r, 1, 256, static_cast<std::uint8_t>(0x40 + r)));
        }
        disk.tracks[9].push_back(filled(4, 1, 5, 1, 256, 0x99));
        std::vector<Lookup> lookups;
        for (int r = 1; r <= 20; ++r) {
            lookups.push_back({0, 9, 4, 1, r, 1, 256, 256, complete, static_cast<std::uint8_t>(0x40 + r)});
        }
        lookups.push_back({0, 9, 4, 1, 21, 1, 256, 0, notFound, 0});
        lookups.push_back({0, 9, 4, 1, 5, 1, 256, 256, complete, 0x45});
        lookups.push_back({0, 9, 4, 1, 20, 1, 256, 256, complete, 0x54});
        cases.push_back({"a long track looked up many times", fixture::build(disk), lookups});
    }

    // Each case three times: walked as the lookups come; with the reader
    // told of every lookup beforehand; and told of every other one, so
    // that walks told beforehand and walks that were not meet.
    for (const Case& c : cases) {
        for (const int told : {0, 1, 2}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(told);
            ASSERT_TRUE(openBytes(c.bytes));
            std::vector<SectorAddress> wanted;
            for (std::size_t i = 0; told > 0 && i < c.lookups.size(); i += static_cast<std::size_t>(told)) {
                const Lookup& l = c.lookups[i];
                wanted.push_back({l.track, l.c, l.h, l.r, l.n});
            }
            if (told > 0) {
                image.planLookups(wanted.data(), static_cast<int>(wanted.size()), ~std::uint64_t{0});
            }
            for (std::size_t i = 0; i < c.lookups.size(); ++i) {
                SCOPED_TRACE(i);
                const Lookup& l = c.lookups[i];
                ASSERT_TRUE(image.selectDisk(l.disk));
                unsigned char buffer[300];
                std::memset(buffer, 0xEE, sizeof buffer);
                EXPECT_EQ(image.readSector(l.track, l.c, l.h, l.r, l.n, buffer, l.limit), l.expected);
                EXPECT_EQ(image.getReadReport().stop, l.stop);
                for (int b = 0; b < l.expected; ++b) {
                    ASSERT_EQ(buffer[b], l.fill) << "byte " << b;
                }
                EXPECT_EQ(buffer[l.expected], 0xEE);
            }
        }
    }
}

TEST_F(ImageTest, OpensAFileAlreadyOpen)
{
    // An unnamed temporary file, as an archive's member is spooled into:
    // the reader takes a handle of its own and reads through it after the
    // stream is gone.
    std::FILE* spool = std::tmpfile();
    ASSERT_NE(spool, nullptr);
    const Bytes bytes = fixture::build(fixture::completeDisk());
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), spool), bytes.size());
    ASSERT_EQ(std::fflush(spool), 0);
    const platform::ReadHandle handle = platform::readHandleOf(spool);
    std::fclose(spool);
    ASSERT_NE(handle, platform::noReadHandle);
    ASSERT_TRUE(image.openOpened(handle));
    EXPECT_EQ(image.getDiskCount(), 1);
    EXPECT_EQ(image.getFileSize(), static_cast<std::int64_t>(bytes.size()));
    ASSERT_TRUE(image.selectDisk(0));
    unsigned char buffer[256];
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 19), 19);
    EXPECT_EQ(image.getReadReport().stop, ReadReport::complete);
    EXPECT_FALSE(image.openOpened(platform::noReadHandle));
}
