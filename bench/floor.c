/* The benchmark's floor: the same job as d88cut, written as a plain C
 * program that does the least the job needs.
 *
 *   d88floor IMAGE [N]
 *
 * It reads the whole image into memory with plain read calls, indexes the
 * disks, tests the identification sector of each (every disk counts as
 * recognised when N is 1), and for each recognised disk cuts the same fifty
 * files. Each track is walked once, the first time a cut needs it, and its
 * records noted; every step of a run is then looked up in the note. Each
 * file is written with plain system calls to a new temporary file that is
 * then renamed over the target; the lines are gathered and written to
 * standard output in one go at the end.
 *
 * It is a yardstick, not a second tool: it leaves out the tool's error texts
 * and its handling of images larger than its buffer.
 */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum {
    diskHeaderSize = 0x2B0,
    diskSizeOffset = 0x1C,
    trackTableOffset = 0x20,
    trackCount = 164,
    sectorHeaderSize = 16,
    maxDisks = 64,
    firstSector = 1,
    lastSector = 5,
    cutSizeCode = 3
};

/* Large enough for the benchmark's largest image; pages never touched cost
 * nothing. */
#define IMAGE_CAPACITY (128L * 1024 * 1024)

static unsigned char image[IMAGE_CAPACITY];
static long imageSize;
static unsigned char run[409600];

struct cut {
    int track;
    int sector;
    int size;
};

static const struct cut opmdrv = {65, 1, 5120};
static const struct cut psgdrv = {58, 1, 3072};

static const struct cut maTable[24] = {
    {48, 1, 1024}, {48, 2, 1024}, {48, 3, 1024}, {48, 4, 2048}, {49, 1, 1024}, {49, 2, 1024},
    {49, 3, 1024}, {49, 4, 1024}, {49, 5, 1024}, {50, 1, 2048}, {50, 3, 3072}, {51, 1, 1024},
    {51, 2, 1024}, {51, 3, 2048}, {51, 5, 1024}, {52, 1, 2048}, {52, 3, 2048}, {52, 5, 2048},
    {53, 2, 1024}, {53, 3, 4096}, {54, 2, 1024}, {54, 3, 4096}, {55, 2, 6144}, {56, 3, 6144},
};

static const struct cut mbTable[24] = {
    {12, 2, 1024}, {12, 3, 1024}, {12, 4, 1024}, {12, 5, 2048}, {13, 2, 1024}, {13, 3, 1024},
    {13, 4, 1024}, {13, 5, 1024}, {14, 1, 1024}, {14, 2, 1024}, {14, 3, 1024}, {14, 4, 1024},
    {14, 5, 1024}, {15, 1, 1024}, {15, 2, 1024}, {15, 3, 2048}, {15, 5, 1024}, {57, 4, 1024},
    {57, 5, 4096}, {58, 4, 3072}, {59, 2, 2048}, {63, 3, 3072}, {66, 1, 2048}, {71, 3, 2048},
};

static const char signature[] = "QAV-Mornel   Sys ";

/* "DISK 1 を認識しました.\n" in Shift_JIS, byte for byte the tool's text. */
static const char recognitionText[] = "DISK 1 \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";

static unsigned le16(const unsigned char* p)
{
    return (unsigned)p[0] | ((unsigned)p[1] << 8);
}

static unsigned long le32(const unsigned char* p)
{
    return (unsigned long)p[0] | ((unsigned long)p[1] << 8) | ((unsigned long)p[2] << 16) |
           ((unsigned long)p[3] << 24);
}

/* The selected disk: its start in the image and its header fields. */
static long diskStart;
static long diskSize;
static long trackTable[trackCount];

/* The notes of the selected disk's tracks: for each track walked, the
 * records it holds (their ID and where their data starts), in the pool. */
enum { poolSize = 4 * 65536 };
static struct {
    unsigned long id;
    long data;
    int dataSize;
} pool[poolSize];
static int poolUsed;
static int noteFirst[trackCount];
static int noteLength[trackCount];
static int noted[trackCount];

static void selectDisk(long start)
{
    const unsigned char* header = image + start;
    int t;
    diskStart = start;
    /* Values of 2^31 or more count as negative, as in the tool. */
    diskSize = (long)le32(header + diskSizeOffset);
    if (diskSize > INT_MAX) {
        diskSize -= 0x100000000L;
    }
    for (t = 0; t < trackCount; ++t) {
        long entry = (long)le32(header + trackTableOffset + 4 * t);
        if (entry > INT_MAX) {
            entry -= 0x100000000L;
        }
        trackTable[t] = entry;
        noted[t] = 0;
    }
    poolUsed = 0;
}

static unsigned long packId(int c, int h, int r, int n)
{
    return (unsigned long)c | ((unsigned long)h << 8) | ((unsigned long)r << 16) | ((unsigned long)n << 24);
}

/* Walks `track` once: its records up to the one its count ends it at (or a
 * count of 0, or the end of the image). */
static void noteTrack(int track)
{
    long position = diskStart + trackTable[track];
    int i;
    noted[track] = 1;
    noteFirst[track] = poolUsed;
    noteLength[track] = 0;
    if (poolSize - poolUsed < 65536) {
        return;
    }
    for (i = 0; position <= INT_MAX && position + sectorHeaderSize <= imageSize; ++i) {
        const unsigned char* header = image + position;
        const int count = (int)le16(header + 4);
        if (count == 0) {
            break;
        }
        pool[poolUsed].id = packId(header[0], header[1], header[2], header[3]);
        pool[poolUsed].data = position + sectorHeaderSize;
        pool[poolUsed].dataSize = (int)le16(header + 14);
        ++poolUsed;
        ++noteLength[track];
        position += sectorHeaderSize + (int)le16(header + 14);
        if (i >= count - 1) {
            break;
        }
    }
}

/* Copies at most `limit` data bytes of sector (c, h, r, n) of `track` to
 * `out`; returns the bytes that lie in the image, 0 when it is not found. */
static int readSector(int track, int c, int h, int r, int n, unsigned char* out, int limit)
{
    unsigned long id;
    long entry;
    int i;
    if (track < 0 || track >= trackCount) {
        return 0;
    }
    entry = trackTable[track];
    if (entry <= 0 || entry > diskSize || diskStart + entry > INT_MAX) {
        return 0;
    }
    if (!noted[track]) {
        noteTrack(track);
    }
    id = packId(c, h, r, n);
    for (i = noteFirst[track]; i < noteFirst[track] + noteLength[track]; ++i) {
        if (pool[i].id == id) {
            const long position = pool[i].data;
            long length = pool[i].dataSize < limit ? pool[i].dataSize : limit;
            if (position > imageSize) {
                return 0;
            }
            if (length > imageSize - position) {
                length = imageSize - position;
            }
            memcpy(out, image + position, (size_t)length);
            return (int)length;
        }
    }
    return 0;
}

/* Reads a run of `length` bytes from sector `r` of `track` on, a sector of
 * 128 << n bytes a step; returns the bytes of the whole steps. */
static int readRun(int track, int r, int length)
{
    const int fullStep = 128 << cutSizeCode;
    int c = track >> 1;
    int h = track & 1;
    int delivered = 0;
    while (delivered < length) {
        const int step = fullStep < length - delivered ? fullStep : length - delivered;
        if (readSector(track, c, h, r, cutSizeCode, run + delivered, step) < step) {
            return delivered;
        }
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

/* Standard output, written in one go at the end. */
static char lines[64 * 51 * 32];
static size_t linesUsed;

static void say(const char* text)
{
    const size_t length = strlen(text);
    if (length <= sizeof lines - linesUsed) {
        memcpy(lines + linesUsed, text, length);
        linesUsed += length;
    }
}

/* Writes `length` bytes of the run to a fresh temporary file and renames it
 * over `name`. Returns 0 on success. */
static int writeFile(const char* name, int length)
{
    char temporary[64];
    int fd = -1;
    int attempt;
    for (attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        sprintf(temporary, "%.16s.floor-%d.tmp", name, attempt);
        fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return -1;
        }
    }
    if (fd < 0) {
        return -1;
    }
    if (write(fd, run, (size_t)length) != (ssize_t)length) {
        close(fd);
        unlink(temporary);
        return -1;
    }
    if (close(fd) != 0 || rename(temporary, name) != 0) {
        unlink(temporary);
        return -1;
    }
    return 0;
}

static int cutOne(const char* name, const struct cut* entry)
{
    if (readRun(entry->track, entry->sector, entry->size) < entry->size) {
        return 0;
    }
    say("cutting ... ");
    say(name);
    say("\n");
    if (writeFile(name, entry->size) != 0) {
        fprintf(stderr, "d88floor: cannot write %s\n", name);
        return -1;
    }
    return 0;
}

static int cutAll(void)
{
    /* The names differ in their last two digits only. */
    char ma[] = "MA000";
    char mb[] = "MB000";
    int failed = 0;
    int row;
    failed |= cutOne("OPMDRV", &opmdrv);
    failed |= cutOne("PSGDRV", &psgdrv);
    for (row = 0; row < 24; ++row) {
        ma[3] = (char)('0' + row / 10);
        ma[4] = (char)('0' + row % 10);
        failed |= cutOne(ma, &maTable[row]);
    }
    for (row = 0; row < 24; ++row) {
        mb[3] = (char)('0' + row / 10);
        mb[4] = (char)('0' + row % 10);
        failed |= cutOne(mb, &mbTable[row]);
    }
    return failed;
}

/* 1 when the second argument reads as the decimal integer 1, as in the
 * tool: leading white space, an optional sign, then digits. */
static int forcesEveryDisk(const char* text)
{
    int negative = 0;
    long value = 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) {
        ++text;
    }
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > 2) {
            value = 2;
        }
    }
    return !negative && value == 1;
}

int main(int argc, char** argv)
{
    long diskStarts[maxDisks];
    int diskCount = 0;
    int forced;
    int failed = 0;
    long position = 0;
    int d;
    int in;

    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s IMAGE [N]\n", argv[0]);
        return 1;
    }
    forced = argc == 3 && forcesEveryDisk(argv[2]);

    in = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    for (;;) {
        const ssize_t got = read(in, image + imageSize, (size_t)(IMAGE_CAPACITY - imageSize));
        if (got < 0 || (got > 0 && imageSize + got == IMAGE_CAPACITY)) {
            fprintf(stderr, "%s: cannot read %s whole\n", argv[0], argv[1]);
            close(in);
            return 1;
        }
        if (got == 0) {
            break;
        }
        imageSize += got;
    }
    close(in);

    while (diskCount < maxDisks && position + diskHeaderSize <= imageSize) {
        diskStarts[diskCount++] = position;
        position += (long)le32(image + position + diskSizeOffset);
        if (position > INT_MAX) {
            break;
        }
    }

    for (d = 0; d < diskCount; ++d) {
        unsigned char id[19];
        int idLength;
        selectDisk(diskStarts[d]);
        idLength = readSector(0, 0, 0, 1, 1, id, (int)sizeof id);
        if (forced || (idLength >= 18 && memcmp(id + 1, signature, sizeof signature - 1) == 0)) {
            say(recognitionText);
            failed |= cutAll();
        }
    }
    if (linesUsed > 0 && write(STDOUT_FILENO, lines, linesUsed) != (ssize_t)linesUsed) {
        failed = 1;
    }
    return failed ? 1 : 0;
}
