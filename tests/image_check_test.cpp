// The look at whether a file is a D88 image: one table of files, each built
// here in a few bytes, with the verdict and the exact words of why not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "d88_image.h"
#include "d88_writer.h"
#include "image_check.h"
#include "test_support.h"
#include "verdict_words.h"

using fixture::Bytes;
using fixture::Disk;
using support::changed;

namespace {

// Takes strings built at run time, such as the password file's. A literal goes to the template
// below instead, because an array reference is an exact match while std::string needs a
// conversion, and that conversion would stop at the first NUL.
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The bytes of a literal, NULs included, without the final one.
template <std::size_t N>
Bytes text(const char (&s)[N])
{
    // N counts the literal's closing NUL, so one is taken off: "TD" has N = 3 and gives 2 bytes,
    // and "PK\x03\x04\x14\x00" has N = 7 and gives 6, the last of them a real zero.
    return Bytes(s, s + N - 1);
}

// `n` with a comma between every three digits.
std::string grouped(std::size_t n)
{
    std::string digits = std::to_string(n);
    // Working from the right keeps the positions still to come valid after each insert. 1261568
    // has seven digits: at 4 it becomes 1261,568, at 1 it becomes 1,261,568, and -2 ends the loop.
    // The index is signed so that it can pass zero, and stopping at 0 keeps 163840 from getting a
    // leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

// `bytes` followed by zeros up to `length`.
Bytes padded(Bytes bytes, std::size_t length)
{
    // A resize also cuts, so a length below the current size would drop bytes from the end instead
    // of padding.
    bytes.resize(length, 0);
    return bytes;
}

// Overwrites four bytes in place, low byte first, so 0x2A0 is stored as A0 02 00 00. It does not
// grow the vector: the bytes from `at` to `at + 3` must exist already.
void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

using fixture::idOnlyDisk;

// 1 MiB from xorshift32 seeded with 1, low byte first.
Bytes randomBytes()
{
    Bytes bytes(1024 * 1024);
    // The seed must not be zero, as xorshift would then give zeros for ever. From 1 the first word
    // is 0x00042021, stored as 21 20 04 00. The sequence is the same on every run, which is why
    // the table can name the exact disk size field: that is the eighth word, at 0x1C. Changing the
    // seed, the shifts or the byte order changes that figure.
    std::uint32_t x = 1;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[i + k] = static_cast<std::uint8_t>(x >> (8 * k));
        }
    }
    return bytes;
}

// A D88 disk as a writer with a track table of 160 entries lays it out:
// track 0 (one sector of 256 bytes) right after the table, at 0x2A0, so
// the last four entries the reader sees are that sector's header.
Bytes shortTableDisk()
{
    // The table starts at 0x20 and 160 entries of 4 bytes take 640 bytes, so it ends at 672 =
    // 0x2A0. A full header is 688 bytes, so 16 bytes of the first track fall where entries 160 to
    // 163 would be.
    Bytes bytes(0x2A0, 0);
    putLe32(bytes, 0x20, 0x2A0);
    // Read as four table entries, these 16 bytes are 0x01010000, 1, 0 and 0x01000000. Taken for
    // track offsets, the nonzero ones would lie inside the header or past the end, yet the table
    // expects this file to pass as D88. The last two bytes are the data size, 0x0100 = 256.
    const Bytes sector = {0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01};
    fixture::append(bytes, sector);
    bytes.resize(bytes.size() + 256, 0xE5);
    // The size field can be filled in only once the sector is in place: 672 + 16 + 256 = 944
    // bytes.
    putLe32(bytes, 0x1C, static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

// PC-98 FDI of a 2HD disk: 77 cylinders, 2 heads, 8 sectors of 1,024 bytes.
Bytes pc98Fdi()
{
    // The data part is 77 * 2 * 8 * 1,024 = 1,261,568 bytes after a header of 4,096. The sizes
    // here and in the fields below have to agree, so a change to one needs the same change to the
    // other.
    Bytes bytes(4096 + 1261568, 0xE5);
    for (std::size_t i = 0; i < 4096; ++i) {
        bytes[i] = 0;
    }
    const std::uint32_t fields[] = {0, 0x90, 4096, 1261568, 1024, 8, 2, 77};
    for (std::size_t i = 0; i < 8; ++i) {
        putLe32(bytes, 4 * i, fields[i]);
    }
    return bytes;
}

// DMK of 40 tracks of 6,400 bytes on both sides.
Bytes dmk()
{
    Bytes bytes(16 + 40 * 2 * 6400, 0x4E);
    // The track length is stored low byte first: 0x00, 0x19 is 0x1900 = 6,400, the same figure
    // that sizes the vector above, which comes to 16 + 512,000 bytes.
    const Bytes header = {0x00, 40, 0x00, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

// One row of the table that both table-driven tests walk. The words may hold the placeholders
// LENGTH and DISK, for the file's length and its disk size field; the first test puts the figures
// in once the bytes are built.
struct CheckCase {
    const char* what;
    // A function rather than the bytes themselves, so each file is built when a test reaches its
    // row and the larger ones, up to 18 MiB, are not all held at once.
    std::function<Bytes()> bytes;
    const char* kind;  // the kind's short name; "d88" for a D88 image
    std::string why;   // empty for a D88 image
};

// The advice strings start with their own semicolon so that they join straight onto the kind's
// words. They are std::string, not char arrays, because the rows put a literal in front of them
// with +.
const std::string rawAdvice =
    "; it holds sectors of one size only, and this disk has others; make a D88 image from the disk itself";
const std::string textWhy =
    "a text file; give the D88 image itself (a failed download can leave a web page in its place)";
const std::string pictureAdvice = "; give the D88 image itself, not a picture of the disk";

std::vector<CheckCase> checkCases()
{
    // Built once and captured by value in the rows that need it: the functions are called after
    // this one has returned, when a reference to it would dangle.
    const Bytes whole = fixture::build(fixture::completeDisk());
    std::vector<CheckCase> cases = {
        // D88 images, whatever their first bytes.
        {"the complete fixture disk", [whole] { return whole; }, "d88", ""},
        {"two disks back to back",
         [whole] {
             // The file is now longer than its first disk's size field says. That is no fault, as
             // an image may hold several disks one after the other.
             Bytes bytes = whole;
             fixture::append(bytes, fixture::build(fixture::completeDisk(false, 1)));
             return bytes;
         },
         "d88", ""},
        {"the known disk cut short in track 48",
         [whole] { return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)); },
         "d88", ""},
        {"the known disk cut short inside its first sector header",
         [whole] { return Bytes(whole.begin(), whole.begin() + 688 + 8); }, "d88", ""},
        {"a disk of no formatted track", [] { return fixture::build(Disk{}); }, "d88", ""},
        {"a disk named like an IMD image",
         [] { return fixture::build(changed([](Disk& d) { d.name = "IMD 1.18: x"; })); }, "d88", ""},
        {"a disk named like a ZIP archive",
         [] { return fixture::build(changed([](Disk& d) { d.name = "PK\x03\x04"; })); }, "d88", ""},
        {"a 2HD disk", [] { return fixture::build(changed([](Disk& d) { d.mediaType = 0x20; })); }, "d88", ""},
        {"a track table of 160 entries", shortTableDisk, "d88", ""},
        {"a disk named like a program",
         [] { return fixture::build(changed([](Disk& d) { d.name = "MZ\x90\x01\x03"; })); }, "d88", ""},
        {"a disk named in plain text",
         [] { return fixture::build(changed([](Disk& d) { d.name = "notes\r\n"; })); }, "d88", ""},

        // Files without a whole disk header.
        {"an empty file", [] { return Bytes{}; }, "empty", "an empty file; copy or download the image again"},
        {"a disk header one byte short", [whole] { return Bytes(whole.begin(), whole.begin() + 687); }, "short",
         "shorter than one disk header (688 bytes)"},
        {"the known disk cut short inside its name", [whole] { return Bytes(whole.begin(), whole.begin() + 5); },
         "short", "shorter than one disk header (688 bytes)"},
        {"a line of text without its line end", [] { return text("notes"); }, "short",
         "shorter than one disk header (688 bytes)"},

        // Text, in the encodings it comes in: with a line end, or a whole
        // disk header's worth of it.
        {"a short text", [] { return text("notes\n"); }, "text", textWhy},
        {"a web page saved under the image's name",
         [] { return text("<!DOCTYPE html>\r\n<html><head><title>404 Not Found</title></head></html>\r\n"); },
         "text", textWhy},
        {"688 bytes of text on one line", [] { return Bytes(688, 'x'); }, "text", textWhy},
        {"UTF-8 text", [] { return text("\xe3\x83\xa1\xe3\x83\xa2 (memo)\n"); }, "text", textWhy},
        {"UTF-8 text whose first 688 bytes end inside a character",
         [] {
             // 687 letters and the first byte of a three-byte character fill the 688 bytes of a
             // disk header. A look at just those would see 0xE3 without the two bytes that
             // complete it, and the file must still count as text.
             Bytes bytes(687, 'x');
             fixture::append(bytes, text("\xe3\x83\xa1\n"));
             return bytes;
         },
         "text", textWhy},
        {"a byte of no encoding's among text", [] { return text("memo \x80\n"); }, "short",
         "shorter than one disk header (688 bytes)"},
        {"Shift_JIS text", [] { return text("\x83\x81\x83\x82\r\n\xb1\xb2\r\n"); }, "text", textWhy},
        {"EUC-JP text", [] { return text("\xa5\xe1\xa5\xe2\n\x8e\xb1\x8f\xb0\xa1\n"); }, "text", textWhy},
        {"Shift_JIS pairs without a line end", [] { return Bytes(1000, 0xE5); }, "header",
         "the disk size field (3,857,049,061 bytes) does not fit the file (1,000 bytes)"},
        {"text after a control byte", [] { return text("\x01notes\n"); }, "short",
         "shorter than one disk header (688 bytes)"},

        // Archives.
        {"a ZIP archive", [] { return padded(text("PK\x03\x04\x14\x00"), 400); }, "zip",
         "a ZIP archive; unpack it first, or pipe it in: unzip -p FILE | d88cut -"},
        {"an empty ZIP archive", [] { return padded(text("PK\x05\x06"), 22); }, "zip",
         "a ZIP archive; unpack it first, or pipe it in: unzip -p FILE | d88cut -"},
        {"an LZH archive", [] { return padded(text("\x24\x1E-lh7-"), 2000); }, "lzh",
         "an LZH archive; unpack it first, or pipe it in: lha pq FILE | d88cut -"},
        {"an LZH archive stored with -lz4-", [] { return padded(text("\x24\x1E-lz4-"), 100); }, "lzh",
         "an LZH archive; unpack it first, or pipe it in: lha pq FILE | d88cut -"},
        {"a 7z archive", [] { return padded(text("7z\xBC\xAF\x27\x1C\x00\x04"), 900); }, "7z",
         "a 7z archive; unpack it first, or pipe it in: 7z x -so FILE | d88cut -"},
        {"a RAR 4 archive", [] { return padded(text("Rar!\x1A\x07"), 800); }, "rar",
         "a RAR archive; unpack it first, or pipe it in: unrar p -inul FILE | d88cut -"},
        {"a RAR 5 archive", [] { return padded(text("Rar!\x1A\x07\x01"), 800); }, "rar",
         "a RAR archive; unpack it first, or pipe it in: unrar p -inul FILE | d88cut -"},
        {"a gzip file", [] { return padded(text("\x1F\x8B\x08\x00"), 60000); }, "gzip",
         "a gzip-compressed file; unpack it first, or pipe it in: gzip -dc FILE | d88cut -"},

        // Other disk images.
        {"an HFE image", [] { return padded(text("HXCPICFE\x00\x50\x02"), 2048); }, "hfe",
         "an HFE disk image; convert it to D88 first"},
        {"an HFE v3 image", [] { return padded(text("HXCHFEV3\x00\x50\x02"), 2048); }, "hfe",
         "an HFE disk image; convert it to D88 first"},
        {"an IMD image", [] { return padded(text("IMD 1.18: 22/12/2026 08:00:00\r\n\x1A"), 5000); }, "imd",
         "an IMD disk image; convert it to D88 first"},
        {"a Teledisk image", [] { return padded(text("TD"), 3000); }, "td0",
         "a Teledisk (TD0) disk image; convert it to D88 first"},
        {"a compressed Teledisk image", [] { return padded(text("td"), 3000); }, "td0",
         "a Teledisk (TD0) disk image; convert it to D88 first"},
        {"a DMK image", dmk, "dmk", "a DMK disk image; convert it to D88 first"},
        {"a CPC DSK image", [] { return padded(text("MV - CPCEMU Disk-File\r\nDisk-Info\r\n"), 4096); }, "dsk",
         "a CPC DSK disk image; convert it to D88 first"},
        {"an EDSK image", [] { return padded(text("EXTENDED CPC DSK File\r\nDisk-Info\r\n"), 4096); }, "edsk",
         "an extended CPC DSK (EDSK) disk image; convert it to D88 first"},
        {"an NFD image", [] { return padded(text("T98FDDIMAGE.R0"), 70000); }, "nfd",
         "an NFD disk image; convert it to D88 first"},
        {"a PC-98 FDI image", pc98Fdi, "fdi", "a PC-98 FDI disk image; convert it to D88 first"},
        {"an SCP image", [] { return padded(text("SCP\x19\x04\x00\xA7"), 9000); }, "scp",
         "an SCP flux image; convert it to D88 first"},
        {"a MAME MFI image", [] { return padded(text("MAMEFLOPPYIMAGE"), 900); }, "mfi",
         "a MAME MFI disk image; convert it to D88 first"},
        {"an MFI image of the older name", [] { return padded(text("MESSFLOPPYIMAGE"), 900); }, "mfi",
         "a MAME MFI disk image; convert it to D88 first"},
        {"an IMD image shorter than a disk header", [] { return text("IMD 1.18: \x1A"); }, "imd",
         "an IMD disk image; convert it to D88 first"},
        {"an HxC MFM image", [] { return padded(text("HXCMFM\0\x50\x00\x02"), 4096); }, "hxcmfm",
         "an HxC MFM disk image; convert it to D88 first"},

        // Pictures, documents and programs.
        {"a PNG picture", [] { return padded(text("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), 3000); }, "png",
         "a PNG picture" + pictureAdvice},
        {"a JPEG picture", [] { return padded(text("\xFF\xD8\xFF\xE0\0\x10JFIF"), 3000); }, "jpeg",
         "a JPEG picture" + pictureAdvice},
        {"a GIF87a picture", [] { return padded(text("GIF87a\x40\x01"), 3000); }, "gif", "a GIF picture" + pictureAdvice},
        {"a GIF89a picture", [] { return padded(text("GIF89a\x40\x01"), 3000); }, "gif", "a GIF picture" + pictureAdvice},
        {"a PDF document", [] { return text("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n"); }, "pdf",
         "a PDF document; give the D88 image itself, not a document"},
        {"a Windows program", [] { return padded(text("MZ\x90\0\x03\0\0\0\x04\0"), 4096); }, "exe",
         "a Windows program; if it is a self-extracting archive, run it to unpack the image first"},
        {"a program of one page", [] { return padded(text("MZ\0\0\x01\0"), 512); }, "exe",
         "a Windows program; if it is a self-extracting archive, run it to unpack the image first"},
        {"MZ, but no program's page figures", [] { return padded(text("MZ-80B SYSTEM"), 1000); }, "header",
         "the disk size field (0 bytes) is smaller than one disk header (688 bytes)"},
        {"MZ and a page count of 0", [] { return padded(text("MZ\x90\0"), 1000); }, "header",
         "the disk size field (0 bytes) is smaller than one disk header (688 bytes)"},
        {"an ELF program", [] { return padded(text("\x7F" "ELF\x02\x01\x01"), 5000); }, "elf",
         "an ELF program; give the D88 image itself, not a program"},

        // Raw dumps are told by their length alone; one byte more is not one.
        {"a formatted 2DD dump, one byte over", [] { return Bytes(655361, 0xE5); }, "header",
         "the disk size field (3,857,049,061 bytes) does not fit the file (655,361 bytes)"},

        // Files that are nothing the tool knows: the first part that is not
        // a D88 image's.
        {"a password file",
         [] {
             std::string s;
             // Each line is 32 characters, so 32 rounds give exactly 1,024 bytes. That is longer
             // than a disk header, so the file cannot be turned away as short and has to be known
             // as text.
             while (s.size() < 1024) {
                 s += "root:x:0:0:root:/root:/bin/bash\n";
             }
             return text(s);
         },
         "text", textWhy},
        {"1 MiB of random bytes", randomBytes, "header",
         "the disk size field (435,756,210 bytes) does not fit the file (1,048,576 bytes)"},
        {"a disk of 17 MiB", [] { return fixture::build(changed([](Disk& d) { d.diskSize = 17 * 1024 * 1024; })); },
         "header", "the disk size field (17,825,792 bytes) does not fit the file (LENGTH bytes)"},
        {"a disk of 17 MiB in a longer file",
         [] { return padded(fixture::build(changed([](Disk& d) { d.diskSize = 17 * 1024 * 1024; })), 18 * 1024 * 1024); },
         "header", "the disk size field (17,825,792 bytes) is larger than any floppy disk holds"},
        {"disk size 0", [] { return fixture::build(changed([](Disk& d) { d.diskSize = 0; })); }, "header",
         "the disk size field (0 bytes) is smaller than one disk header (688 bytes)"},
        {"media type 0x50", [] { return fixture::build(changed([](Disk& d) { d.mediaType = 0x50; })); }, "header",
         "the media type byte (0x50) is none of 0x00, 0x10, 0x20, 0x30 and 0x40"},
        {"the first track inside the disk header",
         [] { return fixture::build(changed([](Disk& d) { d.trackEntry[0] = 0x10; })); }, "header",
         "track 0's offset (16) lies inside the disk header"},
        {"a later track pointing back into the table",
         [] { return fixture::build(changed([](Disk& d) { d.trackEntry[65] = 0x20; })); }, "header",
         "track 65's offset (32) lies inside the disk header"},
        {"a track past the end of the disk",
         [] {
             // 0x00100000 is 1,048,576, the figure in the expected words. DISK stands for the size
             // field of the built disk, which the test reads back from the bytes.
             return fixture::build(changed([](Disk& d) { d.trackEntry[65] = 0x00100000; }));
         },
         "header", "track 65's offset (1,048,576) lies past the end of the disk (DISK bytes)"},
        {"size code 8 in the first sector",
         [] { return fixture::build(changed([](Disk& d) { d.tracks[0][0].n = 8; })); }, "header",
         "the first sector of track 0 has size code 8 (at most 7 in a D88 image)"},
        {"sector count 0 in the first sector",
         [] { return fixture::build(changed([](Disk& d) { d.tracks[0][0].count = 0; })); }, "header",
         "the first sector of track 0 gives its track 0 sectors"},
        {"sector count 256 in the first sector",
         [] { return fixture::build(changed([](Disk& d) { d.tracks[0][0].count = 256; })); }, "header",
         "the first sector of track 0 gives its track 256 sectors"},
        {"the first sector's data running past the disk",
         [] {
             // The complete disk would not do here: it is over 66,239 bytes long, so 65,535 bytes
             // of data from the first sector (688 + 16 + 65,535) would still end inside it.
             Disk disk = idOnlyDisk();
             disk.tracks[0][0].dataSize = 0xFFFF;
             return fixture::build(disk);
         },
         "header", "the first sector of track 0 holds 65,535 bytes, running past the end of the disk"},
    };
    // The lengths that count as a raw dump, filled with 0xE5 like the row that is one byte over.
    // That row falls through to the header check, where four bytes of 0xE5 read as a disk size of
    // 3,857,049,061.
    for (const int size : {163840, 184320, 327680, 348160, 368640, 655360, 737280, 1228800, 1261568, 1474560}) {
        // The size is captured by value because the loop variable is gone when the function runs.
        // These rows share one name, so a failure is told apart by the byte count in the words.
        cases.push_back({"a raw dump", [size] { return Bytes(static_cast<std::size_t>(size), 0xE5); }, "raw",
                         "a raw sector dump of " + grouped(static_cast<std::size_t>(size)) + " bytes" + rawAdvice});
    }
    return cases;
}

// The verdict on the file `bytes`.
ImageVerdict judge(const support::ScratchDir& dir, const Bytes& bytes)
{
    // Each call writes over the same file in the given directory, so a caller that needs its file
    // kept must use another name, as the console test does.
    const std::string path = dir.file("image");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that has to return one.
    EXPECT_TRUE(fixture::writeFile(path, bytes));
    // On the heap: the reader holds several megabytes.
    const auto image = std::make_unique<D88Image>();
    EXPECT_TRUE(image->open(path.c_str()));
    // The reader is destroyed on return, and the callers turn the verdict into words only after
    // that.
    return checkImage(*image);
}

std::string words(const ImageVerdict& verdict)
{
    // The buffer has to hold the longest sentence and its NUL. A longer one would be cut by
    // describeVerdict and fail the comparison with the full words.
    char why[512];
    describeVerdict(verdict, why, sizeof why);
    return why;
}

// Replaces the first occurrence only and does nothing when there is none, so the test can run it
// on every row without asking which rows have placeholders.
void replace(std::string& text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    if (at != std::string::npos) {
        text.replace(at, what.size(), with);
    }
}

}  // namespace

TEST(ImageCheckTest, EachKindOfFileHasItsVerdictAndWords)
{
    support::ScratchDir dir;
    for (const CheckCase& c : checkCases()) {
        SCOPED_TRACE(c.what);
        // Built once per row, as the figures put into the expected words must come from the same
        // bytes that are judged.
        const Bytes bytes = c.bytes();
        std::string why = c.why;
        // Figures that depend on the bytes built above.
        replace(why, "LENGTH", grouped(bytes.size()));
        // The size field ends at 0x1F, so a file of fewer than 32 bytes has none to read.
        if (bytes.size() >= 0x20) {
            // Read by hand, low byte first, so that the expected figure does not come from the
            // reader under test. For 17 MiB the bytes are 00 00 10 01, which give 0x01100000 =
            // 17,825,792. Widening each byte before the shift keeps the top one from overflowing
            // an int.
            const std::size_t size = static_cast<std::size_t>(bytes[0x1C]) | static_cast<std::size_t>(bytes[0x1D]) << 8 |
                                     static_cast<std::size_t>(bytes[0x1E]) << 16 |
                                     static_cast<std::size_t>(bytes[0x1F]) << 24;
            replace(why, "DISK", grouped(size));
        }
        const ImageVerdict verdict = judge(dir, bytes);
        // The flag and the kind are two fields of the verdict, so both are held to the row: one
        // could be right while the other is wrong.
        EXPECT_EQ(verdict.d88, std::string(c.kind) == "d88");
        EXPECT_STREQ(kindName(verdict.kind), c.kind);
        EXPECT_EQ(words(verdict), why);
        // The words fit the line: lower case first, no full stop, ASCII.
        if (!why.empty()) {
            EXPECT_TRUE(why[0] >= 'a' && why[0] <= 'z');
            EXPECT_NE(why.back(), '.');
            for (const char ch : why) {
                // This holds whether char is signed or not: a byte of 0x80 or more is either
                // negative, and fails the first half, or above 0x7F, and fails the second.
                EXPECT_TRUE(ch >= 0x20 && ch < 0x7F);
            }
        }
    }
}

// On the console every kind the check gives is one line, its kind and its
// advice, and nothing of disks: a file of another kind is never scanned.
// (A D88 disk header with a part out of place is scanned: its disks say
// what they give, as the malformed images' tests hold.)
TEST(ImageCheckTest, EachKindIsOneLineOnTheConsole)
{
    support::ScratchDir dir;
    std::set<std::string> kinds;
    for (const CheckCase& c : checkCases()) {
        const Bytes bytes = c.bytes();
        if (std::string(c.kind) == "d88" || std::string(c.kind) == "header") {
            continue;
        }
        SCOPED_TRACE(c.what);
        kinds.insert(c.kind);
        // Named "file" because judge() writes "image" in the same directory.
        const std::string path = dir.file("file");
        ASSERT_TRUE(fixture::writeFile(path, bytes));
        const std::string why = words(judge(dir, bytes));
        // A fresh directory for each run, apart from the input, so that anything found in it
        // afterwards was put there by the tool.
        support::ScratchDir work;
        support::RunOptions options;
        options.cwd = work.path();
        const support::RunResult result = support::runTool({path}, options);
        EXPECT_EQ(result.status, 3);
        EXPECT_EQ(result.out, "");
        // The expected line is built from describeVerdict's own words, so this test holds the
        // console to them, while the test above holds the words to the table.
        EXPECT_EQ(result.err, support::diagnostic(path, 0, "not a D88 image: " + why + "; nothing was cut"));
        EXPECT_TRUE(support::listDir(work.path()).empty());
    }
    // Every kind but the D88 image and its header.
    EXPECT_EQ(static_cast<int>(kinds.size()), contentKindCount - 2);
}

// The words are cut to the room they are given and ended there, and
// nothing is written past it; no room at all, or no buffer, gets nothing
// written.
TEST(ImageCheckTest, TheWordsWhateverRoomTheyHave)
{
    support::ScratchDir dir;
    const Bytes whole = fixture::build(fixture::completeDisk());
    // Cut short, the disk is still D88 and has no words, which covers the empty sentence. The
    // complete disk must be at least 100,000 bytes long for this range to be valid.
    const ImageVerdict d88 = judge(dir, Bytes(whole.begin(), whole.begin() + 100000));
    const ImageVerdict zip = judge(dir, padded(text("PK\x03\x04"), 100));
    const ImageVerdict raw = judge(dir, Bytes(655360, 0xE5));
    ASSERT_TRUE(d88.d88);
    ASSERT_FALSE(zip.d88);
    const std::string zipWords = "a ZIP archive; unpack it first, or pipe it in: unzip -p FILE | d88cut -";
    const std::string rawWords = "a raw sector dump of 655,360 bytes" + rawAdvice;
    for (const int room : {0, 1, 8, 31, 512}) {
        SCOPED_TRACE(room);
        // The room includes the closing NUL. Room 8 keeps seven characters of the ZIP sentence, "a
        // ZIP a"; room 1 keeps none but still has to be ended. In room 512 each sentence fits, and
        // substr gives what there is.
        const std::size_t kept = room > 0 ? static_cast<std::size_t>(room) - 1 : 0;
        for (const auto& [verdict, expected] :
             {std::make_pair(d88, std::string()), std::make_pair(zip, zipWords), std::make_pair(raw, rawWords)}) {
            // Longer than the largest room, so that even at 512 there are 88 marked bytes behind
            // it to show a write past the end.
            std::vector<char> buffer(600, '#');
            describeVerdict(verdict, buffer.data(), room);
            if (room == 0) {
                EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(600, '#'));
                // With no room nothing is written, so the buffer has no NUL and reading it as a
                // string below would run off its end.
                continue;
            }
            const std::string got(buffer.data());
            EXPECT_EQ(got, expected.substr(0, kept));
            // Only the bytes from `room` on must be untouched. What lies between the closing NUL
            // and the end of the room is left open.
            EXPECT_EQ(std::string(buffer.begin() + room, buffer.end()), std::string(600 - static_cast<std::size_t>(room), '#'));
        }
    }
    // No buffer at all: the call returns, in a child that then ends
    // normally and says nothing; a room below nothing is no room.
    EXPECT_EXIT(
        {
            for (const int room : {0, 1, 512, -1}) {
                // Run in a child process, so a crash on the null pointer is reported as a failed
                // expectation and does not end the whole test program. The child must leave
                // through _Exit(0): a death test fails if its statement runs to the end.
                describeVerdict(zip, nullptr, room);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
    std::vector<char> buffer(64, '#');
    // A negative room is tried with a real buffer too: turned into an unsigned size, -1 would
    // become the largest there is and let the whole sentence through.
    describeVerdict(zip, buffer.data(), -1);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(64, '#'));
}

// Every kind has its own short name, those scripts read, and words; only
// what a user can act on has advice.
TEST(ImageCheckTest, EachKindHasItsNameWordsAndAdvice)
{
    // The names are written out here and not taken from the code, so renaming, adding or dropping
    // one fails the comparison at the end until this list is changed as well.
    const std::set<std::string> documented = {
        "d88", "zip", "lzh", "7z", "rar", "gzip", "hfe", "imd", "td0", "dsk", "edsk", "nfd", "scp", "mfi",
        "dmk", "fdi", "hxcmfm", "raw", "empty", "text", "png", "jpeg", "gif", "pdf", "exe", "elf", "short", "header"};
    std::set<std::string> names;
    for (int k = 0; k < contentKindCount; ++k) {
        // The cast relies on the kinds being numbered from 0 without gaps up to contentKindCount.
        const ContentKind kind = static_cast<ContentKind>(k);
        SCOPED_TRACE(kindName(kind));
        names.insert(kindName(kind));
        EXPECT_NE(std::string(kindWords(kind)), "");
        const bool advised = kind != ContentKind::d88 && kind != ContentKind::shortFile && kind != ContentKind::header;
        // Compares both ways: a kind that should have advice fails without it, and one that should
        // have none fails with it.
        EXPECT_EQ(std::string(kindAdvice(kind)).empty(), !advised);
    }
    // Two kinds sharing a name would merge in the set and leave it one short of the list.
    EXPECT_EQ(names, documented);
}

// The look leaves the reader as it found it: no disk selected, and the
// scan's reads afterwards give what they give without it.
TEST(ImageCheckTest, TheReaderReadsOnAsBefore)
{
    support::ScratchDir dir;
    const Disk complete = fixture::completeDisk();
    const std::string path = dir.file("image");
    ASSERT_TRUE(fixture::writeFile(path, fixture::build(complete)));
    const auto reader = std::make_unique<D88Image>();
    D88Image& image = *reader;
    ASSERT_TRUE(image.open(path.c_str()));
    ASSERT_TRUE(checkImage(image).d88);
    // -1 is what the reader gives while no disk is selected, so the look must not leave its own
    // selection behind.
    EXPECT_EQ(image.getMediaType(), -1);
    EXPECT_EQ(image.getDiskCount(), 1);
    ASSERT_TRUE(image.selectDisk(0));
    unsigned char data[1024];
    // Track 65 is cylinder 32, head 1 (32 * 2 + 1), and size code 3 means 128 << 3 = 1,024 bytes,
    // which fills the buffer exactly. ASSERT matters here: after a failed read the comparison
    // below would use bytes that were never set.
    ASSERT_EQ(image.readSector(65, 32, 1, 1, 3, data, sizeof data), 1024);
    // The expected data comes from the disk's description, not from a second read, so a fault that
    // hit both reads alike would still show.
    EXPECT_EQ(Bytes(data, data + 1024), fixture::findSector(complete, 65, 1)->data);
}
