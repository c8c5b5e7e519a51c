/* Loaded into the built tool with LD_PRELOAD by the tests, it makes reading
 * the image fail at a chosen place, the same way on every run:
 *
 *   D88CUT_FAIL_READ=OFFSET   every fread whose bytes would cover file offset
 *                             OFFSET returns 0 with errno EIO
 *   D88CUT_FAIL_SEEK=OFFSET   every fseek to OFFSET fails with errno EIO
 *
 * The tool only ever reads and seeks its image; the output files are
 * written. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

static long setting(const char* name)
{
    const char* value = getenv(name);
    return value != NULL && *value != '\0' ? strtol(value, NULL, 10) : -1;
}

static int coversFailingOffset(FILE* stream, size_t size, size_t count)
{
    const long offset = setting("D88CUT_FAIL_READ");
    if (offset < 0) {
        return 0;
    }
    const long position = ftell(stream);
    return position >= 0 && position <= offset && (unsigned long)(offset - position) < size * count;
}

size_t fread(void* buffer, size_t size, size_t count, FILE* stream)
{
    static size_t (*next)(void*, size_t, size_t, FILE*);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "fread");
    }
    if (coversFailingOffset(stream, size, count)) {
        errno = EIO;
        return 0;
    }
    return next(buffer, size, count, stream);
}

/* What fread becomes in a build with _FORTIFY_SOURCE. */
size_t __fread_chk(void* buffer, size_t bufferSize, size_t size, size_t count, FILE* stream)
{
    static size_t (*next)(void*, size_t, size_t, size_t, FILE*);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "__fread_chk");
    }
    if (coversFailingOffset(stream, size, count)) {
        errno = EIO;
        return 0;
    }
    return next(buffer, bufferSize, size, count, stream);
}

int fseek(FILE* stream, long offset, int whence)
{
    static int (*next)(FILE*, long, int);
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "fseek");
    }
    if (whence == SEEK_SET && offset == setting("D88CUT_FAIL_SEEK")) {
        errno = EIO;
        return -1;
    }
    return next(stream, offset, whence);
}
