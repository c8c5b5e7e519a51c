// Sector runs across sectors and tracks, and the listing of a track's IDs.
#include <gtest/gtest.h>

#include <cstring>

#include "d88_image.h"
#include "d88_writer.h"
#include "test_support.h"

using fixture::Bytes;
using fixture::Disk;
using fixture::Sector;

namespace {

Sector patterned(int track, int r, int n, int size)
{
    Sector sector;
    sector.c = track >> 1;
    sector.h = track & 1;
    sector.r = r;
    sector.n = n;
    sector.data = fixture::patternData(track, r, size);
    return sector;
}

// Tracks `first`..`last` with sectors 1-5 of size code n.
Disk rangeDisk(int first, int last, int n = 3)
{
    Disk disk;
    for (int t = first; t <= last; ++t) {
        for (int r = 1; r <= 5; ++r) {
            disk.tracks[t].push_back(patterned(t, r, n, 128 << n));
        }
    }
    return disk;
}

// The concatenated first bytes of the named sectors of the model.
Bytes concat(const Disk& disk, const std::vector<std::pair<int, int>>& sectors, std::size_t step)
{
    Bytes out;
    for (const auto& [track, r] : sectors) {
        if (const Sector* sector = fixture::findSector(disk, track, r)) {
            out.insert(out.end(), sector->data.begin(), sector->data.begin() + static_cast<std::ptrdiff_t>(step));
        }
    }
    return out;
}

class RunTest : public ::testing::Test {
protected:
    void load(const Disk& disk)
    {
        const std::string path = scratch.file("image.d88");
        ASSERT_TRUE(fixture::writeFile(path, fixture::build(disk)));
        ASSERT_TRUE(image.open(path.c_str()));
        ASSERT_TRUE(image.selectDisk(0));
    }
    Bytes run(int track, int r, int n, int length, int* result)
    {
        Bytes buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 16, 0xEE);
        *result = image.readSectors(track, track >> 1, track & 1, r, n, buffer.data(), length);
        buffer.resize(static_cast<std::size_t>(*result > 0 ? *result : 0));
        return buffer;
    }

    support::ScratchDir scratch;
    D88Image image;
};

}  // namespace

TEST_F(RunTest, StepsThroughTheSectorRangeAndOnToTheNextTrack)
{
    const Disk disk = rangeDisk(48, 56);
    load(disk);
    image.setSectorRange(1, 5);
    int got = 0;

    // Track 48 sector 5 is followed by track 49 (H 1) sector 1, and track 49
    // sector 5 by track 50 (C 25, H 0) sector 1.
    Bytes bytes = run(48, 4, 3, 4096, &got);
    EXPECT_EQ(got, 4096);
    EXPECT_EQ(bytes, concat(disk, {{48, 4}, {48, 5}, {49, 1}, {49, 2}}, 1024));
    bytes = run(49, 5, 3, 2048, &got);
    EXPECT_EQ(got, 2048);
    EXPECT_EQ(bytes, concat(disk, {{49, 5}, {50, 1}}, 1024));

    // 6,144 bytes from track 55 sector 2: sectors 2-5, then track 56 sectors 1-2.
    bytes = run(55, 2, 3, 6144, &got);
    EXPECT_EQ(got, 6144);
    EXPECT_EQ(bytes, concat(disk, {{55, 2}, {55, 3}, {55, 4}, {55, 5}, {56, 1}, {56, 2}}, 1024));

    // A partial last step.
    bytes = run(48, 1, 3, 1500, &got);
    EXPECT_EQ(got, 1500);
    Bytes expected = concat(disk, {{48, 1}, {48, 2}}, 1024);
    expected.resize(1500);
    EXPECT_EQ(bytes, expected);
}

TEST_F(RunTest, LengthsAndSizeCodes)
{
    Disk disk = rangeDisk(10, 10, 2);
    load(disk);
    image.setSectorRange(1, 5);
    int got = -1;

    Bytes bytes = run(10, 1, 2, 600, &got);  // 512 bytes of sector 1, 88 of sector 2
    EXPECT_EQ(got, 600);
    Bytes expected = concat(disk, {{10, 1}, {10, 2}}, 512);
    expected.resize(600);
    EXPECT_EQ(bytes, expected);

    unsigned char untouched[8];
    std::memset(untouched, 0xEE, sizeof untouched);
    for (auto [n, length] : std::vector<std::pair<int, int>>{{2, 0}, {2, -1}, {24, 600}, {-1, 600}, {40, 8}}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " length " << length);
        EXPECT_EQ(image.readSectors(10, 5, 0, 1, n, untouched, length), 0);
    }
    EXPECT_EQ(untouched[0], 0xEE);
}

TEST_F(RunTest, ARunEndsAtTheFirstMissingOrShortSector)
{
    int got = 0;
    {
        // Sector 3 missing: two steps.
        Disk disk = rangeDisk(20, 20);
        disk.tracks[20].erase(disk.tracks[20].begin() + 2);
        load(disk);
        image.setSectorRange(1, 5);
        run(20, 1, 3, 5120, &got);
        EXPECT_EQ(got, 2048);
        run(20, 3, 3, 1024, &got);
        EXPECT_EQ(got, 0);
    }
    {
        // Sector 2 stored with 512 bytes: the run stops before it, even
        // though part of it would fit.
        Disk disk = rangeDisk(20, 20);
        disk.tracks[20][1].data.resize(512);
        load(disk);
        image.setSectorRange(1, 5);
        run(20, 1, 3, 3072, &got);
        EXPECT_EQ(got, 1024);
        run(20, 1, 3, 1536, &got);  // the short sector covers the last, partial step
        EXPECT_EQ(got, 1536);
    }
    {
        // A sector stored larger than 128 << n gives only the step.
        Disk disk = rangeDisk(20, 20);
        disk.tracks[20][0].data = fixture::patternData(20, 1, 1500);
        load(disk);
        image.setSectorRange(1, 5);
        const Bytes bytes = run(20, 1, 3, 2048, &got);
        EXPECT_EQ(got, 2048);
        Bytes expected(disk.tracks[20][0].data.begin(), disk.tracks[20][0].data.begin() + 1024);
        fixture::append(expected, concat(disk, {{20, 2}}, 1024));
        EXPECT_EQ(bytes, expected);
    }
    {
        // The image ends inside sector 3's data: two steps, not three.
        const Disk disk = rangeDisk(20, 20);
        Bytes bytes = fixture::build(disk);
        bytes.resize(bytes.size() - 2 * (16 + 1024) - 100);
        const std::string path = scratch.file("short.d88");
        ASSERT_TRUE(fixture::writeFile(path, bytes));
        ASSERT_TRUE(image.open(path.c_str()));
        ASSERT_TRUE(image.selectDisk(0));
        image.setSectorRange(1, 5);
        run(20, 1, 3, 5120, &got);
        EXPECT_EQ(got, 2048);
    }
}

TEST_F(RunTest, RangeAndTrackLimits)
{
    int got = 0;
    {
        // Started outside the range, a run stays on its track: r 7, 8, 9.
        Disk disk;
        for (int r = 7; r <= 9; ++r) {
            disk.tracks[30].push_back(patterned(30, r, 3, 1024));
        }
        disk.tracks[31].push_back(patterned(31, 1, 3, 1024));
        load(disk);
        image.setSectorRange(1, 5);
        const Bytes bytes = run(30, 7, 3, 3072, &got);
        EXPECT_EQ(got, 3072);
        EXPECT_EQ(bytes, concat(disk, {{30, 7}, {30, 8}, {30, 9}}, 1024));
        run(30, 7, 3, 4096, &got);
        EXPECT_EQ(got, 3072);
        // With the range 7 ... 8 the step after r 8 is track 31 sector 7,
        // which is missing.
        image.setSectorRange(7, 8);
        run(30, 7, 3, 3072, &got);
        EXPECT_EQ(got, 2048);
    }
    {
        // The last track index: the run cannot step past it.
        const Disk disk = rangeDisk(162, 163);
        load(disk);
        image.setSectorRange(1, 5);
        const Bytes bytes = run(163, 4, 3, 4096, &got);
        EXPECT_EQ(got, 2048);
        EXPECT_EQ(bytes, concat(disk, {{163, 4}, {163, 5}}, 1024));
        run(162, 5, 3, 3072, &got);
        EXPECT_EQ(got, 3072);
    }
}

TEST_F(RunTest, ListSectorIds)
{
    Disk disk = rangeDisk(40, 40, 1);
    disk.tracks[40][2].n = 2;  // listed as stored
    load(disk);
    unsigned char buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);

    EXPECT_EQ(image.listSectorIds(40, buffer, 3), 0);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(image.listSectorIds(40, buffer, -4), 0);
    EXPECT_EQ(image.listSectorIds(40, buffer, 8), 8);
    EXPECT_EQ(std::memcmp(buffer, "\x14\x00\x01\x01\x14\x00\x02\x01", 8), 0);
    EXPECT_EQ(buffer[8], 0xEE);
    EXPECT_EQ(image.listSectorIds(40, buffer, 23), 20);
    EXPECT_EQ(image.listSectorIds(40, buffer, 64), 20);
    const unsigned char all[] = {20, 0, 1, 1, 20, 0, 2, 1, 20, 0, 3, 2, 20, 0, 4, 1, 20, 0, 5, 1};
    EXPECT_EQ(std::memcmp(buffer, all, sizeof all), 0);
    EXPECT_EQ(image.listSectorIds(41, buffer, 64), 0);
    EXPECT_EQ(image.listSectorIds(164, buffer, 64), 0);
}

TEST_F(RunTest, ListingFollowsTheCountsOfItsHeaders)
{
    unsigned char buffer[64];
    {
        // A header with count 0 does not end the listing.
        Disk disk = rangeDisk(40, 40, 1);
        disk.tracks[40][0].count = 0;
        load(disk);
        EXPECT_EQ(image.listSectorIds(40, buffer, 64), 20);
    }
    {
        // The second header says one sector: the listing stops there.
        Disk disk = rangeDisk(40, 40, 1);
        disk.tracks[40][1].count = 1;
        load(disk);
        EXPECT_EQ(image.listSectorIds(40, buffer, 64), 8);
    }
    {
        // Counts larger than the records: the listing reads on into what
        // follows, here track 41, and stops at the end of the file.
        Disk disk = rangeDisk(40, 41, 1);
        for (Sector& sector : disk.tracks[40]) {
            sector.count = 200;
        }
        for (Sector& sector : disk.tracks[41]) {
            sector.count = 200;
        }
        load(disk);
        EXPECT_EQ(image.listSectorIds(40, buffer, 64), 40);
        EXPECT_EQ(buffer[20], 20);  // C of track 41's first sector
        EXPECT_EQ(buffer[21], 1);
    }
}
