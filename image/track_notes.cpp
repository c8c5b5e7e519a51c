#include "track_notes.h"

#include <cstdint>
#include <cstring>

namespace trackNotes {

namespace {

// Room for four whole walks; a plain disk's notes take a few hundred.
constexpr int poolRecords = 4 * (maxRecords + 1);
constexpr int maxNotes = 256;

// The records of all notes, column by column, each note's records together
// and in walk order, anywhere in the pool: a note that needs room to grow is
// moved to a stretch no other note's records take.
std::int32_t positions[poolRecords];
std::uint32_t ids[poolRecords];
std::uint16_t counts[poolRecords];
std::uint16_t dataSizes[poolRecords];
std::uint8_t statuses[poolRecords];

struct Note {
    bool used;
    bool open;
    std::int64_t start;
    std::int64_t next;
    int first;
    int length;
    End end;
    unsigned lastUse;
    std::uint32_t serial;
    int source;
    std::uint32_t sourceSerial;
    std::int64_t scanned;  // records searched through one at a time
};

Note notes[maxNotes];
int growing = -1;
unsigned uses = 0;
std::uint32_t serials = 0;
std::uint64_t currentOwner = 0;

// The notes a walk under way may meet, by where their records lie: the
// next to be passed, and those the walk stands inside.
struct Span {
    std::int64_t low;
    std::int64_t high;
    int note;
};
Span spans[maxNotes];
int spanCount = 0;
int nextSpan = 0;
Span inside[maxNotes];
int insideCount = 0;

// The place of `position` among the records of `note`; -1 when no record
// starts there. Positions grow along a walk: every record is at least a
// header long.
int indexOf(const Note& note, std::int64_t position)
{
    int low = 0;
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

void dropAll()
{
    for (Note& note : notes) {
        note.used = false;
    }
    growing = -1;
}

void drop(int note)
{
    notes[note].used = false;
    if (growing == note) {
        growing = -1;
    }
}

// Drops the note used longest ago but `keep`; false when there is none.
bool dropOldest(int keep)
{
    int oldest = -1;
    for (int i = 0; i < maxNotes; ++i) {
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

void moveRecords(int to, int from, int n)
{
    const std::size_t size = static_cast<std::size_t>(n);
    std::memmove(positions + to, positions + from, size * sizeof positions[0]);
    std::memmove(ids + to, ids + from, size * sizeof ids[0]);
    std::memmove(counts + to, counts + from, size * sizeof counts[0]);
    std::memmove(dataSizes + to, dataSizes + from, size * sizeof dataSizes[0]);
    std::memmove(statuses + to, statuses + from, size * sizeof statuses[0]);
}

// Free records after those of `note`, up to the next note's.
int roomAfter(int note)
{
    const int end = notes[note].first + notes[note].length;
    int limit = poolRecords;
    for (int i = 0; i < maxNotes; ++i) {
        const Note& other = notes[i];
        if (i != note && other.used && other.length > 0 && other.first >= end && other.first < limit) {
            limit = other.first;
        }
    }
    return limit - end;
}

// The start of `need` records that no note but `except` takes; -1 when
// there are none.
int gapFor(int need, int except)
{
    // Quickly, past every note.
    int top = 0;
    for (int i = 0; i < maxNotes; ++i) {
        const Note& note = notes[i];
        if (i != except && note.used && note.length > 0 && note.first + note.length > top) {
            top = note.first + note.length;
        }
    }
    if (poolRecords - top >= need) {
        return top;
    }
    // Else between two notes, in the order they lie in.
    int end = 0;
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

// For the note searched through most often, the first place of each ID in
// it, kept as the note grows: a lookup there takes one probe instead of a
// pass over the note.
struct Indexed {
    std::uint32_t id;
    int index;
    std::uint32_t stamp;  // the index this entry is part of; else empty
};
constexpr int indexBits = 17;
constexpr std::uint32_t indexMask = (1u << indexBits) - 1;
Indexed idIndex[1u << indexBits];
std::uint32_t indexStamp = 0;
int indexNote = -1;
std::uint32_t indexSerial = 0;
int indexedLength = 0;
// A note gets the index once it has been searched through this many times
// over, and is long enough for that to cost more than the index.
constexpr int passesBeforeIndex = 16;
constexpr int shortestIndexed = 1024;

bool indexed(int note)
{
    return note == indexNote && notes[note].used && notes[note].serial == indexSerial;
}

// Adds the records noted since to the index.
void extendIndex()
{
    const Note& note = notes[indexNote];
    for (; indexedLength < note.length; ++indexedLength) {
        const std::uint32_t id = ids[note.first + indexedLength];
        std::uint32_t slot = (id * 0x9E3779B1u) >> (32 - indexBits);
        while (idIndex[slot].stamp == indexStamp && idIndex[slot].id != id) {
            slot = (slot + 1) & indexMask;
        }
        if (idIndex[slot].stamp != indexStamp) {
            idIndex[slot] = Indexed{id, indexedLength, indexStamp};
        }
    }
}

int indexedSearch(std::uint32_t id)
{
    extendIndex();
    std::uint32_t slot = (id * 0x9E3779B1u) >> (32 - indexBits);
    while (idIndex[slot].stamp == indexStamp) {
        if (idIndex[slot].id == id) {
            return idIndex[slot].index;
        }
        slot = (slot + 1) & indexMask;
    }
    return -1;
}

void startIndex(int note)
{
    indexNote = note;
    indexSerial = notes[note].serial;
    indexedLength = 0;
    ++indexStamp;
}

}  // namespace

void claim(std::uint64_t owner)
{
    if (owner != currentOwner) {
        dropAll();
        indexNote = -1;
        currentOwner = owner;
    }
}

int find(std::int64_t start)
{
    for (int i = 0; i < maxNotes; ++i) {
        if (notes[i].used && notes[i].start == start) {
            return i;
        }
    }
    return -1;
}

void beginSweep(int walking, std::int64_t position)
{
    spanCount = 0;
    nextSpan = 0;
    insideCount = 0;
    for (int i = 0; i < maxNotes; ++i) {
        const Note& note = notes[i];
        if (!note.used || i == walking || note.length == 0 || positions[note.first + note.length - 1] < position) {
            continue;
        }
        Span span{positions[note.first], positions[note.first + note.length - 1], i};
        int at = spanCount++;
        for (; at > 0 && spans[at - 1].low > span.low; --at) {
            spans[at] = spans[at - 1];
        }
        spans[at] = span;
    }
}

std::int64_t clearBelow()
{
    if (insideCount > 0) {
        return 0;
    }
    return nextSpan < spanCount ? spans[nextSpan].low : INT64_MAX;
}

int holder(std::int64_t position, int& index)
{
    while (nextSpan < spanCount && spans[nextSpan].low <= position) {
        inside[insideCount++] = spans[nextSpan++];
    }
    for (int k = 0; k < insideCount;) {
        if (inside[k].high < position) {
            inside[k] = inside[--insideCount];
            continue;
        }
        const int at = indexOf(notes[inside[k].note], position);
        if (at >= 0) {
            index = at;
            return inside[k].note;
        }
        ++k;
    }
    return -1;
}

int begin(std::int64_t start)
{
    int slot = -1;
    for (int i = 0; i < maxNotes && slot < 0; ++i) {
        if (!notes[i].used) {
            slot = i;
        }
    }
    if (slot < 0) {
        dropOldest(-1);
        return begin(start);
    }
    notes[slot] = Note{true, true, start, start, 0, 0, End::lastRecord, ++uses, ++serials, -1, 0, 0};
    grow(slot);
    return slot;
}

void grow(int note)
{
    Note& n = notes[note];
    if (roomAfter(note) < maxRecords - n.length) {
        // Moved to where it can grow to a whole walk; the notes used
        // longest ago make way when there is no such room.
        int at = gapFor(maxRecords, note);
        while (at < 0 && dropOldest(note)) {
            at = gapFor(maxRecords, note);
        }
        moveRecords(at, n.first, n.length);
        n.first = at;
    }
    growing = note;
}

void add(const Record& record)
{
    if (growing < 0 || notes[growing].length >= maxRecords) {
        return;
    }
    Note& note = notes[growing];
    const int at = note.first + note.length;
    positions[at] = static_cast<std::int32_t>(record.position);
    ids[at] = record.id;
    counts[at] = static_cast<std::uint16_t>(record.count);
    dataSizes[at] = static_cast<std::uint16_t>(record.dataSize);
    statuses[at] = static_cast<std::uint8_t>(record.status);
    ++note.length;
}

int take(int source, int from, const std::uint32_t* id, bool& ended, bool& found)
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
        ended = index >= counts[at] - 1;
        found = id != nullptr && ids[at] == *id;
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

std::int64_t next(int note)
{
    return notes[note].next;
}

void setNext(int note, std::int64_t position)
{
    notes[note].next = position;
}

void close(int note, End end)
{
    notes[note].open = false;
    notes[note].end = end;
    if (growing == note) {
        growing = -1;
    }
}

void touch(int note)
{
    Note& n = notes[note];
    n.lastUse = ++uses;
    if (n.source >= 0 && notes[n.source].used && notes[n.source].serial == n.sourceSerial) {
        notes[n.source].lastUse = uses;
    }
}

void setSource(int note, int source)
{
    notes[note].source = source;
    notes[note].sourceSerial = notes[source].serial;
}

bool isOpen(int note)
{
    return notes[note].open;
}

int length(int note)
{
    return notes[note].length;
}

End end(int note)
{
    return notes[note].end;
}

Record record(int note, int index)
{
    const int at = notes[note].first + index;
    return Record{positions[at], ids[at], counts[at], dataSizes[at], statuses[at]};
}

int search(int note, int from, std::uint32_t id)
{
    if (from == 0 && indexed(note)) {
        return indexedSearch(id);
    }
    Note& searched = notes[note];
    if (from == 0 && searched.length >= shortestIndexed) {
        searched.scanned += searched.length;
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
