/*
 * Turns the shorthand of an expected console text into the exact bytes a run should print. expand
 * unrolls the @ALL blocks first, once per known file, and then replaces the other marks one after
 * another. The order counts, because text put in by one step is scanned by the later ones: a mark
 * such as @W inside an image path would be replaced too.
 */
#include "console_lines.h"

#include "d88_writer.h"
#include "test_support.h"

namespace lines {

namespace {

// The recognition text and the cutting line of each file, as a cut in
// `language` prints them.
std::string cutLines(Language language)
{
    std::string out = language == Language::english ? support::recognitionText : std::string(u8"DISK 1 を認識しました.\n");
    for (const auto& cut : fixture::knownCuts()) {
        out += (language == Language::english ? "cutting ... " : u8"切り出し中 ... ") + cut.name + "\n";
    }
    return out;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes past the inserted text, so a replacement holding `from` cannot loop.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string eachFile(const std::string& line)
{
    std::string all;
    for (const auto& cut : fixture::knownCuts()) {
        std::string one = line;
        replaceAll(one, "%N", cut.name);
        all += one;
    }
    return all;
}

}  // namespace

std::string expand(const std::string& text, const std::string& image, const std::string& work, Language language)
{
    std::string out = text;
    for (std::size_t at = out.find("@ALL["); at != std::string::npos; at = out.find("@ALL[")) {
        const std::size_t end = out.find("]@", at);
        // An unclosed block stays as written; without the break the same mark would be found
        // forever.
        if (end == std::string::npos) {
            break;
        }
        out.replace(at, end + 2 - at, eachFile(out.substr(at + 5, end - at - 5)));
    }
    replaceAll(out, "@CUT", cutLines(language));
    replaceAll(out, "@REC", language == Language::english ? support::recognitionText
                                                          : std::string(u8"DISK 1 を認識しました.\n"));
    replaceAll(out, "@OPEN", language == Language::english ? support::openFailureText
                                                           : std::string(u8"ファイルをオープンできません.\n"));
    replaceAll(out, "@P", support::toolPath());
    // /a/x.d88 gives /a for @D, and a bare name gives a dot.
    const std::size_t slash = image.rfind('/');
    replaceAll(out, "@D", slash == std::string::npos ? std::string(".") : image.substr(0, slash));
    replaceAll(out, "@I", image);
    replaceAll(out, "@W", work);
    return out;
}

}  // namespace lines
