// A quick look at whether the open image is a D88 image at all, and if not,
// what kind of file it seems to be. It reads the first disk header, the file
// length and a few sector headers; it changes nothing the cut does, only
// what the tool says when no disk is the known disk (or when a cut is
// forced on a file that does not look like an image).
#ifndef D88CUT_CUTTER_IMAGE_CHECK_H
#define D88CUT_CUTTER_IMAGE_CHECK_H

#include "d88_image.h"

// True when the open image looks like a D88 image. Otherwise false, with
// `why` (of `size` bytes) saying so in words for the line
// "PROGRAM: IMAGE: not a D88 image: WHY": what the file seems to be and
// what to do with it, or which part of the first disk header or its first
// track is not what a D88 image holds.
bool looksLikeD88(D88Image& image, char* why, int size);

#endif
