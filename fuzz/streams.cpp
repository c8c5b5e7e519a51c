/*
 * Points descriptors 1 and 2 at two scratch files and back again, and reads what landed there.
 * openCaptureFiles has to succeed before catchStreams, which saves the real descriptors;
 * releaseStreams restores them and does nothing unless a capture is on. The files stay open
 * afterwards, so captured can still read them.
 */
#include "streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// While the tool runs, descriptors 1 and 2 go to scratch files; `saved`
// holds what the descriptors were.
struct Capture {
    int file = -1;
    int saved = -1;
};
Capture captures[2];
volatile std::sig_atomic_t capturing = 0;

const char* const captureNames[2] = {"stdout.txt", "stderr.txt"};

}  // namespace

bool openCaptureFiles(const std::string& directory)
{
    for (int i = 0; i < 2; ++i) {
        const std::string path = directory + "/" + captureNames[i];
        // Truncating does not move the file offset; O_APPEND makes the next run write from byte 0
        // instead of leaving a gap.
        captures[i].file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        if (captures[i].file < 0) {
            return false;
        }
    }
    return true;
}

void removeCaptureFiles(const std::string& directory)
{
    for (const char* name : captureNames) {
        unlink((directory + "/" + name).c_str());
    }
}

void catchStreams()
{
    // Text buffered before the capture would otherwise be flushed into the scratch files.
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd = 1; fd <= 2; ++fd) {
        Capture& capture = captures[fd - 1];
        EXPECT(ftruncate(capture.file, 0) == 0);
        capture.saved = dup(fd);
        EXPECT(capture.saved >= 0);
    }
    // Set once both saved descriptors are valid but before the first dup2, so a failure halfway
    // still restores both.
    capturing = 1;
    for (int fd = 1; fd <= 2; ++fd) {
        EXPECT(dup2(captures[fd - 1].file, fd) == fd);
    }
}

void releaseStreams(bool replay)
{
    if (capturing == 0) {
        return;
    }
    // Cleared first, so a nested call returns early instead of restoring descriptors already
    // closed.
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

std::string captured(int fd)
{
    std::string text;
    char chunk[4096];
    off_t at = 0;
    ssize_t got = 0;
    // 5000 bytes arrive as 4096, then 904, then 0, which ends the loop; -1 ends it too and fails
    // the check below.
    while ((got = pread(captures[fd - 1].file, chunk, sizeof chunk, at)) > 0) {
        text.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
    EXPECT(got == 0);
    return text;
}

void violated(const char* what, const char* file, int line)
{
    releaseStreams(true);
    std::fprintf(stderr, "d88cut_fuzz: contract violated at %s:%d: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
