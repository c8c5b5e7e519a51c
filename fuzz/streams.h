// Standard output and standard error of the tool, caught in scratch files
// while it runs in the fuzz target's process, and the one way a check of
// the target fails: the streams are given back first, so that what the
// tool printed reaches the fuzzer's log with the broken contract.
#ifndef D88CUT_FUZZ_STREAMS_H
#define D88CUT_FUZZ_STREAMS_H

#include <string>

namespace fuzz {

// Opens (empty) the two scratch files under `directory`; false when one
// cannot be made.
bool openCaptureFiles(const std::string& directory);

// Removes the scratch files again.
void removeCaptureFiles(const std::string& directory);

// Sends descriptors 1 and 2 into the emptied scratch files.
void catchStreams();

// Gives descriptors 1 and 2 back what they were and, with `replay`, copies
// what the tool has written to standard error onto the real one, so that a
// crash report from inside the tool reaches the fuzzer's log. Only calls
// that are safe in a signal handler.
void releaseStreams(bool replay);

// What the last run wrote to descriptor `fd` (1 or 2).
std::string captured(int fd);

[[noreturn]] void violated(const char* what, const char* file, int line);

}  // namespace fuzz

#define EXPECT(cond)                                 \
    do {                                             \
        if (!(cond)) {                               \
            fuzz::violated(#cond, __FILE__, __LINE__); \
        }                                            \
    } while (0)

#endif
