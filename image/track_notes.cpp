#include "track_notes.h"

#include <cstring>

namespace trackNotes {

namespace {

// Room for four whole walks; a plain disk's notes take a few hundred.
constexpr int poolRecords = 4 * (maxRecords + 1);
constexpr int maxNotes = 256;

// The records of all notes, column by column, each note's records together
// and in walk order.
std::int32_t positions[poolRecords];
std::uint32_t ids[poolRecords];
std::uint16_t counts[poolRecords];
std::uint16_t dataSizes[poolRecords];
std::uint8_t statuses[poolRecords];
int poolUsed = 0;

struct Note {
    bool used;
    bool finished;
    std::int64_t start;
    int first;
    int length;
    End end;
    int errorNumber;
};

Note notes[maxNotes];
int growing = -1;
std::uint64_t currentOwner = 0;

void dropAll()
{
    for (Note& note : notes) {
        note.used = false;
    }
    poolUsed = 0;
    growing = -1;
}

// Drops every note but `keep`, whose records move to the pool's start.
void compact(int keep)
{
    if (keep < 0) {
        dropAll();
        return;
    }
    Note& kept = notes[keep];
    const std::size_t n = static_cast<std::size_t>(kept.length);
    std::memmove(positions, positions + kept.first, n * sizeof positions[0]);
    std::memmove(ids, ids + kept.first, n * sizeof ids[0]);
    std::memmove(counts, counts + kept.first, n * sizeof counts[0]);
    std::memmove(dataSizes, dataSizes + kept.first, n * sizeof dataSizes[0]);
    std::memmove(statuses, statuses + kept.first, n * sizeof statuses[0]);
    for (int i = 0; i < maxNotes; ++i) {
        if (i != keep) {
            notes[i].used = false;
        }
    }
    kept.first = 0;
    poolUsed = kept.length;
    growing = -1;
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
        if (notes[i].used && notes[i].finished && notes[i].start == start) {
            return i;
        }
    }
    return -1;
}

int findRecord(std::int64_t position, int& index)
{
    for (int i = 0; i < maxNotes; ++i) {
        const Note& note = notes[i];
        if (!note.used || !note.finished || note.length == 0 || position < positions[note.first] ||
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

int begin(std::int64_t start, int keep)
{
    int slot = -1;
    for (int i = 0; i < maxNotes && slot < 0; ++i) {
        if (!notes[i].used) {
            slot = i;
        }
    }
    if (slot < 0 || poolRecords - poolUsed < maxRecords) {
        compact(keep);
        for (int i = 0; i < maxNotes && slot < 0; ++i) {
            if (!notes[i].used) {
                slot = i;
            }
        }
        if (slot < 0) {
            slot = 0;
        }
    }
    notes[slot] = Note{true, false, start, poolUsed, 0, End::lastRecord, 0};
    growing = slot;
    return slot;
}

void add(const Record& record)
{
    if (growing < 0 || poolUsed >= poolRecords || notes[growing].length >= maxRecords) {
        return;
    }
    const int at = poolUsed++;
    positions[at] = static_cast<std::int32_t>(record.position);
    ids[at] = record.id;
    counts[at] = static_cast<std::uint16_t>(record.count);
    dataSizes[at] = static_cast<std::uint16_t>(record.dataSize);
    statuses[at] = static_cast<std::uint8_t>(record.status);
    ++notes[growing].length;
}

void finish(int note, End end, int errorNumber)
{
    notes[note].finished = true;
    notes[note].end = end;
    notes[note].errorNumber = errorNumber;
    if (growing == note) {
        growing = -1;
    }
}

void drop(int note)
{
    notes[note].used = false;
}

int length(int note)
{
    return notes[note].length;
}

End end(int note)
{
    return notes[note].end;
}

int errorNumber(int note)
{
    return notes[note].errorNumber;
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
