// The one rule for what is UTF-8: a well-formed sequence as Unicode writes
// it, with no overlong form, no surrogate and nothing past U+10FFFF.
#ifndef D88CUT_IMAGE_UTF8_H
#define D88CUT_IMAGE_UTF8_H

// The length of the well-formed UTF-8 sequence that begins at `p` (1 for
// an ASCII byte), or 0 when none begins there. Only the `left` bytes from
// `p` on are looked at: a sequence well-formed as far as they go but cut
// short by their end (a sample that ends mid-character) is counted whole,
// a length past `left`. A NUL never continues a sequence, so text that
// ends in one may be given with any `left` that reaches it.
int utf8SequenceLength(const unsigned char* p, int left);

#endif
