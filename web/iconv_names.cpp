// Names in an archive's own code page, for the page: libarchive reads a
// name without the UTF-8 flag as CP932, as the command line does, and asks
// the C library for a converter by that name. The WebAssembly's C library
// knows the encoding as Shift_JIS only (its JIS X 0208 part, which holds
// the names these archives use), so the page's tool is linked with every
// call to iconv_open passing through here (-Wl,--wrap=iconv_open), which
// gives that name for CP932.
#include <iconv.h>
#include <strings.h>

extern "C" iconv_t __real_iconv_open(const char* to, const char* from);

namespace {

const char* known(const char* encoding)
{
    return encoding != nullptr && strcasecmp(encoding, "CP932") == 0 ? "SHIFT_JIS" : encoding;
}

}  // namespace

extern "C" iconv_t __wrap_iconv_open(const char* to, const char* from)
{
    return __real_iconv_open(known(to), known(from));
}
