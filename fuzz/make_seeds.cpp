// Writes the seed corpus of the fuzz target into a directory: whole disks,
// multi-disk images and malformed variants, all built by the fixture writer,
// files of other kinds, a few number texts for the second argument and
// disks whose last byte chooses how the command lines are spelled.
// Most seeds use a reduced disk (the identification sector and the tracks of
// a few cuts) to keep them small; one seed is a complete disk.
//
//   d88cut_make_seeds DIR
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "d88_writer.h"

using fixture::Bytes;
using fixture::Disk;
using fixture::Sector;
using fixture::idOnlyDisk;

namespace {

Sector dataSector(int c, int h, int r, int n, int size, int seed)
{
    Sector sector;
    sector.c = c;
    sector.h = h;
    sector.r = r;
    sector.n = n;
    sector.data = fixture::patternData(2 * c + h, r, size, seed);
    return sector;
}

void fillCutTrack(Disk& disk, int track, int seed)
{
    disk.tracks[track].clear();
    for (int r = 1; r <= 5; ++r) {
        disk.tracks[track].push_back(dataSector(track >> 1, track & 1, r, 3, 1024, seed));
    }
}

// The identification sector and tracks 57, 58 and 65: PSGDRV, OPMDRV, MB017
// and MB018 come out whole, the cuts running on into track 59 do not.
Disk miniDisk(bool withSignature = true, int seed = 0)
{
    Disk disk;
    disk.name = "MINI";
    disk.mediaType = 0x20;
    disk.tracks[0].push_back(fixture::identificationSector(withSignature));
    for (int track : {57, 58, 65}) {
        fillCutTrack(disk, track, seed);
    }
    return disk;
}

Disk changed(Disk disk, const std::function<void(Disk&)>& change)
{
    change(disk);
    return disk;
}

// A record no cut asks for, of `dataSize` bytes.
Sector filler(int dataSize)
{
    Sector sector;
    sector.c = 0xFF;
    sector.h = 0xFF;
    sector.r = 0xFF;
    sector.n = 0xFF;
    sector.data.assign(static_cast<std::size_t>(dataSize), 0xE5);
    return sector;
}

// `fillers` records of `fillerSize` bytes, then every record of the small
// disk; every count the largest, so that a walk from anywhere goes on to the
// end.
std::vector<Sector> runOfRecords(int fillers, int fillerSize)
{
    std::vector<Sector> records(static_cast<std::size_t>(fillers), filler(fillerSize));
    const Disk mini = miniDisk();
    for (const auto& track : mini.tracks) {
        records.insert(records.end(), track.begin(), track.end());
    }
    for (Sector& sector : records) {
        sector.count = 65535;
    }
    return records;
}

// Every track of one disk starting at one run of records.
Bytes sharedRun(int fillers, int fillerSize)
{
    Disk disk;
    disk.name = "SHARED";
    disk.tracks[0] = runOfRecords(fillers, fillerSize);
    disk.trackEntry.fill(0x2B0);
    return fixture::build(disk);
}

// `disks` disk headers whose tracks all start at the next header, each
// header read as a record that steps over the rest of it, then a run of
// records.
Bytes chainOfHeaders(int disks, int fillers)
{
    Bytes bytes;
    for (int d = 0; d < disks; ++d) {
        Disk disk;
        disk.name.assign("CHN\0\xFF\xFF" "chained.", 14);
        disk.name.push_back(static_cast<char>((0x2B0 - 16) & 0xFF));
        disk.name.push_back(static_cast<char>((0x2B0 - 16) >> 8));
        disk.trackEntry.fill(0x2B0);
        disk.diskSize = 0x2B0;
        fixture::append(bytes, fixture::build(disk));
    }
    Disk body;
    body.tracks[0] = runOfRecords(fillers, 0);
    const Bytes records = fixture::build(body);
    bytes.insert(bytes.end(), records.begin() + 0x2B0, records.end());
    return bytes;
}

// Every track starting at a record of its own that steps onto one run of
// records, so that each track's walk meets the run after its first record.
// With `runCount`, every record of the run claims that count, and a few
// tracks start inside the run itself: walks that meet the run at another
// index end at other records of it.
Bytes joinedRun(int fillers, int runCount)
{
    Disk disk;
    disk.name = "JOINED";
    std::vector<Sector> run = runOfRecords(fillers, 0);
    if (runCount > 0) {
        for (Sector& sector : run) {
            sector.count = runCount;
        }
    }
    const int runStart = 0x2B0 + 16 * fixture::trackCount;
    for (int t = 0; t < fixture::trackCount; ++t) {
        Sector jump = filler(0);
        jump.count = 65535;
        jump.dataSize = 16 * (fixture::trackCount - 1 - t);
        disk.tracks[0].push_back(jump);
        disk.trackEntry[static_cast<std::size_t>(t)] = static_cast<std::uint32_t>(0x2B0 + 16 * t);
    }
    disk.tracks[0].insert(disk.tracks[0].end(), run.begin(), run.end());
    if (runCount > 0) {
        for (int t = 0; t < 3; ++t) {
            disk.trackEntry[static_cast<std::size_t>(1 + t)] = static_cast<std::uint32_t>(runStart + 16 * 3 * t);
        }
    }
    return fixture::build(disk);
}

// The records `records` laid out one after another, as a track holds them.
Bytes recordsOf(const std::vector<Sector>& records)
{
    Disk disk;
    disk.tracks[0] = records;
    Bytes bytes = fixture::build(disk);
    bytes.erase(bytes.begin(), bytes.begin() + 0x2B0);
    return bytes;
}

// Tracks 48 to 55 each start a chain of `steps` records `stride` bytes
// apart, each chain 16 bytes after the one before, so that no two meet; each
// chain ends at the small disk's records of its track. Track 0 is the small
// disk's own.
Bytes chainsOutOfPhase(int steps, int stride)
{
    constexpr int chains = 8;
    constexpr int area = 4096;
    const Disk mini = miniDisk();
    std::vector<Bytes> tails;
    std::size_t size = static_cast<std::size_t>(area + steps * stride);
    for (int i = 0; i < chains; ++i) {
        std::vector<Sector> own = mini.tracks[static_cast<std::size_t>(48 + i)];
        for (Sector& sector : own) {
            sector.count = 65535;
        }
        tails.push_back(recordsOf(own));
        size += tails.back().size();
    }
    Disk header;
    header.name = "OUT OF PHASE";
    header.trackEntry[0] = 0x2B0;
    for (int i = 0; i < chains; ++i) {
        header.trackEntry[static_cast<std::size_t>(48 + i)] = static_cast<std::uint32_t>(area + 16 * i);
    }
    header.diskSize = static_cast<std::uint32_t>(size);
    Bytes bytes = fixture::build(header);
    bytes.resize(size, 0);
    const Bytes id = recordsOf(mini.tracks[0]);
    std::copy(id.begin(), id.end(), bytes.begin() + 0x2B0);
    std::size_t tailAt = static_cast<std::size_t>(area + steps * stride);
    for (int i = 0; i < chains; ++i) {
        for (int k = 0; k < steps; ++k) {
            const std::size_t at = static_cast<std::size_t>(area + k * stride + 16 * i);
            Sector link = filler(0);
            link.count = 65535;
            link.dataSize = static_cast<int>(k + 1 < steps ? stride - 16 : tailAt - at - 16);
            const Bytes record = recordsOf({link});
            std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        }
        std::copy(tails[static_cast<std::size_t>(i)].begin(), tails[static_cast<std::size_t>(i)].end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(tailAt));
        tailAt += tails[static_cast<std::size_t>(i)].size();
    }
    return bytes;
}

Bytes concat(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        fixture::append(all, part);
    }
    return all;
}

// A drive status (sector header byte 8) for sector r of `track`.
struct StatusAt {
    int track;
    int r;
    int status;
};

// The image of `disk` with the listed sectors' statuses set.
Bytes withStatuses(const Disk& disk, const std::vector<StatusAt>& statuses)
{
    Bytes bytes = fixture::build(disk);
    for (const StatusAt& at : statuses) {
        bytes[fixture::recordOffset(disk, at.track, at.r) + 8] = static_cast<std::uint8_t>(at.status);
    }
    return bytes;
}

Bytes truncated(Bytes bytes, std::size_t size)
{
    if (bytes.size() > size) {
        bytes.resize(size);
    }
    return bytes;
}

std::vector<std::pair<std::string, Bytes>> seeds()
{
    using fixture::build;
    const Disk mini = miniDisk();
    const Bytes miniBytes = build(mini);
    std::vector<std::pair<std::string, Bytes>> all;
    auto add = [&all](const std::string& name, Bytes bytes) { all.emplace_back(name, std::move(bytes)); };

    // Whole disks and images.
    add("complete-disk", build(fixture::completeDisk()));
    add("mini-signed", miniBytes);
    add("mini-unsigned", build(miniDisk(false)));
    add("id-only", build(idOnlyDisk()));
    add("empty-file", Bytes());
    add("header-short-by-one", Bytes(687, 0));
    add("header-only", build(Disk()));
    add("two-disks-second-signed", concat({build(miniDisk(false)), build(miniDisk(true, 1))}));
    add("two-disks-unsigned", concat({build(miniDisk(false)), build(miniDisk(false, 1))}));
    add("three-disks-last-lacks-opmdrv",
        concat({build(miniDisk(true, 0)), build(miniDisk(false, 1)),
                build(changed(miniDisk(true, 2), [](Disk& d) { d.tracks[65].clear(); }))}));
    add("id-sector-short",
        build(changed(mini, [](Disk& d) { d.tracks[0][0].data.resize(18); })));
    add("id-sector-shorter",
        build(changed(mini, [](Disk& d) { d.tracks[0][0].data.resize(17); })));

    // A track of mixed records: several size codes, data sizes above and
    // below 128 << N, a repeated ID and IDs of another cylinder and head.
    add("mixed-track", build(changed(mini, [](Disk& d) {
            auto& t = d.tracks[65];
            t.insert(t.begin(), dataSector(32, 1, 1, 2, 700, 3));
            t.insert(t.begin() + 1, dataSector(32, 0, 1, 3, 1024, 4));
            t.push_back(dataSector(32, 1, 1, 3, 10, 5));
            t.push_back(dataSector(7, 7, 9, 0, 0, 6));
            t.push_back(dataSector(32, 1, 6, 1, 256, 7));
        })));
    // Sectors 1-16 of 256 bytes on one track, with a run-friendly layout.
    add("sixteen-sectors", build(changed(Disk(), [](Disk& d) {
            for (int r = 1; r <= 16; ++r) {
                d.tracks[2].push_back(dataSector(1, 0, r, 1, 256, 8));
                d.tracks[3].push_back(dataSector(1, 1, r, 1, 256, 9));
            }
        })));

    // Walks that meet mid-track: each track's first record steps onto one
    // run; with counts of their own in the run, walks that meet it at other
    // indexes end at other records. A run that each track takes from
    // another walk's note fills the room for notes several times over.
    add("joined-mid-track", joinedRun(40, 0));
    add("joined-mid-track-counts", joinedRun(40, 30));
    add("joined-notes-fill", joinedRun(20000, 0));
    // Walks told beforehand, walked together: meeting where a stretch of
    // the file read at once ends, and ending one by one by their own
    // counts; or ended together by the image's end; chains that never
    // meet, far apart or close together.
    add("joined-past-a-stretch-counts", joinedRun(20000, 19000));
    {
        const Bytes run = joinedRun(20000, 0);
        add("joined-run-cut-short", truncated(run, run.size() / 2));
    }
    add("chains-out-of-phase", chainsOutOfPhase(20, 16384));
    add("chains-out-of-phase-close", chainsOutOfPhase(400, 256));

    // Track table entries.
    add("first-track-offset-0", build(changed(mini, [](Disk& d) { d.trackEntry[0] = 0; })));
    add("first-track-offset-16", build(changed(mini, [](Disk& d) { d.trackEntry[0] = 0x10; })));
    add("track-offset-687", build(changed(mini, [](Disk& d) { d.trackEntry[65] = 687; })));
    add("entry-equals-disk-size",
        build(changed(mini, [](Disk& d) { d.diskSize = fixture::laidOutEntry(d, 65); })));
    add("entry-one-past-disk-size",
        build(changed(mini, [](Disk& d) { d.diskSize = fixture::laidOutEntry(d, 65) - 1; })));
    add("track-entry-0x80000000", build(changed(mini, [](Disk& d) { d.trackEntry[65] = 0x80000000u; })));
    add("track-entry-0xffffffff", build(changed(mini, [](Disk& d) { d.trackEntry[58] = 0xFFFFFFFFu; })));
    add("track-entry-past-eof", build(changed(mini, [](Disk& d) {
            d.trackEntry[57] = 0x00100000u;
            d.diskSize = 0x00200000u;
        })));

    // Disk sizes.
    add("disk-size-0", build(changed(mini, [](Disk& d) { d.diskSize = 0; })));
    add("disk-size-0x80000000", build(changed(mini, [](Disk& d) { d.diskSize = 0x80000000u; })));
    add("disk-size-0xffffffff", build(changed(mini, [](Disk& d) { d.diskSize = 0xFFFFFFFFu; })));
    add("disk-size-past-eof",
        concat({build(changed(mini, [](Disk& d) { d.diskSize = 0x00F00000u; })), miniBytes}));
    add("disk-size-688", concat({build(changed(idOnlyDisk(), [](Disk& d) {
                                    d.diskSize = 688;
                                    d.trackEntry[0] = 688;
                                })),
                                 build(idOnlyDisk())}));
    add("second-disk-size-0x7ffffff0",
        concat({miniBytes, build(changed(mini, [](Disk& d) { d.diskSize = 0x7FFFFFF0u; })), miniBytes}));

    // Sector counts.
    add("count-0-first-header", build(changed(mini, [](Disk& d) { d.tracks[65][0].count = 0; })));
    add("count-0-later-header", build(changed(mini, [](Disk& d) { d.tracks[65][2].count = 0; })));
    add("count-larger-than-records", build(changed(mini, [](Disk& d) {
            d.tracks[65].erase(d.tracks[65].begin() + 1);
            for (Sector& s : d.tracks[65]) {
                s.count = 9;
            }
        })));
    add("counts-differ-lower", build(changed(mini, [](Disk& d) { d.tracks[65][1].count = 1; })));
    add("counts-differ-higher", build(changed(mini, [](Disk& d) {
            d.tracks[58][0].count = 2;
            d.tracks[58][1].count = 9;
            d.tracks[58][2].count = 3;
        })));
    add("count-bytes-swapped", build(changed(mini, [](Disk& d) {
            for (Sector& s : d.tracks[65]) {
                s.count = 0x0500;
            }
        })));
    add("count-bytes-swapped-sector-missing", build(changed(mini, [](Disk& d) {
            d.tracks[65].erase(d.tracks[65].begin() + 3);
            for (Sector& s : d.tracks[65]) {
                s.count = 0x0500;
            }
        })));

    // Data sizes and the end of the file.
    add("data-size-past-eof", truncated(miniBytes, fixture::recordOffset(mini, 65, 4) + 16 + 1000));
    add("data-size-field-0xffff", build(changed(mini, [](Disk& d) { fixture::findSector(d, 65, 5)->dataSize = 0xFFFF; })));
    add("data-size-field-0", build(changed(mini, [](Disk& d) { fixture::findSector(d, 58, 2)->dataSize = 0; })));
    add("data-size-field-short", build(changed(mini, [](Disk& d) { fixture::findSector(d, 58, 2)->dataSize = 1023; })));
    add("truncated-sector-header", truncated(miniBytes, fixture::recordOffset(mini, 65, 4) + 8));
    add("truncated-second-disk-header", concat({miniBytes, truncated(miniBytes, 687)}));

    // Drive statuses. OPMDRV runs over three damaged sectors and a deleted-data
    // one, MB018 over one of track 57 and one of track 58 with a status of no
    // known meaning, PSGDRV over deleted data only; the identification
    // sector has no address mark.
    const std::vector<StatusAt> damage = {{0, 1, 0xE0},  {65, 2, 0xB0}, {65, 3, 0xE0}, {65, 4, 0xA0},
                                          {65, 5, 0x10}, {57, 5, 0xF0}, {58, 1, 0x10}, {58, 3, 0x5A}};
    const Bytes damaged = withStatuses(mini, damage);
    add("damaged-statuses", damaged);
    add("damaged-statuses-unsigned", withStatuses(miniDisk(false), damage));
    // The image ends inside a damaged sector: its status is no part of the
    // run.
    add("damaged-sector-cut-off", truncated(damaged, fixture::recordOffset(mini, 65, 4) + 16 + 500));
    // Short sectors: OPMDRV stops at a damaged one of 1,000 bytes after a
    // damaged whole one, PSGDRV at its last, MB018 at its first, of 0 bytes;
    // MB017 comes out whole. In an image with a disk that gives none and the
    // damaged disk, every line names its disk.
    const Disk shortSectors = changed(mini, [](Disk& d) {
        fixture::findSector(d, 65, 3)->data.resize(1000);
        fixture::findSector(d, 58, 3)->data.resize(1000);
        fixture::findSector(d, 57, 5)->data.clear();
    });
    add("short-sectors", withStatuses(shortSectors, {{65, 2, 0xB0}, {65, 3, 0xA0}, {58, 3, 0xF0}}));
    add("two-disks-damaged-and-short",
        concat({withStatuses(shortSectors, {{65, 1, 0xA0}}), build(idOnlyDisk()), damaged}));

    // The first bytes of every input also stand for the tool's second
    // argument: number texts, as short files that hold no disk.
    for (const char* text : {" +1", "01", "\t-0001x", "2147483648", "-2147483649", "99999999999999999999"}) {
        add(std::string("argument-") + std::to_string(all.size()), Bytes(text, text + std::strlen(text)));
    }

    // The index ends at a disk whose size field is smaller than a header:
    // what follows is no disk of the image.
    add("disk-size-0-then-signed-disk",
        concat({build(changed(miniDisk(false), [](Disk& d) { d.diskSize = 0; })), miniBytes}));
    add("disk-size-687-then-signed-disk",
        concat({build(changed(miniDisk(false), [](Disk& d) { d.diskSize = 687; })), miniBytes}));

    // Disk counts: 64 and a header cut short say nothing; a 65th header in
    // full is said.
    {
        const Bytes one = build(idOnlyDisk());
        Bytes many;
        for (int i = 0; i < 64; ++i) {
            fixture::append(many, one);
        }
        add("sixty-four-disks-and-a-short-header", concat({many, truncated(one, 687)}));
        fixture::append(many, one);
        add("sixty-five-disks", many);
    }

    // Files that are no D88 image, and D88 disks that do not look like one
    // (taken when signed or forced, with a warning when forced).
    add("zip-archive", Bytes({'P', 'K', 3, 4, 20, 0, 0, 0}));
    add("imd-image", concat({Bytes({'I', 'M', 'D', ' ', '1', '.', '1', '8', ':'}), Bytes(1200, 0x1A)}));
    {
        // Other kinds told by their first bytes, each followed by a few
        // bytes of nothing in particular.
        const char* const heads[] = {"\x1F\x8B\x08", "Rar!\x1A\x07", "7z\xBC\xAF\x27\x1C", "xx-lh5-",
                                     "HXCPICFE", "TD", "MV - CPCEMU", "EXTENDED CPC DSK", "T98FDDIMAGE.R0",
                                     "SCP", "MAMEFLOPPYIMAGE"};
        int k = 0;
        for (const char* head : heads) {
            Bytes bytes(head, head + std::strlen(head));
            // Teledisk's volume sequence is the NUL after its "TD".
            bytes.resize(bytes.size() + 24, 0);
            add("other-kind-" + std::to_string(k++), bytes);
        }
    }
    {
        // DMK: one single-sided track of 6,400 bytes after the 16-byte
        // header, so the header's figures give the file's length.
        Bytes dmk(16 + 6400, 0);
        dmk[1] = 1;
        dmk[2] = 0x00;
        dmk[3] = 0x19;
        dmk[4] = 0x10;
        add("dmk-image", dmk);
        // PC-98 FDI: a 4,096-byte header, then 1 cylinder of 2 heads of 8
        // sectors of 1,024 bytes.
        Bytes fdi(4096 + 16384, 0);
        const std::uint32_t fields[] = {0, 0, 4096, 16384, 1024, 8, 2, 1};
        for (int i = 0; i < 8; ++i) {
            for (int b = 0; b < 4; ++b) {
                fdi[static_cast<std::size_t>(4 * i + b)] = static_cast<std::uint8_t>(fields[i] >> (8 * b));
            }
        }
        add("pc98-fdi-image", fdi);
        // A raw dump of a 2D disk: no header, only sectors.
        add("raw-2d-dump", Bytes(327680, 0xE5));
    }
    // Tracks that make a reader walk far: many tracks on one run of records,
    // disks whose tracks run through later disks' headers, records far
    // apart.
    add("shared-run-of-records", sharedRun(3000, 0));
    add("chain-of-headers", chainOfHeaders(8, 2000));
    add("chain-of-headers-short-counts", [] {
        Bytes bytes = chainOfHeaders(4, 0);
        // The counts of the body's records say 3: a walk from a later disk
        // reaches further into them than one from an earlier disk.
        for (std::size_t at = 4 * 0x2B0; at + 16 <= bytes.size();) {
            bytes[at + 4] = 3;
            bytes[at + 5] = 0;
            at += 16 + (bytes[at + 14] | (bytes[at + 15] << 8));
        }
        return bytes;
    }());
    add("records-far-apart", sharedRun(12, 20000));
    add("media-type-0x05-signed", build(changed(mini, [](Disk& d) { d.mediaType = 0x05; })));
    add("media-type-0x05-unsigned", build(changed(miniDisk(false), [](Disk& d) { d.mediaType = 0x05; })));
    add("first-sector-size-code-9",
        build(changed(miniDisk(false), [](Disk& d) { d.tracks[0][0].n = 9; })));

    // The first bytes stand for the number after the image: a disk named
    // "1" is forced by it. The last byte chooses how the command lines are
    // spelled (long names, -C, clusters, the number where it forces
    // nothing, -f with the number, "--", a directory to make, a '/' at the
    // end of it).
    add("named-1-unsigned", build(changed(miniDisk(false), [](Disk& d) { d.name = "1"; })));
    for (const int spelling : {0x01, 0x06, 0x0A, 0x13, 0x2C, 0x3F, 0x46, 0x83, 0xC2, 0xFF}) {
        Bytes bytes = build(miniDisk(false));
        bytes.back() = static_cast<std::uint8_t>(spelling);
        add("spelling-" + std::to_string(spelling), bytes);
    }
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argc > 0 ? argv[0] : "d88cut_make_seeds");
        return 2;
    }
    const std::string dir = argv[1];
    for (const auto& seed : seeds()) {
        const std::string path = dir + "/" + seed.first + ".d88";
        if (!fixture::writeFile(path, seed.second)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
