#include "archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

la_ssize_t readPiece(struct archive*, void* data, const void** buffer)
{
    ArchiveFeed* feed = static_cast<ArchiveFeed*>(data);
    std::FILE* file = feed->file;
    *buffer = feed->piece;
    const std::size_t got = std::fread(feed->piece, 1, sizeof feed->piece, file);
    return got == 0 && std::ferror(file) != 0 ? -1 : static_cast<la_ssize_t>(got);
}

la_int64_t seekTo(struct archive*, void* data, la_int64_t offset, int whence)
{
    std::FILE* file = static_cast<ArchiveFeed*>(data)->file;
    // Offsets past what a long holds cannot be sought (an archive beyond
    // 2 GiB on a system with a 32-bit long).
    if (offset != static_cast<long>(offset) || std::fseek(file, static_cast<long>(offset), whence) != 0) {
        return ARCHIVE_FATAL;
    }
    return std::ftell(file);
}

ArchiveKind kindOf(struct archive* handle)
{
    switch (archive_format(handle) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP: return ArchiveKind::zip;
    case ARCHIVE_FORMAT_LHA: return ArchiveKind::lzh;
    case ARCHIVE_FORMAT_7ZIP: return ArchiveKind::sevenZip;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5: return ArchiveKind::rar;
    case ARCHIVE_FORMAT_TAR: return ArchiveKind::tar;
    case ARCHIVE_FORMAT_CAB: return ArchiveKind::cab;
    case ARCHIVE_FORMAT_CPIO: return ArchiveKind::cpio;
    case ARCHIVE_FORMAT_ISO9660: return ArchiveKind::iso9660;
    case ARCHIVE_FORMAT_RAW: break;
    default: return ArchiveKind::other;
    }
    // A single file: what compressed it (the first filter is the outermost
    // but one; 0 is the last applied).
    switch (archive_filter_code(handle, 0)) {
    case ARCHIVE_FILTER_GZIP: return ArchiveKind::gzip;
    case ARCHIVE_FILTER_BZIP2: return ArchiveKind::bzip2;
    case ARCHIVE_FILTER_XZ: return ArchiveKind::xz;
    case ARCHIVE_FILTER_LZMA: return ArchiveKind::lzma;
    case ARCHIVE_FILTER_COMPRESS: return ArchiveKind::compress;
    case ARCHIVE_FILTER_ZSTD: return ArchiveKind::zstd;
    case ARCHIVE_FILTER_NONE: return ArchiveKind::none;
    default: return ArchiveKind::other;
    }
}

void copyText(char* to, int size, const char* text)
{
    std::snprintf(to, static_cast<std::size_t>(size), "%s", text != nullptr ? text : "");
}

// The locale the names are read in: UTF-8 while an archive is open, so that
// libarchive gives every name as UTF-8; the one before it (`localeBefore`)
// afterwards.
void readNamesAsUtf8(char (&localeBefore)[64])
{
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    copyText(localeBefore, sizeof localeBefore, before != nullptr ? before : "C");
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        std::setlocale(LC_CTYPE, "C.utf8");
    }
}

void restoreLocale(char (&localeBefore)[64])
{
    if (localeBefore[0] != '\0') {
        std::setlocale(LC_CTYPE, localeBefore);
        localeBefore[0] = '\0';
    }
}

void supportArchives(struct archive* handle)
{
    archive_read_support_format_zip(handle);
    archive_read_support_format_lha(handle);
    archive_read_support_format_7zip(handle);
    archive_read_support_format_rar(handle);
    archive_read_support_format_rar5(handle);
    archive_read_support_format_tar(handle);
    archive_read_support_format_cab(handle);
    archive_read_support_format_cpio(handle);
    archive_read_support_format_iso9660(handle);
}

void supportFilters(struct archive* handle)
{
    archive_read_support_filter_gzip(handle);
    archive_read_support_filter_bzip2(handle);
    archive_read_support_filter_xz(handle);
    archive_read_support_filter_lzma(handle);
    archive_read_support_filter_compress(handle);
    archive_read_support_filter_zstd(handle);
}

// `single`: only a single compressed file, no archive format.
struct archive* newHandle(bool single)
{
    struct archive* handle = archive_read_new();
    if (handle == nullptr) {
        return nullptr;
    }
    archive_read_support_format_raw(handle);
    if (!single) {
        supportArchives(handle);
    }
    supportFilters(handle);
    // Names without the UTF-8 flag are Shift_JIS (CP932), as the archivers
    // of the machines these disks are for wrote them.
    archive_read_set_options(handle, "zip:hdrcharset=CP932,lha:hdrcharset=CP932");
    archive_read_set_read_callback(handle, readPiece);
    archive_read_set_seek_callback(handle, seekTo);
    return handle;
}

// The UTF-8 bytes of the wide text `wide` into `to` (`size` bytes, ended
// by a NUL). wchar_t is UTF-16 on Windows and UTF-32 elsewhere; false for
// a text that is neither, or that does not fit.
bool utf8FromWide(const wchar_t* wide, char* to, int size)
{
    int at = 0;
    for (; *wide != L'\0'; ++wide) {
        std::uint32_t code = static_cast<std::uint32_t>(*wide);
        if (sizeof(wchar_t) == 2 && code >= 0xD800 && code <= 0xDBFF) {
            const std::uint32_t low = static_cast<std::uint32_t>(wide[1]);
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++wide;
        }
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        const int length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (at + length >= size) {
            return false;
        }
        static const unsigned char lead[] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
        for (int i = length - 1; i > 0; --i) {
            to[at + i] = static_cast<char>(0x80 | (code & 0x3F));
            code >>= 6;
        }
        to[at] = static_cast<char>(lead[length] | code);
        at += length;
    }
    to[at] = '\0';
    return true;
}

// A member's name in UTF-8 into `to`. The wide form first: on Windows
// libarchive gives the narrow forms through the ANSI code page, which holds
// no Shift_JIS name (both come back null), while the wide form is right on
// every system.
void copyName(struct archive_entry* entry, char* to, int size)
{
    const wchar_t* wide = archive_entry_pathname_w(entry);
    if (wide != nullptr && utf8FromWide(wide, to, size)) {
        return;
    }
    const char* utf8 = archive_entry_pathname_utf8(entry);
    copyText(to, size, utf8 != nullptr ? utf8 : archive_entry_pathname(entry));
}

// A header without a name: what libarchive makes of a file that only begins
// like an archive.
bool nameless(struct archive_entry* entry)
{
    char name[8];
    copyName(entry, name, sizeof name);
    const wchar_t* wide = archive_entry_pathname_w(entry);
    return name[0] == '\0' && (wide == nullptr || *wide == L'\0');
}

}  // namespace

ArchiveReader::~ArchiveReader()
{
    close();
}

// libarchive on `opened` from its start, with the first member's header
// read into `current`; nullptr when it reads none. `single`: only as a
// single compressed file.
struct archive* ArchiveReader::start(std::FILE* opened, bool single)
{
    std::clearerr(opened);
    std::fseek(opened, 0, SEEK_SET);
    struct archive* made = newHandle(single);
    if (made == nullptr) {
        return nullptr;
    }
    feed.file = opened;
    archive_read_set_callback_data(made, &feed);
    // An archive of which not even one member's header can be read is left
    // to the image check's words for its kind.
    const bool began = archive_read_open1(made) == ARCHIVE_OK;
    const int first = began ? archive_read_next_header(made, &current) : ARCHIVE_FATAL;
    const bool read = (first == ARCHIVE_OK || first == ARCHIVE_WARN) && !nameless(current);
    // A compressed file that only begins like an archive (zeros are the end
    // of a tar archive) is read again as a single file.
    const bool compressed = archive_filter_count(made) > 1;
    // An archive whose very headers are encrypted (7z -mhe) is read as far
    // as to say so.
    // (Only of one that libarchive could begin to read: the format of one it
    // could not is not set up to be asked.)
    if (!read && began && kindOf(made) != ArchiveKind::none && archive_read_has_encrypted_entries(made) > 0) {
        locked = true;
        return made;
    }
    if (!read || kindOf(made) == ArchiveKind::none) {
        archive_read_free(made);
        return !single && compressed ? start(opened, true) : nullptr;
    }
    return made;
}

bool ArchiveReader::open(std::FILE* opened)
{
    close();
    readNamesAsUtf8(localeBefore);
    locked = false;
    handle = start(opened, false);
    if (handle == nullptr) {
        // A plain file (raw, not compressed) or none libarchive reads.
        restoreLocale(localeBefore);
        std::clearerr(opened);
        std::fseek(opened, 0, SEEK_SET);
        return false;
    }
    archiveKind = kindOf(handle);
    file = opened;
    pending = !locked;
    broken = locked;
    brokenReason[0] = '\0';
    return true;
}

bool ArchiveReader::header()
{
    for (;;) {
        if (pending) {
            pending = false;
        } else {
            const int got = archive_read_next_header(handle, &current);
            if (got == ARCHIVE_EOF) {
                return false;
            }
            if (got < ARCHIVE_WARN) {
                broken = true;
                copyText(brokenReason, sizeof brokenReason, archive_error_string(handle));
                return false;
            }
        }
        // Directories, links and devices hold no image.
        if (archive_entry_filetype(current) == AE_IFREG) {
            return true;
        }
    }
}

bool ArchiveReader::next(ArchiveMember& member)
{
    if (handle == nullptr || broken || !header()) {
        return false;
    }
    copyName(current, member.name, sizeof member.name);
    member.spool = nullptr;
    member.size = 0;
    member.error = 0;
    member.reason[0] = '\0';
    if (archive_entry_is_encrypted(current) != 0) {
        member.state = ArchiveMember::encrypted;
        return true;
    }
    spool(member);
    return true;
}

void ArchiveReader::spool(ArchiveMember& member)
{
    member.state = ArchiveMember::spooled;
    std::FILE* to = std::tmpfile();
    if (to == nullptr) {
        member.state = ArchiveMember::spoolFailed;
        member.error = errno;
        return;
    }
    for (;;) {
        const la_ssize_t got = archive_read_data(handle, chunk, sizeof chunk);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            member.state = ArchiveMember::damaged;
            copyText(member.reason, sizeof member.reason, archive_error_string(handle));
            broken = got == ARCHIVE_FATAL;
            if (broken) {
                copyText(brokenReason, sizeof brokenReason, member.reason);
            }
            break;
        }
        if (member.size + got > maxMemberSize) {
            member.state = ArchiveMember::tooLarge;
            break;
        }
        if (std::fwrite(chunk, 1, static_cast<std::size_t>(got), to) != static_cast<std::size_t>(got)) {
            member.state = ArchiveMember::spoolFailed;
            member.error = errno != 0 ? errno : EIO;
            break;
        }
        member.size += got;
    }
    if (member.state == ArchiveMember::spooled && (std::fflush(to) != 0 || std::fseek(to, 0, SEEK_SET) != 0)) {
        member.state = ArchiveMember::spoolFailed;
        member.error = errno != 0 ? errno : EIO;
    }
    if (member.state != ArchiveMember::spooled) {
        std::fclose(to);
        return;
    }
    member.spool = to;
}

void ArchiveReader::close()
{
    if (handle != nullptr) {
        archive_read_free(handle);
        handle = nullptr;
    }
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    archiveKind = ArchiveKind::none;
    pending = false;
    locked = false;
    restoreLocale(localeBefore);
}
