// What the tool tells its user. Standard output carries the recognition
// texts and the cutting lines, which scripts read; every diagnostic is one
// line on standard error, "PROGRAM: ...", naming the image (and the disk,
// when the image holds more than one) it concerns.
#ifndef D88CUT_CUTTER_MESSAGES_H
#define D88CUT_CUTTER_MESSAGES_H

#include "d88_image.h"

#if defined(__GNUC__)
#define D88CUT_PRINTF(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define D88CUT_PRINTF(formatIndex, firstArgument)
#endif

// Name put in front of every diagnostic (the first process argument).
void setProgramName(const char* name);

// The image the diagnostics that follow concern.
void setImageName(const char* path);

// The disk (0-based `index` of `count`) the diagnostics that follow
// concern; lines name it only when the image holds more than one disk.
void setDiskContext(int index, int count);

// The formatted text, one line (the caller gives no line end).
void reportText(const char* format, ...) D88CUT_PRINTF(1, 2);

// "PROGRAM: " and the formatted text, one line.
void reportLine(const char* format, ...) D88CUT_PRINTF(1, 2);

// "PROGRAM: IMAGE: [disk K: ]" and the formatted text, one line.
void reportAboutImage(const char* format, ...) D88CUT_PRINTF(1, 2);

// "PROGRAM: IMAGE: [disk K: ]" and the formatted text, one line, as what an
// interrupt of the run from now on writes (platform::setInterruptLine).
void prepareInterruptLine(const char* format, ...) D88CUT_PRINTF(1, 2);

// A fixed text to standard output; a write error is remembered for
// finishOutput().
void writeOutput(const char* text);

// The two Japanese texts, "DISK 1 を認識しました." on standard output
// and "ファイルをオープンできません." on standard error, in the user's
// encoding: UTF-8 in a UTF-8 locale, characters on a Windows console, the
// Shift_JIS bytes everywhere else.
void writeRecognitionText();
void writeOpenFailureText();

// Forgets a write error of an earlier run in the same process.
void resetOutput();

// Brings what standard output holds to its file and checks that nothing
// written to it was lost; reports a write error and returns 1 when it was,
// else `status`.
int finishOutput(int status);

// Why a read ended, in words, for a line that names the sector first:
// "sector (track T, C c, H h, R r, N n): REASON". Writes into `text`.
void describeReadFailure(const ReadReport& report, char* text, int size);

// The words for a run that came from damaged sectors: "sector (...) was read
// with STATUS[ (and M more damaged sectors)]". Writes into `text`.
void describeDamage(const ReadReport& report, char* text, int size);

// The sector in the form "(track T, C c, H h, R r, N n)".
void describeSector(const SectorAddress& sector, char* text, int size);

// A drive status that is an error, in words ("a CRC error in the data
// field", ..., "drive status 0x5A").
const char* describeDriveStatus(int status, char* text, int size);

#endif
