#include "d88_image.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform.h"
#include "track_notes.h"

namespace {

// The reader addresses only the first 2^31 - 1 bytes of an image, so that
// every file position fits a signed 32-bit value (and a long everywhere).
constexpr std::int64_t maxPosition = INT_MAX;

// Size codes whose nominal size 128 << n is a positive int.
constexpr int maxSizeCode = 23;

bool inRange(std::int64_t position)
{
    return position >= 0 && position <= maxPosition;
}

constexpr SectorAddress noSector = {-1, -1, -1, -1, -1};

bool isDamaged(int status)
{
    return status != DriveStatus::normal && status != DriveStatus::deletedData;
}

// Every image a reader of this process opens gets a number of its own, for
// the track notes to know whose they are.
std::uint64_t openedImages = 0;

bool isByte(int value)
{
    return value >= 0 && value <= 255;
}

}  // namespace

D88Image::D88Image()
    : file(nullptr),
      openedState{0, 0, -1, 0, 0, 0, 0},
      knownState(false),
      moreDisks(false),
      ioError(0),
      lastError(0),
      report{ReadReport::noDisk, noSector, -1, 0, 0, noSector, 0},
      foundStatus(DriveStatus::normal),
      filePosition(-1),
      notesOwner(0),
      windowUses(0),
      diskCount(0),
      firstSector(1),
      lastSector(16),
      diskOffsets(),
      diskSize(0),
      diskOffset(0),
      trackOffsets(),
      mediaType(-1),
      diskName()
{
    // The windows' bytes are written before they are read.
    for (Window& window : windows) {
        window.length = -1;
    }
}

D88Image::~D88Image()
{
    open(nullptr);
}

bool D88Image::open(const char* path)
{
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    diskCount = 0;
    mediaType = -1;
    lastError = 0;
    moreDisks = false;
    knownState = false;
    openedState = platform::FileState{0, 0, -1, 0, 0, 0, 0};
    if (path == nullptr) {
        return true;
    }

    errno = 0;
    std::FILE* opened = platform::openForReading(path);
    if (opened == nullptr) {
        lastError = failure();
        return false;
    }
    return openFile(opened);
}

std::FILE* D88Image::releaseFile()
{
    std::FILE* released = file;
    file = nullptr;
    open(nullptr);
    if (released != nullptr) {
        std::clearerr(released);
        std::fseek(released, 0, SEEK_SET);
    }
    return released;
}

bool D88Image::openFile(std::FILE* opened)
{
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    diskCount = 0;
    mediaType = -1;
    lastError = 0;
    moreDisks = false;
    knownState = false;
    openedState = platform::FileState{0, 0, -1, 0, 0, 0, 0};
    // The reader reads into its own window, in large pieces: a buffer of
    // the stream would only copy them once more.
    std::setvbuf(opened, nullptr, _IONBF, 0);
    file = opened;
    filePosition = -1;
    for (Window& window : windows) {
        window.length = -1;
    }
    notesOwner = ++openedImages;
    knownState = platform::fileState(file, openedState);
    if (!knownState) {
        openedState.size = -1;
    }
    // Nothing of a disk selected on an earlier image may be read through
    // this one.
    clearSelection();

    // The index reads the disk headers alone: they lie a disk apart, and
    // the bytes after each are read when the disk is selected. Where the
    // file as it was opened holds no whole header, there is nothing to read.
    unsigned char header[DiskHeader::size];
    std::int64_t position = 0;
    auto headerAt = [this, &header](std::int64_t at) {
        if (knownState && openedState.size > 0 && openedState.size - at < DiskHeader::size) {
            ioError = 0;
            return false;
        }
        return readAt(at, header, DiskHeader::size, DiskHeader::size) == DiskHeader::size;
    };
    while (diskCount < maxDisks) {
        diskOffsets[diskCount] = static_cast<int>(position);
        if (!headerAt(position)) {
            if (ioError != 0) {
                // Not a readable file (a directory, or a read error): this
                // is no image, even if a header came in before, and an
                // index cut short would lose disks without a word.
                lastError = ioError;
                std::fclose(file);
                file = nullptr;
                diskCount = 0;
                return false;
            }
            break;
        }
        ++diskCount;
        // The size is unsigned in the format; a next disk that would start
        // past 2^31 - 1 cannot be addressed, so the index ends after this
        // disk, which is kept. A size smaller than a disk header (0
        // included) cannot be followed by another disk: this one is the
        // last.
        const std::int64_t size = static_cast<std::uint32_t>(readLe32(header + DiskHeader::diskSizeOffset));
        if (size < DiskHeader::size) {
            break;
        }
        position += size;
        if (!inRange(position)) {
            break;
        }
        if (diskCount == maxDisks) {
            // One more header in full means a disk the index leaves out.
            moreDisks = headerAt(position);
        }
    }
    return true;
}

int D88Image::peek(std::int64_t position, unsigned char* bytes, int count)
{
    if (file == nullptr) {
        return 0;
    }
    return readAt(position, bytes, count);
}

bool D88Image::hasChanged()
{
    if (file == nullptr || !knownState) {
        return false;
    }
    platform::FileState now{};
    if (!platform::fileState(file, now)) {
        return true;
    }
    return !platform::sameFileState(now, openedState);
}

void D88Image::clearSelection()
{
    diskOffset = -1;
    mediaType = -1;
    diskSize = 0;
    diskName[0] = '\0';
}

bool D88Image::selectDisk(int index)
{
    if (file == nullptr) {
        return false;
    }
    clearSelection();
    if (index < 0 || index >= diskCount) {
        return false;
    }
    unsigned char header[DiskHeader::size];
    if (readAt(diskOffsets[index], header, DiskHeader::size, DiskHeader::size) < DiskHeader::size) {
        // A read error, or the file changed since it was indexed; the
        // selection stays clear.
        lastError = ioError;
        return false;
    }
    for (int t = 0; t < DiskHeader::trackCount; ++t) {
        trackOffsets[t] = readLe32(header + DiskHeader::trackTableOffset + DiskHeader::trackEntrySize * t);
    }
    mediaType = header[DiskHeader::mediaTypeOffset];
    diskSize = readLe32(header + DiskHeader::diskSizeOffset);
    int i = 0;
    for (; i < DiskHeader::nameLength && header[DiskHeader::nameOffset + i] != 0; ++i) {
        diskName[i] = static_cast<char>(header[DiskHeader::nameOffset + i]);
    }
    for (; i <= DiskHeader::nameLength; ++i) {
        diskName[i] = '\0';
    }
    diskOffset = diskOffsets[index];
    return true;
}

void D88Image::setSectorRange(int first, int last)
{
    firstSector = first;
    lastSector = last;
}

ReadReport::Stop D88Image::trackStart(int track, std::int64_t& position) const
{
    if (file == nullptr || diskOffset < 0) {
        return ReadReport::noDisk;
    }
    if (track < 0 || track >= DiskHeader::trackCount) {
        return ReadReport::trackAbsent;
    }
    const int entry = trackOffsets[track];
    if (entry == 0) {
        return ReadReport::trackAbsent;
    }
    // A negative entry is a stored value of 2^31 or more, beyond anything
    // the reader can address.
    if (entry < 0 || entry > diskSize) {
        return ReadReport::trackOutside;
    }
    position = static_cast<std::int64_t>(diskOffset) + entry;
    return inRange(position) ? ReadReport::complete : ReadReport::trackOutside;
}

int D88Image::failure()
{
    return errno != 0 ? errno : EIO;
}

int D88Image::readAt(std::int64_t position, unsigned char* bytes, int count, int span, int lead)
{
    ioError = 0;
    if (!inRange(position) || count <= 0) {
        return 0;
    }
    if (count > maxPosition - position) {
        count = static_cast<int>(maxPosition - position);
    }
    Window* oldest = &windows[0];
    for (Window& window : windows) {
        if (window.length >= 0 && position >= window.start && position - window.start <= window.length) {
            const std::int64_t held = window.start + window.length - position;
            if (held >= count || window.atEnd) {
                const int got = held < count ? static_cast<int>(held) : count;
                std::memcpy(bytes, window.bytes + (position - window.start), static_cast<std::size_t>(got));
                window.lastUse = ++windowUses;
                return got;
            }
        }
        if (window.length < 0 || (oldest->length >= 0 && window.lastUse < oldest->lastUse)) {
            oldest = &window;
        }
    }
    if (count > windowSize) {
        return readFile(position, bytes, count);
    }
    int want = span > count ? span : count;
    if (want > windowSize) {
        want = windowSize;
    }
    if (want > maxPosition - position) {
        want = static_cast<int>(maxPosition - position);
    }
    // Not past the file's end as it was when opened: reading there would
    // cost one more call to find nothing. Nor past the end of the selected
    // disk, when reading inside it: the next disk's bytes are read when it
    // is selected.
    if (knownState && openedState.size - position >= count && openedState.size - position < want) {
        want = static_cast<int>(openedState.size - position);
    }
    const std::int64_t diskEnd = static_cast<std::int64_t>(diskOffset) + diskSize;
    if (diskOffset >= 0 && position >= diskOffset && position < diskEnd && diskEnd - position >= count &&
        diskEnd - position < want) {
        want = static_cast<int>(diskEnd - position);
    }
    // The bytes before `position` take the room of as many after it.
    if (lead > windowSize - want) {
        want = windowSize - lead > count ? windowSize - lead : count;
        lead = windowSize - want < lead ? windowSize - want : lead;
    }
    if (lead > position) {
        lead = static_cast<int>(position);
    }
    const std::int64_t start = position - (lead > 0 ? lead : 0);
    const int fill = want + static_cast<int>(position - start);
    const int got = readFile(start, oldest->bytes, fill);
    if (ioError == 0) {
        // Nothing at all arrived: the image ends at `start`, and what the
        // window held is worth keeping.
        if (got > 0) {
            oldest->start = start;
            oldest->length = got;
            oldest->atEnd = got < fill;
            oldest->lastUse = ++windowUses;
        }
        const std::int64_t arrived = got - (position - start);
        const int given = arrived < 0 ? 0 : arrived < count ? static_cast<int>(arrived) : count;
        std::memcpy(bytes, oldest->bytes + (position - start), static_cast<std::size_t>(given));
        return given;
    }
    // Somewhere in the span the image cannot be read; perhaps not in the
    // bytes asked for.
    oldest->length = -1;
    return readFile(position, bytes, count);
}

int D88Image::readFile(std::int64_t position, unsigned char* bytes, int count)
{
    ioError = 0;
    if (!moveTo(position)) {
        return 0;
    }
    errno = 0;
    const int got = static_cast<int>(std::fread(bytes, 1, static_cast<std::size_t>(count), file));
    if (got < count) {
        // Only the end of the file may cut a read short; anything else is
        // a read error, whether or not the stream says so.
        if (std::ferror(file) || !std::feof(file)) {
            ioError = failure();
        }
        std::clearerr(file);
    }
    // A short read leaves the stream at its end or in error; the next read
    // seeks again.
    filePosition = got == count ? position + got : -1;
    return got;
}

bool D88Image::moveTo(std::int64_t position)
{
    if (position == filePosition) {
        return true;
    }
    filePosition = -1;
    errno = 0;
    if (std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) {
        ioError = failure();
        std::clearerr(file);
        return false;
    }
    filePosition = position;
    return true;
}

int D88Image::readSector(int track, int c, int h, int r, int n, unsigned char* buffer, int limit)
{
    report.damagedCount = 0;
    report.damaged = noSector;
    report.damagedStatus = 0;
    const int got = findAndRead(track, c, h, r, n, buffer, limit);
    if (report.stop == ReadReport::complete) {
        noteDamage();
    }
    return got;
}

void D88Image::noteDamage()
{
    if (isDamaged(foundStatus) && report.damagedCount++ == 0) {
        report.damaged = report.sector;
        report.damagedStatus = foundStatus;
    }
}

int D88Image::noteOf(std::int64_t start)
{
    trackNotes::claim(notesOwner);
    const int whole = trackNotes::find(start);
    if (whole >= 0 && trackNotes::end(whole) != trackNotes::End::readError) {
        return whole;
    }
    // A walk a read error ended is taken up again where it was; a track
    // that starts at a record another walk met has that walk's records from
    // there on.
    int from = 0;
    const int source = whole >= 0 ? whole : trackNotes::findRecord(start, from);
    const int note = trackNotes::begin(start, source);
    std::int64_t position = start;
    // The record index i counts from this track's first record.
    int i = 0;
    if (source >= 0) {
        bool ended = false;
        const int length = trackNotes::length(source);
        for (int k = from; k < length && !ended; ++k, ++i) {
            const trackNotes::Record record = trackNotes::record(source, k);
            trackNotes::add(record);
            position = record.position + SectorHeader::size + record.dataSize;
            ended = i >= record.count - 1;
        }
        if (whole >= 0) {
            trackNotes::drop(whole);
        }
        if (ended) {
            trackNotes::finish(note, trackNotes::End::lastRecord, 0);
            return note;
        }
    }
    unsigned char header[SectorHeader::size];
    // A walk over records far apart reads their headers alone rather than
    // a window's worth of bytes that are not needed. Over records close
    // together, a header that is not read yet is read with the data before
    // it, which a lookup will want.
    int span = windowSize;
    int lead = 0;
    // count is at most 65535, so the walk ends after at most that many
    // records whatever the headers say.
    for (;; ++i) {
        if (readAt(position, header, SectorHeader::size, span, lead) < SectorHeader::size) {
            trackNotes::finish(note, ioError != 0 ? trackNotes::End::readError : trackNotes::End::imageEnds, ioError);
            return note;
        }
        const int count = readLe16(header + SectorHeader::sectorCountOffset);
        const int dataSize = readLe16(header + SectorHeader::dataSizeOffset);
        // A header that declares 0 sectors ends the track before its own
        // record.
        if (count == 0) {
            trackNotes::finish(note, trackNotes::End::lastRecord, 0);
            return note;
        }
        trackNotes::add(trackNotes::Record{position,
                                           trackNotes::packId(header[SectorHeader::cylinderOffset],
                                                              header[SectorHeader::headOffset],
                                                              header[SectorHeader::recordOffset],
                                                              header[SectorHeader::sizeCodeOffset]),
                                           count, dataSize, header[SectorHeader::statusOffset]});
        position += SectorHeader::size + dataSize;
        span = SectorHeader::size + dataSize > windowSize / 8 ? SectorHeader::size : windowSize;
        lead = span == windowSize ? dataSize : 0;
        // The last record of the track by this header's own count; headers
        // that disagree never send the walk on past it.
        if (i >= count - 1) {
            trackNotes::finish(note, trackNotes::End::lastRecord, 0);
            return note;
        }
    }
}

int D88Image::findAndRead(int track, int c, int h, int r, int n, unsigned char* buffer, int limit)
{
    report.sector = SectorAddress{track, c, h, r, n};
    report.dataSize = -1;
    report.errorNumber = 0;
    std::int64_t position = 0;
    if (limit < 0) {
        report.stop = ReadReport::refused;
        return 0;
    }
    report.stop = trackStart(track, position);
    if (report.stop != ReadReport::complete) {
        return 0;
    }
    const int note = noteOf(position);
    // The first record in walk order with this ID; a header's ID bytes are
    // never outside 0..255.
    const int found = isByte(c) && isByte(h) && isByte(r) && isByte(n)
                          ? trackNotes::search(note, 0, trackNotes::packId(c, h, r, n))
                          : -1;
    if (found < 0) {
        switch (trackNotes::end(note)) {
        case trackNotes::End::lastRecord:
            report.stop = ReadReport::sectorNotFound;
            break;
        case trackNotes::End::imageEnds:
            report.stop = ReadReport::imageEndsBefore;
            break;
        case trackNotes::End::readError:
            report.stop = ReadReport::readError;
            report.errorNumber = trackNotes::errorNumber(note);
            break;
        }
        return 0;
    }
    const trackNotes::Record record = trackNotes::record(note, found);
    report.dataSize = record.dataSize;
    const int length = record.dataSize < limit ? record.dataSize : limit;
    const int got = readAt(record.position + SectorHeader::size, buffer, length);
    if (got < length) {
        report.stop = ioError != 0 ? ReadReport::readError : ReadReport::imageEndsInside;
        report.errorNumber = ioError;
        return got;
    }
    foundStatus = record.status;
    return got;
}

int D88Image::readSectors(int track, int c, int h, int r, int n, unsigned char* buffer, int length)
{
    report = ReadReport{ReadReport::complete, SectorAddress{track, c, h, r, n}, -1, 0, 0, noSector, 0};
    if (n < 0 || n > maxSizeCode || length < 0) {
        report.stop = ReadReport::refused;
        return 0;
    }
    const int fullStep = 128 << n;
    int delivered = 0;
    while (delivered < length) {
        const int step = fullStep < length - delivered ? fullStep : length - delivered;
        if (findAndRead(track, c, h, r, n, buffer + delivered, step) < step) {
            // A sector that was read in full but holds less than a step.
            // A short step is no part of the run, nor is its status.
            if (report.stop == ReadReport::complete) {
                report.stop = ReadReport::sectorShort;
            }
            return delivered;
        }
        noteDamage();
        delivered += step;
        // Next sector ID. A step only succeeds on a sector that exists, so
        // r, c and track are at most 255, 255 and 163 here and cannot
        // overflow.
        if (r == lastSector) {
            ++track;
            if (h == 0) {
                h = 1;
            } else {
                h = 0;
                ++c;
            }
            r = firstSector;
        } else {
            ++r;
        }
    }
    return delivered;
}

int D88Image::listSectorIds(int track, unsigned char* buffer, int length)
{
    std::int64_t position = 0;
    if (length < 0 || trackStart(track, position) != ReadReport::complete) {
        return 0;
    }
    unsigned char header[SectorHeader::size];
    int written = 0;
    for (int i = 0; length - written >= 4; ++i) {
        if (readAt(position, header, SectorHeader::size) < SectorHeader::size) {
            break;
        }
        buffer[written + 0] = header[SectorHeader::cylinderOffset];
        buffer[written + 1] = header[SectorHeader::headOffset];
        buffer[written + 2] = header[SectorHeader::recordOffset];
        buffer[written + 3] = header[SectorHeader::sizeCodeOffset];
        written += 4;
        position += SectorHeader::size + readLe16(header + SectorHeader::dataSizeOffset);
        const int count = readLe16(header + SectorHeader::sectorCountOffset);
        // A header with a count of 0 does not end the listing; one with a
        // count ends it at or past its own last record.
        if (count > 0 && i >= count - 1) {
            break;
        }
    }
    return written;
}
