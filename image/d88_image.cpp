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

bool isByte(int value)
{
    return value >= 0 && value <= 255;
}

}  // namespace

D88Image::D88Image()
    : file(platform::noReadHandle),
      stream(nullptr),
      openedState{0, 0, -1, 0, 0, 0, 0},
      knownState(false),
      moreDisks(false),
      ioError(0),
      lastError(0),
      report{ReadReport::noDisk, noSector, -1, 0, 0, noSector, 0},
      foundStatus(DriveStatus::normal),
      windowUses(0),
      lastWindow(0),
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
    for (int i = 0; i < windowCount; ++i) {
        windows[i].length = -1;
        windows[i].bytes = i == sweepWindow ? sweepBytes : windowBytes + static_cast<std::size_t>(i) * windowSize;
    }
}

D88Image::~D88Image()
{
    close();
}

void D88Image::close()
{
    if (stream != nullptr) {
        std::fclose(stream);
        stream = nullptr;
    } else {
        platform::closeReadHandle(file);
    }
    file = platform::noReadHandle;
    diskCount = 0;
    mediaType = -1;
    lastError = 0;
    moreDisks = false;
    knownState = false;
    openedState = platform::FileState{0, 0, -1, 0, 0, 0, 0};
}

bool D88Image::open(const char* path)
{
    close();
    if (path == nullptr) {
        return true;
    }
    errno = 0;
    const platform::ReadHandle opened = platform::openImageFile(path, openedState, knownState);
    if (opened == platform::noReadHandle) {
        lastError = failure();
        knownState = false;
        return false;
    }
    return index(opened);
}

bool D88Image::openStandardInput()
{
    close();
    errno = 0;
    const platform::ReadHandle opened = platform::openStandardInputImage(openedState, knownState);
    if (opened == platform::noReadHandle) {
        lastError = failure();
        knownState = false;
        return false;
    }
    return index(opened);
}

bool D88Image::openOpened(platform::ReadHandle opened)
{
    close();
    if (opened == platform::noReadHandle) {
        lastError = EBADF;
        return false;
    }
    knownState = platform::fileState(opened, openedState);
    return index(opened);
}

bool D88Image::openFile(std::FILE* opened)
{
    close();
    // Read through the stream's own handle, which stays the stream's: a
    // copy of it is not had everywhere (the browser's copy opens the file
    // anew by its name, which an unnamed temporary file no longer has).
    std::fflush(opened);
    const platform::ReadHandle handle = platform::readHandleIn(opened);
    if (handle == platform::noReadHandle) {
        std::fclose(opened);
        lastError = EBADF;
        return false;
    }
    stream = opened;
    knownState = platform::fileState(handle, openedState);
    return index(handle);
}

std::FILE* D88Image::releaseFile()
{
    std::FILE* released = stream;
    const platform::ReadHandle handle = file;
    stream = nullptr;
    file = platform::noReadHandle;
    close();
    if (released == nullptr && handle != platform::noReadHandle) {
        released = platform::streamOfReadHandle(handle);
    }
    if (released != nullptr) {
        std::clearerr(released);
        std::fseek(released, 0, SEEK_SET);
    }
    return released;
}

void D88Image::take(platform::ReadHandle opened)
{
    file = opened;
    if (!knownState) {
        openedState = platform::FileState{0, 0, -1, 0, 0, 0, 0};
    }
    for (Window& window : windows) {
        window.length = -1;
    }
    notes.clear();
    plan.clear();
    // Nothing of a disk selected on an earlier image may be read through
    // this one.
    clearSelection();
}

void D88Image::keepHeader(int disk, const unsigned char* header)
{
    diskSizes[disk] = readLe32(header + DiskHeader::diskSizeOffset);
    for (int t = 0; t < DiskHeader::trackCount; ++t) {
        diskTracks[disk][t] = readLe32(header + DiskHeader::trackTableOffset + DiskHeader::trackEntrySize * t);
    }
}

bool D88Image::index(platform::ReadHandle opened)
{
    take(opened);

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
                const int error = ioError;
                close();
                lastError = error;
                return false;
            }
            break;
        }
        keepHeader(diskCount, header);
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
    if (file == platform::noReadHandle) {
        return 0;
    }
    return readAt(position, bytes, count);
}

bool D88Image::hasChanged()
{
    if (file == platform::noReadHandle || !knownState) {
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
    if (file == platform::noReadHandle) {
        return false;
    }
    clearSelection();
    if (index < 0 || index >= diskCount) {
        return false;
    }
    unsigned char header[DiskHeader::size];
    // The disk's bytes up to the next disk's header come with its own.
    const std::int64_t next =
        index + 1 < diskCount ? diskOffsets[index + 1] : knownState ? openedState.size : diskOffsets[index];
    const std::int64_t extent = next - diskOffsets[index];
    const int span = extent < DiskHeader::size ? DiskHeader::size : extent > windowSize ? windowSize : static_cast<int>(extent);
    if (readAt(diskOffsets[index], header, DiskHeader::size, span) < DiskHeader::size) {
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

ReadReport::Stop D88Image::startIn(std::int64_t start, int size, int entry, std::int64_t& position)
{
    if (entry == 0) {
        return ReadReport::trackAbsent;
    }
    // A negative entry is a stored value of 2^31 or more, beyond anything
    // the reader can address.
    if (entry < 0 || entry > size) {
        return ReadReport::trackOutside;
    }
    position = start + entry;
    return inRange(position) ? ReadReport::complete : ReadReport::trackOutside;
}

ReadReport::Stop D88Image::trackStart(int track, std::int64_t& position) const
{
    if (file == platform::noReadHandle || diskOffset < 0) {
        return ReadReport::noDisk;
    }
    if (track < 0 || track >= DiskHeader::trackCount) {
        return ReadReport::trackAbsent;
    }
    return startIn(diskOffset, diskSize, trackOffsets[track], position);
}

void D88Image::planLookups(const SectorAddress* wanted, int count, std::uint64_t disks)
{
    plan.clear();
    for (int d = 0; d < diskCount && d < 64; ++d) {
        for (int i = 0; i < count && (disks >> d & 1u) != 0; ++i) {
            const int track = wanted[i].track;
            int first = 0;
            while (wanted[first].track != track) {
                ++first;
            }
            std::int64_t start = 0;
            if (first < i || track < 0 || track >= DiskHeader::trackCount ||
                startIn(diskOffsets[d], diskSizes[d], diskTracks[d][track], start) != ReadReport::complete) {
                continue;
            }
            // The IDs wanted of this track, the first time it is met.
            walkPlan::IdSet ids{};
            for (int j = i; j < count; ++j) {
                const SectorAddress& s = wanted[j];
                const int k = s.track == track && isByte(s.c) && isByte(s.h) && isByte(s.r) && isByte(s.n)
                                  ? plan.wantId(trackNotes::packId(s.c, s.h, s.r, s.n))
                                  : -1;
                if (k >= 0) {
                    ids.put(k);
                }
            }
            plan.want(start, ids);
        }
    }
    plan.ready();
}

bool D88Image::planned(std::int64_t start, std::uint32_t id, Lookup& lookup)
{
    trackNotes::Record record{};
    int error = 0;
    switch (plan.lookUp(start, id, *this, record, error)) {
    case walkPlan::Answer::found:
        lookup = Lookup{Lookup::found, record, 0};
        return true;
    case walkPlan::Answer::notInTrack:
        lookup = Lookup{Lookup::notInTrack, trackNotes::Record{}, 0};
        return true;
    case walkPlan::Answer::imageEnds:
        lookup = Lookup{Lookup::imageEnds, trackNotes::Record{}, 0};
        return true;
    case walkPlan::Answer::readError:
        lookup = Lookup{Lookup::readError, trackNotes::Record{}, error};
        return true;
    default:
        return false;
    }
}

const unsigned char* D88Image::bytesAt(std::int64_t position, int want, int& length, bool& atEnd, int& error)
{
    error = 0;
    atEnd = true;
    length = 0;
    if (!inRange(position)) {
        return windows[0].bytes;
    }
    // Nothing past what the reader addresses is part of the image.
    const std::int64_t addressable = maxPosition - position;
    for (Window& window : windows) {
        const std::int64_t held = window.start + window.length - position;
        if (window.length >= 0 && position >= window.start && held >= 0 &&
            (held >= SectorHeader::size || window.atEnd)) {
            window.lastUse = ++windowUses;
            atEnd = window.atEnd || held >= addressable;
            length = static_cast<int>(held < addressable ? held : addressable);
            return window.bytes + (position - window.start);
        }
    }
    // One window takes every stretch the walks read, the one read last
    // making way for the next: it stays in the processor's cache.
    Window* oldest = &windows[sweepWindow];
    int fill = want < walkPlan::stretch ? want : walkPlan::stretch;
    if (knownState && openedState.size - position >= SectorHeader::size && openedState.size - position < fill) {
        fill = static_cast<int>(openedState.size - position);
    }
    fill = fill < addressable ? fill : static_cast<int>(addressable);
    const int got = readFile(position, oldest->bytes, fill);
    if (ioError != 0) {
        oldest->length = -1;
        error = ioError;
        return nullptr;
    }
    atEnd = got < fill || fill == addressable;
    length = got;
    if (got > 0) {
        oldest->start = position;
        oldest->length = got;
        oldest->atEnd = got < fill;
        oldest->lastUse = ++windowUses;
    }
    return oldest->bytes;
}

int D88Image::failure()
{
    return errno != 0 ? errno : EIO;
}

int D88Image::fillLength(std::int64_t position, int count, int want) const
{
    // Not past the file's end as it was when opened: reading there would
    // cost one more call to find nothing. Nor past the end of the selected
    // disk, when reading inside it, nor into the next disk's header: the
    // next disk's bytes are read when it is selected.
    if (knownState && openedState.size - position >= count && openedState.size - position < want) {
        want = static_cast<int>(openedState.size - position);
    }
    const std::int64_t diskEnd = static_cast<std::int64_t>(diskOffset) + diskSize;
    if (diskOffset >= 0 && position >= diskOffset && position < diskEnd && diskEnd - position >= count &&
        diskEnd - position < want) {
        want = static_cast<int>(diskEnd - position);
    }
    for (int i = 0; i < diskCount; ++i) {
        const std::int64_t header = diskOffsets[i];
        if (header > position && header - position >= count && header - position < want) {
            want = static_cast<int>(header - position);
        }
    }
    return want;
}

void D88Image::takeLead(std::int64_t position, int count, int& want, int& lead)
{
    // The bytes before `position` take the room of as many after it.
    if (lead > windowSize - want) {
        want = windowSize - lead > count ? windowSize - lead : count;
        lead = windowSize - want < lead ? windowSize - want : lead;
    }
    if (lead > position) {
        lead = static_cast<int>(position);
    }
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
        if (&window != &windows[sweepWindow] &&
            (window.length < 0 || (oldest->length >= 0 && window.lastUse < oldest->lastUse))) {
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
    want = fillLength(position, count, want);
    takeLead(position, count, want, lead);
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

const unsigned char* D88Image::held(std::int64_t position, int count)
{
    for (int k = 0; k < windowCount; ++k) {
        Window& window = windows[(lastWindow + k) % windowCount];
        if (window.length >= 0 && position >= window.start && window.start + window.length - position >= count) {
            window.lastUse = ++windowUses;
            lastWindow = static_cast<int>(&window - windows);
            return window.bytes + (position - window.start);
        }
    }
    return nullptr;
}

int D88Image::readFile(std::int64_t position, unsigned char* bytes, int count)
{
    return platform::readFileAt(file, position, bytes, count, ioError);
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

D88Image::Lookup D88Image::lookUp(std::int64_t start, bool validId, std::uint32_t id)
{
    int note = notes.find(start);
    if (note < 0) {
        note = notes.begin(start);
    }
    notes.touch(note);
    // The first record in walk order with this ID; a header's ID bytes are
    // never outside 0..255, so such an ID is met nowhere and the walk goes
    // to the end of the track.
    const int found = validId ? notes.search(note, 0, id) : -1;
    if (found >= 0) {
        return Lookup{Lookup::found, notes.record(note, found), 0};
    }
    if (!notes.isOpen(note)) {
        return Lookup{notes.end(note) == trackNotes::End::lastRecord ? Lookup::notInTrack : Lookup::imageEnds,
                      trackNotes::Record{}, 0};
    }
    return walk(note, validId, id);
}

D88Image::Lookup D88Image::walk(int note, bool validId, std::uint32_t id)
{
    notes.grow(note);
    Walk walk{note, notes.next(note), notes.length(note), 0, 0, validId ? &id : nullptr};
    notes.beginSweep(note, walk.position);
    // The spacing of the records seen last: a walk over records far apart
    // reads their headers alone rather than a window's worth of bytes that
    // are not needed. Over records close together, a header that is not
    // read yet is read with the data before it, which a lookup will want.
    walk.lastSize = walk.index > 0 ? notes.record(note, walk.index - 1).dataSize : 0;
    walk.sizeBefore = walk.index > 1 ? notes.record(note, walk.index - 2).dataSize : walk.lastSize;
    // count is at most 65535, so the walk ends after at most that many
    // records whatever the headers say.
    Lookup result{Lookup::found, trackNotes::Record{}, 0};
    while (!takeNoted(walk, result) && !readNext(walk, result) && !readRun(walk, result)) {
    }
    notes.setNext(note, walk.position);
    return result;
}

void D88Image::passed(Walk& walk, const trackNotes::Record& record)
{
    walk.position = record.position + SectorHeader::size + record.dataSize;
    walk.sizeBefore = walk.lastSize;
    walk.lastSize = record.dataSize;
}

bool D88Image::takeNoted(Walk& walk, Lookup& result)
{
    // Records another walk has noted are taken from its note: the records
    // after one are the same whichever track reaches them.
    int from = 0;
    const int source = notes.holder(walk.position, from);
    if (source < 0 || source == walk.note) {
        return false;
    }
    notes.setSource(walk.note, source);
    notes.touch(walk.note);
    bool ended = false;
    bool met = false;
    const int taken = notes.take(source, from, walk.id, ended, met);
    if (taken == 0) {
        return false;
    }
    walk.index += taken;
    const trackNotes::Record last = notes.record(walk.note, walk.index - 1);
    passed(walk, last);
    if (ended) {
        notes.close(walk.note, trackNotes::End::lastRecord);
    }
    if (met) {
        result = Lookup{Lookup::found, last, 0};
        return true;
    }
    if (ended) {
        result = Lookup{Lookup::notInTrack, trackNotes::Record{}, 0};
        return true;
    }
    // The walk goes on past the last record of that note.
    return false;
}

bool D88Image::readNext(Walk& walk, Lookup& result)
{
    unsigned char copy[SectorHeader::size];
    const unsigned char* header = held(walk.position, SectorHeader::size);
    const bool far = walk.lastSize > farApart || walk.sizeBefore > farApart;
    const int span = far ? SectorHeader::size : windowSize;
    const int lead = far || walk.index == 0 ? 0 : walk.lastSize;
    if (header == nullptr && readAt(walk.position, copy, SectorHeader::size, span, lead) < SectorHeader::size) {
        if (ioError != 0) {
            // The walk stays where it is, for a later lookup to try again.
            result = Lookup{Lookup::readError, trackNotes::Record{}, ioError};
            return true;
        }
        notes.close(walk.note, trackNotes::End::imageEnds);
        result = Lookup{Lookup::imageEnds, trackNotes::Record{}, 0};
        return true;
    }
    return step(walk, recordOf(walk.position, header != nullptr ? header : copy), result);
}

bool D88Image::readRun(Walk& walk, Lookup& result)
{
    // Where no other walk's records lie, the headers a window holds are
    // taken one after another.
    const std::int64_t clear = notes.clearBelow();
    while (walk.position < clear) {
        const unsigned char* header = held(walk.position, SectorHeader::size);
        if (header == nullptr) {
            return false;
        }
        if (step(walk, recordOf(walk.position, header), result)) {
            return true;
        }
    }
    return false;
}

bool D88Image::step(Walk& walk, const trackNotes::Record& record, Lookup& result)
{
    // A header that declares 0 sectors ends the track before its own
    // record.
    if (record.count == 0) {
        notes.close(walk.note, trackNotes::End::lastRecord);
        result = Lookup{Lookup::notInTrack, trackNotes::Record{}, 0};
        return true;
    }
    notes.add(record);
    passed(walk, record);
    // The last record of the track by this header's own count; headers
    // that disagree never send the walk on past it.
    const bool last = walk.index++ >= record.count - 1;
    if (last) {
        notes.close(walk.note, trackNotes::End::lastRecord);
    }
    if (walk.id != nullptr && record.id == *walk.id) {
        result = Lookup{Lookup::found, record, 0};
        return true;
    }
    if (last) {
        result = Lookup{Lookup::notInTrack, trackNotes::Record{}, 0};
        return true;
    }
    return false;
}

trackNotes::Record D88Image::recordOf(std::int64_t position, const unsigned char* header)
{
    return trackNotes::Record{position,
                              trackNotes::headerId(header),
                              readLe16(header + SectorHeader::sectorCountOffset),
                              readLe16(header + SectorHeader::dataSizeOffset), header[SectorHeader::statusOffset]};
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
    const bool validId = isByte(c) && isByte(h) && isByte(r) && isByte(n);
    const std::uint32_t id = validId ? trackNotes::packId(c, h, r, n) : 0;
    Lookup lookup{Lookup::found, trackNotes::Record{}, 0};
    if (!validId || !planned(position, id, lookup)) {
        lookup = lookUp(position, validId, id);
    }
    if (lookup.result != Lookup::found) {
        switch (lookup.result) {
        case Lookup::notInTrack:
            report.stop = ReadReport::sectorNotFound;
            break;
        case Lookup::imageEnds:
            report.stop = ReadReport::imageEndsBefore;
            break;
        default:
            report.stop = ReadReport::readError;
            report.errorNumber = lookup.errorNumber;
            break;
        }
        return 0;
    }
    const trackNotes::Record& record = lookup.record;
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
