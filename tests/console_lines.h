// The tables of every console line in English and in Japanese: what a row
// expects, and the shorthand its texts are written in.
#ifndef D88CUT_TESTS_CONSOLE_LINES_H
#define D88CUT_TESTS_CONSOLE_LINES_H

#include <string>
#include <vector>

namespace lines {

enum class Language { english, japanese };

// What a run says: its exit status (-1 for one ended by SIGINT), and its
// standard output and standard error in each language.
struct Said {
    int status = 0;
    const char* out = "";
    const char* err = "";
    const char* outJa = "";
    const char* errJa = "";
};

// `text` with its shorthand written out:
//   @P     the program as the tool was run
//   @I     the image, @D its directory, @W the directory the tool ran in
//   @CUT   the recognition text and the fifty cutting lines of a cut
//   @REC   the recognition text alone, @OPEN the open failure's text
//   @ALL[LINE]  LINE once for each of the fifty files, in the cut order,
//          with %N for the file's name
std::string expand(const std::string& text, const std::string& image, const std::string& work, Language language);

// What every row of the tables expects, in `language`, for the check that
// every sentence of the console is in some row.
std::vector<std::string> runExpectations(Language language);
std::vector<std::string> reporterExpectations(Language language);

}  // namespace lines

#endif
