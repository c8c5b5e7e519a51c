// The image check's verdict in words: what kind of file it is, what to do
// with it, and for a file that is no D88 image the reason the line
// "PROGRAM: IMAGE: not a D88 image: WHY" gives.
#ifndef D88CUT_APP_VERDICT_WORDS_H
#define D88CUT_APP_VERDICT_WORDS_H

#include "image_check.h"

// The short identifier of a kind, for scripts: "d88", "zip", "lzh", "7z",
// "rar", "gzip", "hfe", "imd", "td0", "dsk", "edsk", "nfd", "scp", "mfi",
// "dmk", "fdi", "hxcmfm", "raw", "empty", "text", "png", "jpeg", "gif",
// "pdf", "exe", "elf", "short", "header".
const char* kindName(ContentKind kind);

// The kind in words, as the reason begins: "a ZIP archive", "a raw sector
// dump", "shorter than one disk header".
const char* kindWords(ContentKind kind);

// What to do with a file of the kind: "unpack it first, or pipe it in:
// unzip -p FILE | d88cut -", "convert it to D88 first"; "" for a D88 image
// and for a disk header that is not D88's (its reason says which part).
const char* kindAdvice(ContentKind kind);

// The reason for a file that is no D88 image, into `text` (of `size` bytes,
// cut to fit and always ended; nothing written when `size` is 0): "a ZIP
// archive; unpack it first, or pipe it in: ...", "a raw sector dump of 655,360 bytes; ...", or
// the part of the disk header that is not D88's ("the media type byte
// (0x50) is none of ..."). "" for a D88 image.
void describeVerdict(const ImageVerdict& verdict, char* text, int size);

#endif
