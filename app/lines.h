// How the tool's words reach its user: standard output for what scripts
// read, one line on standard error for each diagnostic, "PROGRAM: ...",
// naming the image (and the disk, when the image holds more than one) it
// concerns. A Console belongs to one run.
#ifndef D88CUT_APP_LINES_H
#define D88CUT_APP_LINES_H

#include <cstdio>

#include <initializer_list>

#include "catalogue.h"
#include "format_text.h"
#include "japanese_text.h"

#if defined(__GNUC__)
#define D88CUT_PRINTF(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define D88CUT_PRINTF(formatIndex, firstArgument)
#endif

class Console {
public:
    explicit Console(const char* programName);

    const char* program() const { return programName; }
    const char* image() const { return imageName; }

    // The image, and the disk (0-based `index` of `count`), that the lines
    // which follow concern; lines name the disk only when there are several.
    // The image is named quoted when it needs it (quote.h).
    void setImage(const char* path);
    // A member of the archive `path`: the lines name both, "ARCHIVE:
    // MEMBER", each quoted when it needs it; `member` is in the terminal's
    // encoding already.
    void setImageIn(const char* path, const char* member);
    void setDisk(int index, int count);

    // A fixed text to standard output; a write error is remembered for
    // finish().
    void out(const char* text);
    // What was to go to standard output could not be written whole, for
    // `error`: finish() says so, as of a failed write.
    void failOutput(int error);

    // The formatted text alone, one line (the caller gives no line end).
    void text(const char* format, ...) D88CUT_PRINTF(2, 3);
    // "PROGRAM: " and the formatted text, one line.
    void line(const char* format, ...) D88CUT_PRINTF(2, 3);
    // "PROGRAM: IMAGE: [disk K: ]" and the formatted text, one line.
    void aboutImage(const char* format, ...) D88CUT_PRINTF(2, 3);

    // What a sentence of the catalogue begins with on its line: nothing,
    // "PROGRAM: ", or "PROGRAM: IMAGE: [disk K: ]".
    enum class Lead { none, program, image };
    // The sentence `text` in the user's words, in its form for `count`,
    // with its arguments, one line on standard error.
    void say(Lead lead, Text text, long count, std::initializer_list<TextArgument> arguments);
    void say(Lead lead, Text text, std::initializer_list<TextArgument> arguments) { say(lead, text, 1, arguments); }
    // In whose words and encoding the lines on `stream` go.
    Voice voice(std::FILE* stream = stderr) const;
    // Text in `voice(stdout)`'s encoding to standard output: characters on
    // a Windows console, else the bytes.
    void outWords(const char* text);

    // What an interrupt of the run writes from now on: "PROGRAM: IMAGE:
    // [disk K: ]" and the formatted text, one line.
    void prepareInterrupt(const char* format, ...) D88CUT_PRINTF(2, 3);
    // The same, with the text given as parts to join; the part before them
    // is composed once a disk, so that this costs no formatting.
    void prepareInterruptParts(const char* const* parts, int count);
    // The same, with a sentence of the catalogue.
    void prepareInterrupt(Text text, long count, std::initializer_list<TextArgument> arguments);

    // A Japanese text to `stream` (stdout or stderr) in the user's encoding:
    // characters on a Windows console, else UTF-8 or EUC-JP as the locale
    // has it, the Shift_JIS bytes everywhere else.
    void japanese(std::FILE* stream, JapaneseLine text);

    // Brings what standard output holds to its file and checks that nothing
    // written to it was lost; says so and returns 1 when it was, else
    // `status`.
    int finish(int status);

private:
    void noteOutputError();
    void flushOutput();
    // "PROGRAM: IMAGE: [disk K: ]" into the line buffer; its length.
    int composePrefix();
    // The interrupt's prefix at the start of the line buffer, composed
    // again only for another image or disk; its length.
    int putInterruptPrefix();
    // The line in the buffer, `used` bytes, ended and written to standard
    // error after what standard output holds.
    void send(int used);

    const char* programName;
    const char* imageName = "";
    int diskIndex = 0;
    int diskCount = 1;
    // errno of the first failed write to standard output, or 0.
    int outputError = 0;
    // Disk the interrupt prefix was composed for, or -1.
    int prefixDisk = -1;
    const char* prefixImage = nullptr;
};

#endif
