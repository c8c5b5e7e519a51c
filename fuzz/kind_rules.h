// The fuzz target's own judgement of what kind a file is, written from the
// formats themselves: the plausibility of a D88 disk header, then the magic
// numbers of archives, other disk images, pictures, documents and programs,
// the lengths of raw sector dumps, and what text looks like. It reads the
// file's bytes and nothing of the tool, so that a tool that misjudges a
// file disagrees with it.
#ifndef D88CUT_FUZZ_KIND_RULES_H
#define D88CUT_FUZZ_KIND_RULES_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// What a file is: a D88 image (`why` empty), or the kind's short name as
// scripts read it and the words of why it is no D88 image.
struct KindJudgement {
    bool d88 = false;
    std::string name;
    std::string why;
};

// The kind of the file that holds the `size` bytes at `data`.
KindJudgement judgeKind(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz

#endif
