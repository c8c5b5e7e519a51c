/*
 * Puts the plain UTF-8 copy into the caller's buffer first, so each early return already has an
 * ended string, and replaces it with iconv's output only when textEncoding() names another
 * encoding and the whole name converts.
 */
#include "name_encoding.h"

#include <cstdio>
#include <cstring>

#include "platform.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <iconv.h>
#endif

namespace platform {

const char* terminalName(const char* utf8, char* out, int size)
{
    std::snprintf(out, static_cast<std::size_t>(size), "%s", utf8);
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    const TextEncoding encoding = textEncoding();
    if (encoding == TextEncoding::utf8) {
        return out;
    }
    iconv_t turn = iconv_open(encoding == TextEncoding::eucJp ? "EUC-JP" : "CP932", "UTF-8");
    if (turn == reinterpret_cast<iconv_t>(-1)) {
        return out;
    }
    char from[4096];
    std::snprintf(from, sizeof from, "%s", utf8);
    char* in = from;
    std::size_t inLeft = std::strlen(from);
    char* to = out;
    // One byte is kept back for the terminator: with size 16, iconv may write 15.
    std::size_t toLeft = static_cast<std::size_t>(size - 1);
    if (iconv(turn, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1)) {
        *to = '\0';
    } else {
        // A failed conversion may have left part of its output in the buffer, so the name is
        // copied afresh.
        std::snprintf(out, static_cast<std::size_t>(size), "%s", utf8);
    }
    iconv_close(turn);
#endif
    return out;
}

}  // namespace platform
