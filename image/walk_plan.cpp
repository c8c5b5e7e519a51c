#include "walk_plan.h"

#include <algorithm>
#include <cstring>

#include "d88_format.h"

namespace walkPlan {

namespace {

// A stretch of the image read at a time, at most.
constexpr int span = stretch;
// Records whose data are longer than this lie far apart: for a walk over
// them a little past its next header is enough.
constexpr int farApart = 8 * 1024;
constexpr int farRead = 1024;
constexpr int headerSize = SectorHeader::size;

bool covers(const IdSet& found, const IdSet& needed)
{
    for (int i = 0; i < maxWanted / 64; ++i) {
        if ((needed.bits[i] & ~found.bits[i]) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

void Plan::clear()
{
    wantedCount = 0;
    for (Slot& slot : slots) {
        slot.index = -1;
    }
    walkCount = 0;
    orderCount = 0;
    foundCount = 0;
}

int Plan::wantedIndex(std::uint32_t id) const
{
    constexpr unsigned mask = (1u << slotBits) - 1;
    for (unsigned s = trackNotes::idSlot(id, slotBits);; s = (s + 1) & mask) {
        if (slots[s].index < 0) {
            return -1;
        }
        if (slots[s].id == id) {
            return slots[s].index;
        }
    }
}

int Plan::wantId(std::uint32_t id)
{
    const int known = wantedIndex(id);
    if (known >= 0 || wantedCount == maxWanted) {
        return known;
    }
    constexpr unsigned mask = (1u << slotBits) - 1;
    unsigned s = trackNotes::idSlot(id, slotBits);
    while (slots[s].index >= 0) {
        s = (s + 1) & mask;
    }
    slots[s] = Slot{id, wantedCount};
    wantedIds[wantedCount] = id;
    return wantedCount++;
}

bool Plan::want(std::int64_t start, const IdSet& wanted)
{
    if (walkCount == maxWalks) {
        return false;
    }
    Walk& walk = walks[walkCount++];
    walk.start = start;
    walk.needed = wanted;
    return true;
}

void Plan::ready()
{
    std::sort(walks, walks + walkCount, [](const Walk& a, const Walk& b) { return a.start < b.start; });
    int kept = 0;
    for (int i = 0; i < walkCount; ++i) {
        if (kept > 0 && walks[kept - 1].start == walks[i].start) {
            for (int b = 0; b < maxWanted / 64; ++b) {
                walks[kept - 1].needed.bits[b] |= walks[i].needed.bits[b];
            }
        } else {
            walks[kept++] = walks[i];
        }
    }
    walkCount = kept;
    orderCount = 0;
    // An ID no walk looks for, to start from.
    unwanted = 0xFFFFFFFFu;
    while (wantedIndex(unwanted) >= 0) {
        --unwanted;
    }
    for (int i = 0; i < walkCount; ++i) {
        Walk& walk = walks[i];
        walk.found = IdSet{};
        walk.firstFound = -1;
        walk.cursor = i;
        walk.offset = 0;
        walk.next = -1;
        walk.end = trackNotes::End::lastRecord;
        const bool wanting = !covers(walk.found, walk.needed);
        walk.state = wanting ? State::walking : State::done;
        Cursor& cursor = cursors[i];
        cursor = Cursor{walk.start, 0, 0, 0, wanting ? i : -1, 0, IdSet{}, unwanted, 0, wanting};
        for (int b = 0; b < maxWanted / 64; ++b) {
            cursor.satisfied.bits[b] = ~walk.needed.bits[b];
        }
        if (wanting) {
            order[orderCount++] = i;
        }
    }
}

int Plan::walkAt(std::int64_t start) const
{
    const Walk* at = std::lower_bound(walks, walks + walkCount, start,
                                      [](const Walk& walk, std::int64_t value) { return walk.start < value; });
    return at != walks + walkCount && at->start == start ? static_cast<int>(at - walks) : -1;
}

Answer Plan::lookUp(std::int64_t start, std::uint32_t id, Source& source, trackNotes::Record& record, int& error)
{
    const int w = walkAt(start);
    const int k = w >= 0 ? wantedIndex(id) : -1;
    if (k < 0 || !walks[w].needed.has(k)) {
        return Answer::notPlanned;
    }
    for (bool again = false;; again = true) {
        const Walk& walk = walks[w];
        if (walk.found.has(k)) {
            int f = walk.firstFound;
            while (found[f].wanted != k) {
                f = found[f].next;
            }
            record = trackNotes::Record{found[f].position, id, found[f].count, found[f].dataSize, found[f].status};
            return Answer::found;
        }
        if (walk.state == State::ended) {
            return walk.end == trackNotes::End::lastRecord ? Answer::notInTrack : Answer::imageEnds;
        }
        if (walk.state != State::walking) {
            return Answer::notPlanned;
        }
        // A walk a read error stopped tries again once for each lookup.
        if (cursors[walk.cursor].error != 0) {
            if (again) {
                error = cursors[walk.cursor].error;
                return Answer::readError;
            }
            revive(walk.cursor);
        }
        if (!sweep(source)) {
            return Answer::notPlanned;
        }
    }
}

int Plan::extent(int& taken) const
{
    // The cursors a stretch from the first can reach, and how far they
    // want it: a whole stretch over records close together, or for many
    // cursors at once; a little past the next header for one cursor over
    // records far apart.
    const std::int64_t from = cursors[order[0]].position;
    bool dense = false;
    int i = 0;
    for (; i < orderCount; ++i) {
        const Cursor& cursor = cursors[order[i]];
        if (cursor.position - from > span - headerSize) {
            break;
        }
        dense = dense || (cursor.lastSize <= farApart && cursor.sizeBefore <= farApart);
    }
    taken = i;
    return dense || taken > 1 ? span : farRead;
}

bool Plan::sweep(Source& source)
{
    if (orderCount == 0) {
        return false;
    }
    int taken = 0;
    const int want = extent(taken);
    const std::int64_t from = cursors[order[0]].position;
    int length = 0;
    bool atEnd = false;
    int error = 0;
    const unsigned char* bytes = source.bytesAt(from, want, length, atEnd, error);
    for (int i = 0; i < taken; ++i) {
        if (bytes != nullptr) {
            stepWithin(order[i], bytes, from, length, atEnd);
        } else {
            // Somewhere in the stretch the image cannot be read: each
            // cursor reads its own next header, so that only one whose
            // header cannot be read stops.
            stepAlone(order[i], source);
        }
    }
    reorder(taken);
    return true;
}

void Plan::stepAlone(int c, Source& source)
{
    Cursor& cursor = cursors[c];
    int length = 0;
    bool atEnd = false;
    int error = 0;
    const unsigned char* bytes = source.bytesAt(cursor.position, headerSize, length, atEnd, error);
    if (bytes == nullptr) {
        cursor.error = error;
        return;
    }
    stepWithin(c, bytes, cursor.position, length, atEnd);
}

void Plan::stepWithin(int c, const unsigned char* bytes, std::int64_t from, int length, bool atEnd)
{
    Cursor& cursor = cursors[c];
    // Records at which nothing happens, taken quickly: no stop, no ID that
    // is looked for, not the last record of any walk.
    std::int64_t at = cursor.position - from;
    const std::int64_t last = static_cast<std::int64_t>(length) - headerSize;
    std::int64_t steps = cursor.steps;
    std::int64_t top = cursor.top;
    std::uint32_t passed = cursor.passed;
    int size = cursor.lastSize;
    int before = cursor.sizeBefore;
    std::int64_t stride = headerSize + size;
    while (at <= last) {
        const unsigned char* header = bytes + at;
        const int count = readLe16(header + SectorHeader::sectorCountOffset);
        const std::uint32_t id = trackNotes::headerId(header);
        if (count == 0 || steps + top >= count - 1 || (id != passed && !passes(cursor, id, passed))) {
            cursor.position = from + at;
            cursor.steps = steps;
            cursor.lastSize = size;
            cursor.sizeBefore = before;
            if (!stepRecord(c, header)) {
                return;
            }
            at = cursor.position - from;
            steps = cursor.steps;
            size = cursor.lastSize;
            before = cursor.sizeBefore;
            stride = headerSize + size;
            top = cursor.top;
            continue;
        }
        // Records of one size follow each other: the walk goes on by the
        // same stride without waiting for the size to be read.
        const int dataSize = readLe16(header + SectorHeader::dataSizeOffset);
        ++steps;
        if (dataSize == size) {
            at += stride;
            before = size;
        } else {
            before = size;
            size = dataSize;
            stride = headerSize + dataSize;
            at += stride;
        }
    }
    cursor.position = from + at;
    cursor.steps = steps;
    cursor.lastSize = size;
    cursor.sizeBefore = before;
    cursor.passed = passed;
    // A header that the image ends inside of, or before, ends every walk
    // standing there.
    if (atEnd) {
        endAll(c, trackNotes::End::imageEnds);
    }
}

bool Plan::passes(const Cursor& cursor, std::uint32_t id, std::uint32_t& passed) const
{
    const int k = wantedIndex(id);
    if (k >= 0 && !cursor.satisfied.has(k)) {
        return false;
    }
    passed = id;
    return true;
}

bool Plan::stepRecord(int c, const unsigned char* header)
{
    Cursor& cursor = cursors[c];
    const int count = readLe16(header + SectorHeader::sectorCountOffset);
    // A header that declares 0 sectors ends the track before its own
    // record.
    if (count == 0) {
        endAll(c, trackNotes::End::lastRecord);
        return false;
    }
    const int k = wantedIndex(trackNotes::headerId(header));
    if (k >= 0 && !cursor.satisfied.has(k)) {
        hit(c, k, header);
        if (cursor.head < 0) {
            cursor.live = false;
            return false;
        }
    }
    // The walks that this record is the last of, by their own count: the
    // walk of the highest index first.
    while (cursor.head >= 0 && cursor.steps + walks[cursor.head].offset >= count - 1) {
        Walk& walk = walks[cursor.head];
        walk.state = State::ended;
        walk.end = trackNotes::End::lastRecord;
        setHead(cursor, walk.next);
    }
    if (cursor.head < 0) {
        cursor.live = false;
        return false;
    }
    const int dataSize = readLe16(header + SectorHeader::dataSizeOffset);
    ++cursor.steps;
    cursor.sizeBefore = cursor.lastSize;
    cursor.lastSize = dataSize;
    cursor.position += headerSize + dataSize;
    return true;
}

void Plan::hit(int c, int k, const unsigned char* header)
{
    Cursor& cursor = cursors[c];
    int before = -1;
    for (int w = cursor.head; w >= 0;) {
        Walk& walk = walks[w];
        const int next = walk.next;
        if (walk.needed.has(k) && !walk.found.has(k)) {
            if (foundCount == maxFound) {
                // No room to note it: the walk's lookups are left to the
                // walks of trackNotes.
                walk.state = State::overflowed;
                leave(c, w, before);
                w = next;
                continue;
            }
            found[foundCount] = Found{static_cast<std::int32_t>(cursor.position),
                                      static_cast<std::uint16_t>(readLe16(header + SectorHeader::sectorCountOffset)),
                                      static_cast<std::uint16_t>(readLe16(header + SectorHeader::dataSizeOffset)),
                                      header[SectorHeader::statusOffset], static_cast<std::uint8_t>(k),
                                      walk.firstFound};
            walk.firstFound = foundCount++;
            walk.found.put(k);
            if (covers(walk.found, walk.needed)) {
                walk.state = State::done;
                leave(c, w, before);
                w = next;
                continue;
            }
        }
        before = w;
        w = next;
    }
    cursor.satisfied.put(k);
}

void Plan::setHead(Cursor& cursor, int w)
{
    cursor.head = w;
    cursor.top = w >= 0 ? walks[w].offset : 0;
}

void Plan::leave(int c, int w, int before)
{
    if (before < 0) {
        setHead(cursors[c], walks[w].next);
    } else {
        walks[before].next = walks[w].next;
    }
}

void Plan::endAll(int c, trackNotes::End end)
{
    Cursor& cursor = cursors[c];
    for (int w = cursor.head; w >= 0; w = walks[w].next) {
        walks[w].state = State::ended;
        walks[w].end = end;
    }
    cursor.head = -1;
    cursor.live = false;
}

void Plan::insertSorted(int* list, int count)
{
    for (int i = 1; i < count; ++i) {
        const int c = list[i];
        int at = i;
        for (; at > 0 && cursors[list[at - 1]].position > cursors[c].position; --at) {
            list[at] = list[at - 1];
        }
        list[at] = c;
    }
}

void Plan::reorder(int taken)
{
    // The cursors just moved that are still under way, back among the
    // others by position; cursors that now stand at one record go on as
    // one.
    int moved = 0;
    bool sorted = true;
    for (int i = 0; i < taken; ++i) {
        const Cursor& cursor = cursors[order[i]];
        if (cursor.live && cursor.error == 0) {
            sorted = sorted && (moved == 0 || cursors[scratch[moved - 1]].position < cursor.position);
            scratch[moved++] = order[i];
        }
    }
    if (sorted && moved == taken &&
        (taken == orderCount || cursors[order[taken - 1]].position < cursors[order[taken]].position)) {
        // Most often they all stay in their order, apart and before the rest.
        return;
    }
    insertSorted(scratch, moved);
    int kept = 0;
    for (int i = 0; i < moved; ++i) {
        if (kept > 0 && cursors[scratch[kept - 1]].position == cursors[scratch[i]].position) {
            join(scratch[kept - 1], scratch[i]);
        } else {
            scratch[kept++] = scratch[i];
        }
    }
    const int rest = orderCount - taken;
    if (rest == 0 || kept == 0 || cursors[scratch[kept - 1]].position < cursors[order[taken]].position) {
        // Most often all of them still lie before the others.
        std::memmove(order + kept, order + taken, static_cast<std::size_t>(rest) * sizeof order[0]);
        std::memcpy(order, scratch, static_cast<std::size_t>(kept) * sizeof order[0]);
        orderCount = kept + rest;
        return;
    }
    int merged = 0;
    int a = 0;
    int b = taken;
    while (a < kept || b < orderCount) {
        const bool fromMoved =
            b == orderCount || (a < kept && cursors[scratch[a]].position <= cursors[order[b]].position);
        const int c = fromMoved ? scratch[a++] : order[b++];
        if (merged > 0 && cursors[order[merged - 1]].position == cursors[c].position) {
            join(order[merged - 1], c);
            continue;
        }
        // Writing at `merged` never overtakes reading at `b`: what is
        // written is at most what was read, a + (b - taken), and a <= taken.
        order[merged++] = c;
    }
    orderCount = merged;
}

void Plan::join(int into, int from)
{
    Cursor& a = cursors[into];
    Cursor& b = cursors[from];
    // b's walks, numbered from a's records on, merged into a's by offset.
    const std::int64_t shift = b.steps - a.steps;
    int head = -1;
    int tail = -1;
    int x = a.head;
    int y = b.head;
    for (int w = y; w >= 0; w = walks[w].next) {
        walks[w].offset += shift;
        walks[w].cursor = into;
    }
    while (x >= 0 || y >= 0) {
        const bool fromA = y < 0 || (x >= 0 && walks[x].offset >= walks[y].offset);
        const int w = fromA ? x : y;
        if (fromA) {
            x = walks[x].next;
        } else {
            y = walks[y].next;
        }
        if (tail < 0) {
            head = w;
        } else {
            walks[tail].next = w;
        }
        tail = w;
    }
    if (tail >= 0) {
        walks[tail].next = -1;
    }
    setHead(a, head);
    for (int i = 0; i < maxWanted / 64; ++i) {
        a.satisfied.bits[i] &= b.satisfied.bits[i];
    }
    // b's walks may look for the ID a passed last.
    a.passed = a.passed == b.passed ? a.passed : unwanted;
    b.head = -1;
    b.live = false;
}

void Plan::revive(int c)
{
    cursors[c].error = 0;
    int at = orderCount++;
    for (; at > 0 && cursors[order[at - 1]].position > cursors[c].position; --at) {
        order[at] = order[at - 1];
    }
    order[at] = c;
}

}  // namespace walkPlan
