// The reader against its model: every call of D88Image on an image, with
// guarded buffers, checked against what the model says it must return.
#ifndef D88CUT_FUZZ_READER_PROBE_H
#define D88CUT_FUZZ_READER_PROBE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Opens the image at `path`, which holds `data`, through a D88Image of its
// own: every disk selected (and a few indexes that are not disks), every
// track listed, the first and last listed sector of each track read singly
// with limits below, at and above its data size, and runs read from them
// with a few sector ranges and lengths.
void probeReader(const std::uint8_t* data, std::size_t size, const std::string& path);

}  // namespace fuzz

#endif
