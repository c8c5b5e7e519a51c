// A name read from an archive, in UTF-8, in the encoding the user's
// terminal shows: as it is in a UTF-8 locale, on Windows (whose console is
// written in characters) and in the browser; else turned into the locale's
// encoding (Shift_JIS in the C locale, as the tool's Japanese texts are).
#ifndef D88CUT_PLATFORM_NAME_ENCODING_H
#define D88CUT_PLATFORM_NAME_ENCODING_H

namespace platform {

// `utf8` in the terminal's encoding, into `out` (`size` bytes, always
// ended); a name that cannot be turned so is given as it is. Returns `out`.
const char* terminalName(const char* utf8, char* out, int size);

}  // namespace platform

#endif
