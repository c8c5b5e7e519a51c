#include "track_notes.h"

#include <cstring>

namespace trackNotes {

namespace {

// Room for four whole walks; a plain disk's notes take a few hundred.
constexpr int poolRecords = 4 * (maxRecords + 1);
constexpr int maxNotes = 256;

// The records of all notes, column by column, each note's records together
// and in walk order. Between notes there may be room a dropped or moved
// note left, taken back when the pool is compacted.
std::int32_t positions[poolRecords];
std::uint32_t ids[poolRecords];
std::uint16_t counts[poolRecords];
std::uint16_t dataSizes[poolRecords];
std::uint8_t statuses[poolRecords];
int poolUsed = 0;
int liveRecords = 0;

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
};

Note notes[maxNotes];
int growing = -1;
unsigned uses = 0;
std::uint32_t serials = 0;
std::uint64_t currentOwner = 0;

// Where each record a walk read was noted, by its position: one entry for
// each of many places, the last record noted there. An entry is trusted
// only when its note still holds a record at that position.
struct Seen {
    std::int32_t position;  // 0: none (no sector header starts there)
    std::uint16_t index;
    std::uint8_t note;
};
constexpr int seenBits = 16;
Seen seen[1 << seenBits];

Seen& seenAt(std::int64_t position)
{
    const std::uint32_t hash = static_cast<std::uint32_t>(position) * 0x9E3779B1u;
    return seen[hash >> (32 - seenBits)];
}

void dropAll()
{
    for (Note& note : notes) {
        note.used = false;
    }
    poolUsed = 0;
    liveRecords = 0;
    growing = -1;
}

void drop(int note)
{
    notes[note].used = false;
    liveRecords -= notes[note].length;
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

// Moves the records of every note down to the pool's start, in the order
// they lie in, leaving no room between them.
void compact()
{
    int written = 0;
    for (;;) {
        // The note lying lowest among those not moved yet.
        int lowest = -1;
        for (int i = 0; i < maxNotes; ++i) {
            if (notes[i].used && notes[i].first >= written &&
                (lowest < 0 || notes[i].first < notes[lowest].first)) {
                lowest = i;
            }
        }
        if (lowest < 0) {
            break;
        }
        Note& note = notes[lowest];
        moveRecords(written, note.first, note.length);
        note.first = written;
        written += note.length;
        if (note.length == 0) {
            // A note of no records lies nowhere: it must not be met again.
            note.first = -1;
        }
    }
    for (Note& note : notes) {
        if (note.used && note.first < 0) {
            note.first = written;
        }
    }
    poolUsed = written;
}

}  // namespace

void claim(std::uint64_t owner)
{
    if (owner != currentOwner) {
        dropAll();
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

int holder(std::int64_t position, int& index, bool exact)
{
    const Seen& entry = seenAt(position);
    if (entry.position == position && entry.position != 0 && notes[entry.note].used &&
        entry.index < notes[entry.note].length &&
        positions[notes[entry.note].first + entry.index] == position) {
        index = entry.index;
        return entry.note;
    }
    for (int i = 0; exact && i < maxNotes; ++i) {
        const Note& note = notes[i];
        if (!note.used || note.length == 0 || position < positions[note.first] ||
            position > positions[note.first + note.length - 1]) {
            continue;
        }
        // Positions grow along a walk: every record is at least a header
        // long.
        int low = 0;
        int high = note.length - 1;
        while (low <= high) {
            const int middle = low + (high - low) / 2;
            const std::int64_t at = positions[note.first + middle];
            if (at == position) {
                index = middle;
                return i;
            }
            if (at < position) {
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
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
    notes[slot] = Note{true, true, start, start, poolUsed, 0, End::lastRecord, ++uses, ++serials, -1, 0};
    grow(slot);
    return slot;
}

void grow(int note)
{
    Note& n = notes[note];
    const bool atEnd = n.first + n.length == poolUsed;
    const int needed = atEnd ? maxRecords - n.length : maxRecords;
    if (poolRecords - poolUsed < needed) {
        while (liveRecords + maxRecords > poolRecords && dropOldest(note)) {
        }
        compact();
    }
    if (n.first + n.length != poolUsed) {
        // Moved to the end of the pool, where it can grow; the room it
        // leaves is taken back at the next compaction.
        moveRecords(poolUsed, n.first, n.length);
        n.first = poolUsed;
        poolUsed += n.length;
    }
    growing = note;
}

void add(const Record& record, bool own)
{
    if (growing < 0 || poolUsed >= poolRecords || notes[growing].length >= maxRecords) {
        return;
    }
    Note& note = notes[growing];
    const int at = poolUsed++;
    positions[at] = static_cast<std::int32_t>(record.position);
    ids[at] = record.id;
    counts[at] = static_cast<std::uint16_t>(record.count);
    dataSizes[at] = static_cast<std::uint16_t>(record.dataSize);
    statuses[at] = static_cast<std::uint8_t>(record.status);
    if (own) {
        seenAt(record.position) = Seen{static_cast<std::int32_t>(record.position),
                                       static_cast<std::uint16_t>(note.length), static_cast<std::uint8_t>(growing)};
    }
    ++note.length;
    ++liveRecords;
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
    const int to = poolUsed;
    const std::size_t size = static_cast<std::size_t>(n);
    std::memcpy(positions + to, positions + first + from, size * sizeof positions[0]);
    std::memcpy(ids + to, ids + first + from, size * sizeof ids[0]);
    std::memcpy(counts + to, counts + first + from, size * sizeof counts[0]);
    std::memcpy(dataSizes + to, dataSizes + first + from, size * sizeof dataSizes[0]);
    std::memcpy(statuses + to, statuses + first + from, size * sizeof statuses[0]);
    poolUsed += n;
    note.length += n;
    liveRecords += n;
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
    const int first = notes[note].first;
    const int last = first + notes[note].length;
    for (int at = first + from; at < last; ++at) {
        if (ids[at] == id) {
            return at - first;
        }
    }
    return -1;
}

}  // namespace trackNotes
