/* Loaded into the built tool with LD_PRELOAD by the tests, it makes reading
 * the image fail at a chosen place, and writing the output files go wrong
 * in chosen ways, the same way on every run:
 *
 *   D88CUT_FAIL_READ=OFFSET   every read of the image whose bytes would cover
 *                             file offset OFFSET fails with errno EIO
 *   D88CUT_FAIL_CHANGE=OFFSET:PATH
 *                             the first read that covers OFFSET first copies
 *                             the file PATH over the image, in place, as if
 *                             the image were rewritten while it is read
 *   D88CUT_FAIL_REWRITE=OFFSET:PATH
 *                             the same, and then puts the image's access and
 *                             modification times back as they were (touch -r),
 *                             so that only its status change time tells
 *   D88CUT_FAIL_READ_SIGNAL=OFFSET:SIGNAL
 *                             the first read whose bytes would cover file
 *                             offset OFFSET first sends the process SIGNAL
 *   D88CUT_FAIL_SIGNAL=K:SIGNAL
 *                             the K-th write of an output file (1-based)
 *                             first sends the process SIGNAL
 *   D88CUT_FAIL_DELAY=MS      every write of an output file first sleeps MS
 *                             milliseconds, so that a signal from outside
 *                             finds the run in the middle
 *   D88CUT_FAIL_REMOVE=1      removing a file fails with errno EACCES
 *   D88CUT_FAIL_UNLINK=1      unlinking a file fails with errno EACCES (both
 *                             make unlinkat fail, which the tool uses)
 *   D88CUT_FAIL_FAULT=K       the K-th write of an output file first makes
 *                             a real fault: a store through a null pointer
 *   D88CUT_FAIL_SYNC=1        fsync fails with errno EIO
 *   D88CUT_FAIL_PAUSE=K       the K-th write of an output file first stops
 *                             the process (SIGSTOP), so that a test can
 *                             change what is around it and then let it go
 *                             on (SIGCONT)
 *   D88CUT_FAIL_APPEAR=PATH   the first write of an output file first makes
 *                             a file PATH holding "appeared", as if another
 *                             program made it just then
 *
 * The tool reads its image only with positioned reads (pread), and writes
 * its output files with write; standard output and standard error are left
 * alone. */
#define _GNU_SOURCE
/* The checked forms of the calls this file replaces are inline functions
 * of the C library's headers: without them, the replacements below are the
 * plain functions, and the checked entry points are replaced too. */
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static long setting(const char* name)
{
    const char* value = getenv(name);
    return value != NULL && *value != '\0' ? strtol(value, NULL, 10) : -1;
}

static int covers(long offset, long position, size_t count)
{
    return offset >= 0 && position >= 0 && position <= offset && (unsigned long)(offset - position) < count;
}

static int readFails(long position, size_t count)
{
    return covers(setting("D88CUT_FAIL_READ"), position, count);
}

/* Copies the file named after the colon over the image, once, when a
 * read covers the offset before it; with `keepTimes`, the image's access
 * and modification times are put back afterwards. */
static void changeImageAs(const char* variable, int keepTimes, int fd, long position, size_t count)
{
    static int done;
    const char* value = getenv(variable);
    if (done || value == NULL) {
        return;
    }
    const char* colon = strchr(value, ':');
    if (colon == NULL || !covers(strtol(value, NULL, 10), position, count)) {
        return;
    }
    done = 1;
    struct stat before;
    const int timesKnown = fstat(fd, &before) == 0;
    FILE* from = fopen(colon + 1, "rb");
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    FILE* to = fopen(path, "r+b");
    if (from != NULL && to != NULL) {
        static char bytes[1 << 16];
        size_t got;
        while ((got = fread(bytes, 1, sizeof bytes, from)) > 0) {
            fwrite(bytes, 1, got, to);
        }
    }
    if (from != NULL) {
        fclose(from);
    }
    if (to != NULL) {
        fflush(to);
        if (keepTimes && timesKnown) {
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            futimens(fileno(to), times);
        }
        fclose(to);
    }
}

static void changeImage(int fd, long position, size_t count)
{
    changeImageAs("D88CUT_FAIL_CHANGE", 0, fd, position, count);
    changeImageAs("D88CUT_FAIL_REWRITE", 1, fd, position, count);
}

/* Sends the signal after the colon, once, when a read covers the offset
 * before it. */
static void signalAtRead(long position, size_t count)
{
    static int done;
    const char* value = getenv("D88CUT_FAIL_READ_SIGNAL");
    const char* colon = value != NULL ? strchr(value, ':') : NULL;
    if (done || colon == NULL) {
        return;
    }
    if (covers(strtol(value, NULL, 10), position, count)) {
        done = 1;
        kill(getpid(), (int)strtol(colon + 1, NULL, 10));
    }
}

/* What every positioned read of the image goes through first. */
static int faulted(int fd, long position, size_t count)
{
    changeImage(fd, position, count);
    signalAtRead(position, count);
    if (readFails(position, count)) {
        errno = EIO;
        return 1;
    }
    return 0;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t position)
{
    static ssize_t (*next)(int, void*, size_t, off_t);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "pread");
    }
    return faulted(fd, (long)position, count) ? -1 : next(fd, buffer, count, position);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t position)
{
    static ssize_t (*next)(int, void*, size_t, off64_t);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "pread64");
    }
    return faulted(fd, (long)position, count) ? -1 : next(fd, buffer, count, position);
}

/* What pread becomes in a build with _FORTIFY_SOURCE. */
ssize_t __pread_chk(int fd, void* buffer, size_t count, off_t position, size_t bufferSize)
{
    static ssize_t (*next)(int, void*, size_t, off_t, size_t);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "__pread_chk");
    }
    return faulted(fd, (long)position, count) ? -1 : next(fd, buffer, count, position, bufferSize);
}

ssize_t __pread64_chk(int fd, void* buffer, size_t count, off64_t position, size_t bufferSize)
{
    static ssize_t (*next)(int, void*, size_t, off64_t, size_t);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "__pread64_chk");
    }
    return faulted(fd, (long)position, count) ? -1 : next(fd, buffer, count, position, bufferSize);
}

/* The tool writes each output file with one write on its descriptor;
 * standard output and standard error (descriptors 1 and 2) are left alone. */
ssize_t write(int fd, const void* buffer, size_t count)
{
    static ssize_t (*next)(int, const void*, size_t);
    static long writes;
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "write");
    }
    if (fd > 2) {
        ++writes;
        const long delay = setting("D88CUT_FAIL_DELAY");
        if (delay > 0) {
            struct timespec pause = {delay / 1000, (delay % 1000) * 1000000L};
            nanosleep(&pause, NULL);
        }
        const char* appear = getenv("D88CUT_FAIL_APPEAR");
        if (appear != NULL && writes == 1) {
            FILE* made = fopen(appear, "wb");
            if (made != NULL) {
                fputs("appeared", made);
                fclose(made);
            }
        }
        if (setting("D88CUT_FAIL_FAULT") == writes) {
            *(volatile int*)NULL = 0;
        }
        if (setting("D88CUT_FAIL_PAUSE") == writes) {
            kill(getpid(), SIGSTOP);
        }
        const char* value = getenv("D88CUT_FAIL_SIGNAL");
        const char* colon = value != NULL ? strchr(value, ':') : NULL;
        if (colon != NULL && strtol(value, NULL, 10) == writes) {
            kill(getpid(), (int)strtol(colon + 1, NULL, 10));
        }
    }
    return next(fd, buffer, count);
}

int remove(const char* path)
{
    static int (*next)(const char*);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "remove");
    }
    if (setting("D88CUT_FAIL_REMOVE") == 1) {
        errno = EACCES;
        return -1;
    }
    return next(path);
}

int fsync(int fd)
{
    static int (*next)(int);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "fsync");
    }
    if (setting("D88CUT_FAIL_SYNC") == 1) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}

/* The tool removes its files relative to the directory it holds. */
int unlinkat(int directory, const char* path, int flags)
{
    static int (*next)(int, const char*, int);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "unlinkat");
    }
    if (setting("D88CUT_FAIL_REMOVE") == 1 || setting("D88CUT_FAIL_UNLINK") == 1) {
        errno = EACCES;
        return -1;
    }
    return next(directory, path, flags);
}

int unlink(const char* path)
{
    static int (*next)(const char*);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "unlink");
    }
    if (setting("D88CUT_FAIL_UNLINK") == 1) {
        errno = EACCES;
        return -1;
    }
    return next(path);
}
