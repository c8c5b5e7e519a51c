// Notes of the tracks the reader has walked: for each record in walk order
// where it starts, its ID, its sectors-in-track count, its data size and its
// drive status, and whether the walk has ended and how. A walk goes only as
// far as a lookup needs, and a later lookup takes it on from where it
// stopped. Notes are keyed by the file offset where their track starts, so
// that tracks of different disks whose entries name the same bytes share
// one; and a walk meeting a record another walk has noted takes that walk's
// records from there instead of reading them again.
//
// The notes live in static storage shared by every reader of the process,
// and there is a bounded number of them: when a note needs room, the notes
// used longest ago are dropped. A walk holds at most maxRecords records, so
// room for one whole walk is always kept.
#ifndef D88CUT_IMAGE_TRACK_NOTES_H
#define D88CUT_IMAGE_TRACK_NOTES_H

#include <cstdint>

namespace trackNotes {

// A count field is 16 bits wide: no walk goes past this many records.
constexpr int maxRecords = 65535;

// How a walk ended.
enum class End {
    lastRecord,  // at a record whose count ends the track, or at a count of 0
    imageEnds,   // a sector header could not be read in full: the image ended
};

// Four ID bytes as one value, C in the lowest byte.
inline std::uint32_t packId(int c, int h, int r, int n)
{
    return static_cast<std::uint32_t>(c) | (static_cast<std::uint32_t>(h) << 8) |
           (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(n) << 24);
}

// One record as a walk found it.
struct Record {
    std::int64_t position;  // file offset of its sector header
    std::uint32_t id;       // packId of C, H, R, N
    int count;              // sectors in the track, by this header
    int dataSize;
    int status;
};

// Drops every note when `owner` is not the reader the notes were taken for
// (another reader, or the same reader with another image open), and makes
// the notes `owner`'s.
void claim(std::uint64_t owner);

// The note of the track starting at `start`, or -1.
int find(std::int64_t start);

// Makes ready for a walk of `walking` that goes on from `position`: the
// notes it may meet are those with records at or past it.
void beginSweep(int walking, std::int64_t position);

// A note other than the walking one that holds a record starting at
// `position`, and the record's place in it (`index`); -1 when none does.
// Between two beginSweep calls, `position` only grows.
int holder(std::int64_t position, int& index);

// Below this position the walk meets no other note's records: holder()
// would find none there. 0 while the walk stands among another note's
// records.
std::int64_t clearBelow();

// Starts a note for the track at `start`, with no records yet, its walk not
// ended. Returns the new note.
int begin(std::int64_t start);

// Makes `note` the one that records are added to, with room for a whole
// walk; notes used longest ago are dropped for the room.
void grow(int note);

// Adds a record to the growing note.
void add(const Record& record);

// Adds to the growing note the records of `source` from index `from` on,
// as a walk of the growing note's track would meet them: up to and with
// the first whose ID is `*id` (`found`; none when `id` is nullptr), or the one the count rule ends the
// walk at (`ended`), or the last of `source`. Returns how many it added.
int take(int source, int from, const std::uint32_t* id, bool& ended, bool& found);

// Where the walk of `note` goes on: the position of its next header.
std::int64_t next(int note);
void setNext(int note, std::int64_t position);

// Ends the walk of `note`.
void close(int note, End end);

// Marks `note` used now, and with it the note it last took records from.
void touch(int note);
void setSource(int note, int source);

bool isOpen(int note);
int length(int note);
End end(int note);
Record record(int note, int index);

// The first record at index `from` or later in `note` whose ID is `id`; -1
// when there is none.
int search(int note, int from, std::uint32_t id);

}  // namespace trackNotes

#endif
