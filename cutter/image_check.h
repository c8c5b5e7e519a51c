// A quick look at whether the open image is a D88 image at all, and if not,
// what kind of file it seems to be. It reads the first disk header, the file
// length and the first sector header of the first present track; it changes
// nothing the cut does, only what the tool says when no disk is the known
// disk (or when a cut is forced on a file that does not look like an image).
//
// A D88 image is judged by its first disk header: a disk size no smaller
// than the header and no larger than a floppy disk holds (smaller than the
// file when more disks follow, larger when the image was cut short), one of
// D88's media type bytes, track offsets that lie between the track table
// and the end of the disk, and a first sector with a size code of 0-7, a
// sector count of 1-255 and data that ends inside the disk. Only a file
// that fails this is named by its first bytes or its length (archives,
// other disk-image formats, raw sector dumps), so a disk whose name begins
// like another kind's signature is still a D88 image.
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
