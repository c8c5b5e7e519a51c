// Writes a synthetic sample image: one or more complete disks carrying the
// signature (or none, with --unsigned), as the tests build them, with the
// faults an image met in the wild may have:
//
//   d88sample OUT [--disks N] [--unsigned] [--status TRACK R VALUE]...
//             [--remove TRACK R]... [--truncate BYTES]
//   d88sample OUT --not-d88
//
//   --status TRACK R VALUE  sector R of TRACK on every disk carries the drive
//                           status VALUE (decimal or 0x hex), e.g. 0xB0 for a
//                           CRC error in the data field
//   --remove TRACK R        sector R of TRACK is left out of every disk
//   --truncate BYTES        the image ends after BYTES bytes
//   --not-d88               a short text file instead of a disk image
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
        "[--truncate BYTES]\n       %s OUT --not-d88\n",
        program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* program = argc > 0 ? argv[0] : "d88sample";
    const char* out = nullptr;
    long disks = 1;
    bool withSignature = true;
    bool notD88 = false;
    long truncate = -1;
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
            fixture::append(image, fixture::build(disk));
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
