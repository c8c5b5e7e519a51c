/*
 * Finds words for a system error: a short table maps common errno values to catalogue sentences in
 * the voice's language, and the platform's own text serves for the rest.
 */
#include "error_words.h"

#include <cerrno>

#include "platform.h"

namespace {

struct ErrorText {
    int error;
    Text text;
};

// The errors a run meets most, each with its sentence.
const ErrorText errorTexts[] = {
    {ENOENT, Text::errorNoEntry},
    {EACCES, Text::errorAccess},
    {EPERM, Text::errorPermission},
    {ENOSPC, Text::errorNoSpace},
#if defined(EDQUOT)
    {EDQUOT, Text::errorQuota},
#endif
    {EROFS, Text::errorReadOnly},
    {EISDIR, Text::errorIsDirectory},
    {ENOTDIR, Text::errorNotDirectory},
    {EEXIST, Text::errorExists},
    {EIO, Text::errorInputOutput},
    {EFBIG, Text::errorTooLarge},
    {ENAMETOOLONG, Text::errorNameTooLong},
#if defined(ELOOP)
    {ELOOP, Text::errorLoop},
#endif
    {EMFILE, Text::errorTooManyOpen},
    {EBUSY, Text::errorBusy},
#if defined(ETXTBSY)
    {ETXTBSY, Text::errorTextBusy},
#endif
    {EINVAL, Text::errorInvalid},
    {EAGAIN, Text::errorAgain},
};

}  // namespace

const char* systemErrorWords(int error, const Voice& voice)
{
    // Zero means that no error code was recorded; it is worded as an input/output error, so a
    // failure is never explained as success.
    const int known = error != 0 ? error : EIO;
    for (const ErrorText& row : errorTexts) {
        if (row.error == known) {
            return words(voice, row.text);
        }
    }
    // Windows errors arrive negated and errno values are positive, so they match no row and end
    // here.
    return platform::systemErrorText(known);
}

const char* writeFailureWords(const FileOutcome& file, const Voice& voice)
{
    return systemErrorWords(file.writeError, voice);
}
