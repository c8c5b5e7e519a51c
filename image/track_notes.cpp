/*
 * Keeps the records of walked tracks in one fixed pool, where each note owns a single unbroken
 * stretch given by its first record and its length. A walk starts its note with begin() or takes
 * it up again with grow(); add() and take() then append to that one growing note until it is
 * closed or dropped. Dropping a note only clears its used flag, so its stretch is free at once and
 * is overwritten later. beginSweep() must come before holder() and clearBelow(), which work on the
 * list it prepares. Serial numbers tell a note from an earlier one in the same slot.
 */
#include "track_notes.h"

#include <cstdint>
#include <cstring>

namespace trackNotes {

// The place of `position` among the records of `note`; -1 when no record
// starts there. Positions grow along a walk: every record is at least a
// header long.
int Pool::indexOf(const Note& note, std::int64_t position) const
{
    int low = 0;
    // An empty note gives -1 here, so the loop is not entered and no position is read.
    int high = note.length - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const std::int64_t at = positions[note.first + middle];
        if (at == position) {
            return middle;
        }
        if (at < position) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}

void Pool::dropAll()
{
    for (Note& note : notes) {
        note.used = false;
    }
    growing = -1;
}

// A dropped note must stop growing too, or add() would go on writing into a stretch that other
// notes may now take.
void Pool::drop(int note)
{
    notes[note].used = false;
    if (growing == note) {
        growing = -1;
    }
}

// Drops the note used longest ago but `keep`; false when there is none.
bool Pool::dropOldest(int keep)
{
    int oldest = -1;
    for (int i = 0; i < maxNotes; ++i) {
        // With `keep` at -1 no index matches it, so every used note is a candidate.
        if (notes[i].used && i != keep && (oldest < 0 || notes[i].lastUse < notes[oldest].lastUse)) {
            oldest = i;
        }
    }
    if (oldest < 0) {
        return false;
    }
    drop(oldest);
    return true;
}

// The old and new stretches may overlap, because gapFor() ignores the moving note's own records;
// hence memmove and not memcpy.
void Pool::moveRecords(int to, int from, int n)
{
    const std::size_t size = static_cast<std::size_t>(n);
    std::memmove(positions + to, positions + from, size * sizeof positions[0]);
    std::memmove(ids + to, ids + from, size * sizeof ids[0]);
    std::memmove(counts + to, counts + from, size * sizeof counts[0]);
    std::memmove(dataSizes + to, dataSizes + from, size * sizeof dataSizes[0]);
    std::memmove(statuses + to, statuses + from, size * sizeof statuses[0]);
}

// Free records after those of `note`, up to the next note's.
int Pool::roomAfter(int note) const
{
    const int end = notes[note].first + notes[note].length;
    int limit = poolRecords;
    for (int i = 0; i < maxNotes; ++i) {
        const Note& other = notes[i];
        // Empty notes take no room and are passed over, as are notes that lie before this one.
        if (i != note && other.used && other.length > 0 && other.first >= end && other.first < limit) {
            limit = other.first;
        }
    }
    return limit - end;
}

// The start of `need` records that no note but `except` takes; -1 when
// there are none.
int Pool::gapFor(int need, int except) const
{
    // Quickly, past every note.
    int top = 0;
    for (int i = 0; i < maxNotes; ++i) {
        const Note& note = notes[i];
        if (i != except && note.used && note.length > 0 && note.first + note.length > top) {
            top = note.first + note.length;
        }
    }
    // With 262144 records in the pool and 65535 needed, this holds as long as the last note ends
    // at or before record 196609.
    if (poolRecords - top >= need) {
        return top;
    }
    // Else between two notes, in the order they lie in.
    int end = 0;
    // Each round finds the nearest note at or after `end`, tests the gap before it, then moves
    // `end` past it. With notes at 0-99 and from 300 on, a need of 150 fails at 0 and is met at
    // 100.
    for (;;) {
        int lowest = -1;
        for (int i = 0; i < maxNotes; ++i) {
            const Note& note = notes[i];
            if (i != except && note.used && note.length > 0 && note.first >= end &&
                (lowest < 0 || note.first < notes[lowest].first)) {
                lowest = i;
            }
        }
        const int limit = lowest < 0 ? poolRecords : notes[lowest].first;
        if (limit - end >= need) {
            return end;
        }
        if (lowest < 0) {
            return -1;
        }
        end = notes[lowest].first + notes[lowest].length;
    }
}

bool Pool::indexed(int note) const
{
    // The slot number alone is not enough: a dropped note's slot may hold another track by now,
    // which the serial shows.
    return note == indexNote && notes[note].used && notes[note].serial == indexSerial;
}

// Adds the records noted since to the index.
void Pool::extendIndex()
{
    const Note& note = notes[indexNote];
    for (; indexedLength < note.length; ++indexedLength) {
        const std::uint32_t id = ids[note.first + indexedLength];
        std::uint32_t slot = idSlot(id, indexBits);
        // A slot with an older stamp counts as empty. At most 65535 records go into 131072 slots,
        // so probing always reaches an empty one.
        while (idIndex[slot].stamp == indexStamp && idIndex[slot].id != id) {
            slot = (slot + 1) & indexMask;
        }
        // An ID already present keeps its entry, so the index gives the first of several records
        // with the same ID.
        if (idIndex[slot].stamp != indexStamp) {
            idIndex[slot] = Indexed{id, indexedLength, indexStamp};
        }
    }
}

int Pool::indexedSearch(std::uint32_t id)
{
    extendIndex();
    std::uint32_t slot = idSlot(id, indexBits);
    while (idIndex[slot].stamp == indexStamp) {
        if (idIndex[slot].id == id) {
            return idIndex[slot].index;
        }
        slot = (slot + 1) & indexMask;
    }
    return -1;
}

// There is one index, so starting it for a note takes it away from the note that had it. Nothing
// is entered here; extendIndex() fills it at the next lookup.
void Pool::startIndex(int note)
{
    indexNote = note;
    indexSerial = notes[note].serial;
    indexedLength = 0;
    if (!indexCleared || indexStamp == UINT32_MAX) {
        // No entry holds the stamp the index starts with.
        std::memset(idIndex, 0, sizeof idIndex);
        indexStamp = 0;
        indexCleared = true;
    }
    // A new stamp makes all old entries empty without touching the table.
    ++indexStamp;
}

void Pool::clear()
{
    dropAll();
    indexNote = -1;
}

int Pool::find(std::int64_t start) const
{
    for (int i = 0; i < maxNotes; ++i) {
        // A dropped note keeps its old start, so the used flag has to be checked as well.
        if (notes[i].used && notes[i].start == start) {
            return i;
        }
    }
    return -1;
}

void Pool::beginSweep(int walking, std::int64_t position)
{
    spanCount = 0;
    nextSpan = 0;
    insideCount = 0;
    for (int i = 0; i < maxNotes; ++i) {
        const Note& note = notes[i];
        // The length is tested before the last record is read, since an empty note has none.
        if (!note.used || i == walking || note.length == 0 || positions[note.first + note.length - 1] < position) {
            continue;
        }
        Span span{positions[note.first], positions[note.first + note.length - 1], i};
        int at = spanCount++;
        // Insertion by lowest position; holder() and clearBelow() rely on this order to look only
        // at the next span.
        for (; at > 0 && spans[at - 1].low > span.low; --at) {
            spans[at] = spans[at - 1];
        }
        spans[at] = span;
    }
}

std::int64_t Pool::clearBelow() const
{
    if (insideCount > 0) {
        return 0;
    }
    return nextSpan < spanCount ? spans[nextSpan].low : INT64_MAX;
}

int Pool::holder(std::int64_t position, int& index)
{
    while (nextSpan < spanCount && spans[nextSpan].low <= position) {
        inside[insideCount++] = spans[nextSpan++];
    }
    for (int k = 0; k < insideCount;) {
        if (inside[k].high < position) {
            // The last span fills the place and `k` stays, so that one is checked next. A passed
            // span can go for good because positions only grow within a sweep.
            inside[k] = inside[--insideCount];
            continue;
        }
        const int at = indexOf(notes[inside[k].note], position);
        if (at >= 0) {
            index = at;
            return inside[k].note;
        }
        // Standing within a span does not mean that a record starts here, so the other spans are
        // still tried.
        ++k;
    }
    return -1;
}

int Pool::begin(std::int64_t start)
{
    int slot = -1;
    for (int i = 0; i < maxNotes && slot < 0; ++i) {
        if (!notes[i].used) {
            slot = i;
        }
    }
    if (slot < 0) {
        // Every slot is used at this point, so one is certain to be freed and the second call
        // finds it.
        dropOldest(-1);
        return begin(start);
    }
    // The empty note stands at record 0 for now; grow() moves it unless a whole walk fits there.
    notes[slot] = Note{true, true, start, start, 0, 0, End::lastRecord, ++uses, ++serials, -1, 0, 0};
    grow(slot);
    return slot;
}

// Room behind a note is not kept for it once another note grows, so a walk taken up again needs
// this call before its first add().
void Pool::grow(int note)
{
    Note& n = notes[note];
    // Only the rest of a walk has to fit: a note of 100 records stays where it is if 65435 are
    // free behind it.
    if (roomAfter(note) < maxRecords - n.length) {
        // Moved to where it can grow to a whole walk; the notes used
        // longest ago make way when there is no such room.
        int at = gapFor(maxRecords, note);
        // This ends at the latest when all other notes are gone, since the pool is larger than one
        // walk.
        while (at < 0 && dropOldest(note)) {
            at = gapFor(maxRecords, note);
        }
        moveRecords(at, n.first, n.length);
        n.first = at;
    }
    growing = note;
}

void Pool::add(const Record& record)
{
    // Without a growing note, or with a full one, the record is silently left out.
    if (growing < 0 || notes[growing].length >= maxRecords) {
        return;
    }
    Note& note = notes[growing];
    const int at = note.first + note.length;
    // The column is 32 bits wide, so positions have to stay below 2 GiB.
    positions[at] = static_cast<std::int32_t>(record.position);
    ids[at] = record.id;
    counts[at] = static_cast<std::uint16_t>(record.count);
    dataSizes[at] = static_cast<std::uint16_t>(record.dataSize);
    statuses[at] = static_cast<std::uint8_t>(record.status);
    ++note.length;
}

int Pool::take(int source, int from, const std::uint32_t* id, bool& ended, bool& found)
{
    ended = false;
    found = false;
    if (growing < 0 || growing == source) {
        return 0;
    }
    Note& note = notes[growing];
    const int first = notes[source].first;
    const int available = notes[source].length - from;
    const int room = maxRecords - note.length;
    const int most = available < room ? available : room;
    // The growing note's index of each record taken, for the count rule.
    int index = note.length;
    int n = 0;
    while (n < most) {
        const int at = first + from + n;
        ++n;
        // The count is held against the place in the growing note, not in `source`: a record with
        // count 10 ends the walk at index 9, even if it is at index 3 in `source`.
        ended = index >= counts[at] - 1;
        found = id != nullptr && ids[at] == *id;
        // `n` is already raised, so the record that stops the walk is taken too. One record may
        // set both flags.
        if (ended || found) {
            break;
        }
        ++index;
    }
    const int to = note.first + note.length;
    const std::size_t size = static_cast<std::size_t>(n);
    std::memcpy(positions + to, positions + first + from, size * sizeof positions[0]);
    std::memcpy(ids + to, ids + first + from, size * sizeof ids[0]);
    std::memcpy(counts + to, counts + first + from, size * sizeof counts[0]);
    std::memcpy(dataSizes + to, dataSizes + first + from, size * sizeof dataSizes[0]);
    std::memcpy(statuses + to, statuses + first + from, size * sizeof statuses[0]);
    note.length += n;
    return n;
}

std::int64_t Pool::next(int note) const
{
    return notes[note].next;
}

void Pool::setNext(int note, std::int64_t position)
{
    notes[note].next = position;
}

// Later add() and take() calls do nothing until begin() or grow() names a growing note again.
void Pool::close(int note, End end)
{
    notes[note].open = false;
    notes[note].end = end;
    if (growing == note) {
        growing = -1;
    }
}

void Pool::touch(int note)
{
    Note& n = notes[note];
    n.lastUse = ++uses;
    // The source shares the same use number, so it is not dropped as older than the note that took
    // from it; the serial guards against a reused slot.
    if (n.source >= 0 && notes[n.source].used && notes[n.source].serial == n.sourceSerial) {
        notes[n.source].lastUse = uses;
    }
}

void Pool::setSource(int note, int source)
{
    notes[note].source = source;
    notes[note].sourceSerial = notes[source].serial;
}

bool Pool::isOpen(int note) const
{
    return notes[note].open;
}

int Pool::length(int note) const
{
    return notes[note].length;
}

End Pool::end(int note) const
{
    return notes[note].end;
}

Record Pool::record(int note, int index) const
{
    // The index is not checked: it must lie from 0 to length - 1.
    const int at = notes[note].first + index;
    return Record{positions[at], ids[at], counts[at], dataSizes[at], statuses[at]};
}

int Pool::search(int note, int from, std::uint32_t id)
{
    // The index knows only the first place of an ID, which may lie before `from`, so it serves
    // only searches from the start.
    if (from == 0 && indexed(note)) {
        return indexedSearch(id);
    }
    Note& searched = notes[note];
    if (from == 0 && searched.length >= shortestIndexed) {
        searched.scanned += searched.length;
        // A note that stays at 2000 records reaches 32000 on its sixteenth full search, which then
        // builds the index instead of scanning.
        if (searched.scanned >= static_cast<std::int64_t>(passesBeforeIndex) * searched.length) {
            startIndex(note);
            return indexedSearch(id);
        }
    }
    const int first = notes[note].first;
    const int last = first + notes[note].length;
    int at = first + from;
    // Sixteen IDs at a time, which the compiler can compare side by side;
    // then one at a time from the block that holds the ID.
    constexpr int block = 16;
    for (; last - at >= block; at += block) {
        unsigned hit = 0;
        for (int k = 0; k < block; ++k) {
            hit |= ids[at + k] == id ? 1u : 0u;
        }
        if (hit != 0) {
            break;
        }
    }
    for (; at < last; ++at) {
        if (ids[at] == id) {
            return at - first;
        }
    }
    return -1;
}

}  // namespace trackNotes
