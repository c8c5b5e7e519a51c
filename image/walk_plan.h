// Walks told beforehand which records their lookups will want. Each walk
// starts at a track's first record and notes only the first record of each
// ID wanted of it, and the stop that ends it; it goes no further than the
// last of them. The walks under way advance together through the image, in
// increasing offset, a stretch of the file at a time: every record's
// successor lies after it, so no stretch is needed twice. Walks that reach
// the same record go on as one from there, each keeping its own numbering
// for the count rule.
//
// The answers are those a walk of its own through the track would give: the
// first record of an ID in walk order, or how the walk ended. A lookup the
// plan was not told of is not answered here.
#ifndef D88CUT_IMAGE_WALK_PLAN_H
#define D88CUT_IMAGE_WALK_PLAN_H

#include <cstdint>

#include "track_notes.h"

namespace walkPlan {

// Distinct IDs, walks and noted records a plan can hold; what is past them
// is left to the walks of trackNotes.
constexpr int maxWanted = 128;
constexpr int maxWalks = 2048;
constexpr int maxFound = 16384;
// The longest stretch of the image the walks take at once.
constexpr int stretch = 512 * 1024;

// Which IDs one walk wants: a bit for each index of Plan::wantId.
struct IdSet {
    std::uint64_t bits[maxWanted / 64];
    bool has(int k) const { return (bits[k >> 6] >> (k & 63) & 1u) != 0; }
    void put(int k) { bits[k >> 6] |= std::uint64_t{1} << (k & 63); }
};

enum class Answer { found, notInTrack, imageEnds, readError, notPlanned };

// Where the walks take the image's bytes from.
class Source {
public:
    // At least 16 bytes of the image from `position` on, up to `want`, in
    // `length`; fewer only where the image ends (`atEnd`, which also says
    // the image ends right after them). nullptr, with errno in `error`,
    // when they could not be read.
    virtual const unsigned char* bytesAt(std::int64_t position, int want, int& length, bool& atEnd,
                                         int& error) = 0;

protected:
    ~Source() = default;
};

class Plan {
public:
    Plan() { clear(); }

    // Forgets every walk and wanted ID.
    void clear();

    // The index of `id` among the wanted IDs, added when new; -1 when
    // there is no room.
    int wantId(std::uint32_t id);

    // A walk from `start` wants the IDs of `wanted`. Walks from one start
    // are one walk. False when there is no room.
    bool want(std::int64_t start, const IdSet& wanted);

    // Sets the walks off; no want() after it.
    void ready();

    // The first record with `id` of the walk from `start`, or how that walk
    // ended, walking the image from `source` as far as that takes; a read
    // error leaves the walk where it stood, for a later lookup to try
    // again. notPlanned when the plan has no such walk or it was not told
    // of the ID.
    Answer lookUp(std::int64_t start, std::uint32_t id, Source& source, trackNotes::Record& record, int& error);

private:
    enum class State : std::uint8_t { walking, done, ended, overflowed };
    struct Walk {
        std::int64_t start;
        IdSet needed;
        IdSet found;
        int firstFound;  // the records it noted, newest first
        int cursor;
        std::int64_t offset;  // its index at the cursor's record: the cursor's steps + offset
        int next;        // the next walk of its cursor, by offset from the highest
        State state;
        trackNotes::End end;
    };
    // Where one or more walks stand in the image.
    struct Cursor {
        std::int64_t position;
        std::int64_t steps;
        int lastSize;
        int sizeBefore;
        int head;         // its walk of the highest index
        std::int64_t top;  // that walk's offset
        IdSet satisfied;  // IDs none of its walks still looks for
        std::uint32_t passed;  // an ID none of its walks looks for
        int error;        // errno of the read that stopped it; else 0
        bool live;
    };
    struct Found {
        std::int32_t position;
        std::uint16_t count;
        std::uint16_t dataSize;
        std::uint8_t status;
        std::uint8_t wanted;
        int next;
    };
    struct Slot {
        std::uint32_t id;
        int index;  // -1: empty
    };
    static constexpr int slotBits = 8;

    int wantedIndex(std::uint32_t id) const;
    int walkAt(std::int64_t start) const;
    bool sweep(Source& source);
    int extent(int& taken) const;
    void stepAlone(int cursor, Source& source);
    void stepWithin(int cursor, const unsigned char* bytes, std::int64_t from, int length, bool atEnd);
    bool stepRecord(int cursor, const unsigned char* header);
    // True when a record of `id` is passed by every walk of `cursor`; then
    // `passed` is `id`.
    bool passes(const Cursor& cursor, std::uint32_t id, std::uint32_t& passed) const;
    void hit(int cursor, int wanted, const unsigned char* header);
    void setHead(Cursor& cursor, int walk);
    void leave(int cursor, int walk, int before);
    void endAll(int cursor, trackNotes::End end);
    void reorder(int taken);
    void insertSorted(int* list, int count);
    void join(int into, int from);
    void revive(int cursor);

    std::uint32_t wantedIds[maxWanted];
    int wantedCount;
    Slot slots[1 << slotBits];
    Walk walks[maxWalks];
    int walkCount;
    Cursor cursors[maxWalks];
    // The cursors under way and not stopped by a read error, by position.
    int order[maxWalks];
    int orderCount;
    int scratch[maxWalks];
    Found found[maxFound];
    int foundCount;
    std::uint32_t unwanted;
};

}  // namespace walkPlan

#endif
