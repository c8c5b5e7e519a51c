/* The benchmark's floor: the same job as d88cut, written as a plain C
 * program that reads the whole image into memory once and finds everything
 * there.
 *
 *   d88floor IMAGE [N]
 *
 * It indexes the disks, tests the identification sector of each (every disk
 * counts as recognised when N is 1), and for each recognised disk cuts the
 * same fifty files the same way the tool does: every step of a run walks the
 * sector headers from the first record of its track. Each file is written
 * through stdio to a new temporary file that is then renamed over the
 * target, and the same lines are printed on standard output.
 *
 * It is a yardstick, not a second tool: it leaves out the tool's error texts
 * and its handling of images larger than its buffer.
 */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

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

/* Large enough for an image of 64 sample disks and then some. */
#define IMAGE_CAPACITY (32L * 1024 * 1024)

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
    }
}

/* Copies at most `limit` data bytes of sector (c, h, r, n) of `track` to
 * `out`; returns the bytes that lie in the image, 0 when it is not found. */
static int readSector(int track, int c, int h, int r, int n, unsigned char* out, int limit)
{
    long entry;
    long position;
    int i;
    if (track < 0 || track >= trackCount) {
        return 0;
    }
    entry = trackTable[track];
    if (entry <= 0 || entry > diskSize) {
        return 0;
    }
    position = diskStart + entry;
    for (i = 0; position <= INT_MAX; ++i) {
        const unsigned char* header = image + position;
        int count;
        int dataSize;
        if (position + sectorHeaderSize > imageSize) {
            return 0;
        }
        count = (int)le16(header + 4);
        dataSize = (int)le16(header + 14);
        if (count == 0) {
            return 0;
        }
        position += sectorHeaderSize;
        if (header[0] == c && header[1] == h && header[2] == r && header[3] == n) {
            long length = dataSize < limit ? dataSize : limit;
            if (position > imageSize) {
                return 0;
            }
            if (length > imageSize - position) {
                length = imageSize - position;
            }
            memcpy(out, image + position, (size_t)length);
            return (int)length;
        }
        position += dataSize;
        if (i >= count - 1) {
            return 0;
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

/* Writes `length` bytes of the run to a fresh temporary file and renames it
 * over `name`. Returns 0 on success. */
static int writeFile(const char* name, int length)
{
    char temporary[64];
    FILE* stream = NULL;
    int attempt;
    for (attempt = 0; attempt < 100 && stream == NULL; ++attempt) {
        sprintf(temporary, "%.16s.floor-%d.tmp", name, attempt);
        errno = 0;
        stream = fopen(temporary, "wbx");
        if (stream == NULL && errno != EEXIST) {
            return -1;
        }
    }
    if (stream == NULL) {
        return -1;
    }
    if (fwrite(run, 1, (size_t)length, stream) != (size_t)length) {
        fclose(stream);
        remove(temporary);
        return -1;
    }
    if (fclose(stream) != 0 || rename(temporary, name) != 0) {
        remove(temporary);
        return -1;
    }
    return 0;
}

static int cutOne(const char* name, const struct cut* entry)
{
    if (readRun(entry->track, entry->sector, entry->size) < entry->size) {
        return 0;
    }
    printf("cutting ... %s\n", name);
    if (writeFile(name, entry->size) != 0) {
        fprintf(stderr, "d88floor: cannot write %s\n", name);
        return -1;
    }
    return 0;
}

static int cutAll(void)
{
    char name[16];
    int failed = 0;
    int row;
    failed |= cutOne("OPMDRV", &opmdrv);
    failed |= cutOne("PSGDRV", &psgdrv);
    for (row = 0; row < 24; ++row) {
        sprintf(name, "MA0%02d", row);
        failed |= cutOne(name, &maTable[row]);
    }
    for (row = 0; row < 24; ++row) {
        sprintf(name, "MB0%02d", row);
        failed |= cutOne(name, &mbTable[row]);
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
    FILE* in;

    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s IMAGE [N]\n", argv[0]);
        return 1;
    }
    forced = argc == 3 && forcesEveryDisk(argv[2]);

    in = fopen(argv[1], "rb");
    if (in == NULL) {
        fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    imageSize = (long)fread(image, 1, sizeof image, in);
    if (ferror(in) || !feof(in)) {
        fprintf(stderr, "%s: cannot read %s whole\n", argv[0], argv[1]);
        fclose(in);
        return 1;
    }
    fclose(in);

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
            fputs(recognitionText, stdout);
            failed |= cutAll();
        }
    }
    return failed ? 1 : 0;
}
