// Notes of the tracks the reader has walked: for each record in walk order
// where it starts, its ID, its sectors-in-track count, its data size and its
// drive status, and how the walk ended. A lookup searches a note instead of
// walking the track again. Notes are keyed by the file offset where their
// track starts, so that tracks of different disks whose entries name the
// same bytes share one.
//
// The notes live in static storage shared by every reader of the process,
// and there is a bounded number of them: when a new note would not fit, the
// older ones are dropped. A walk holds at most maxRecords records, so room
// for one whole walk is always kept.
#ifndef D88CUT_IMAGE_TRACK_NOTES_H
#define D88CUT_IMAGE_TRACK_NOTES_H

#include <cstdint>

namespace trackNotes {

// A count field is 16 bits wide: no walk goes past this many records.
constexpr int maxRecords = 65535;

// How a walk ended.
enum class End {
    lastRecord,    // at a record whose count ends the track, or at a count of 0
    imageEnds,     // a sector header could not be read in full: the image ended
    readError,     // a sector header could not be read: errorNumber says why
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

// A note holding a record that starts at `position` (the first such note);
// -1 when none does. `index` is the record's place in it.
int findRecord(std::int64_t position, int& index);

// Starts a note for the track at `start`, with no records yet. `keep` is a
// note that must survive the dropping of older ones (-1 for none). Returns
// the new note.
int begin(std::int64_t start, int keep);

// Adds a record to the last begun note.
void add(const Record& record);

// Ends the last begun note; for End::readError, `errorNumber` is errno.
void finish(int note, End end, int errorNumber);

// Drops a note; its slot is reused.
void drop(int note);

int length(int note);
End end(int note);
int errorNumber(int note);
Record record(int note, int index);

// The first record at index `from` or later in `note` whose ID is `id`; -1
// when there is none.
int search(int note, int from, std::uint32_t id);

}  // namespace trackNotes

#endif
