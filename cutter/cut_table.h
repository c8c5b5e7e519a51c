// Where the fifty files of the known disk lie: one row a file, in the order
// they are cut. Every file is read from 1,024-byte sectors (size code 3)
// numbered 1 to 5 on each track; one longer than what is left of its track
// goes on with sector 1 of the next track (track index 2C + H).
#ifndef D88CUT_CUTTER_CUT_TABLE_H
#define D88CUT_CUTTER_CUT_TABLE_H

struct CutRow {
    const char* name;
    int track;   // track index; C = track >> 1, H = track & 1
    int sector;  // R of the first sector
    int size;    // bytes
};

constexpr int cutCount = 50;
extern const CutRow cutTable[cutCount];

// The place of `row`, a row of cutTable, in the table: 0 for the first.
inline int cutIndex(const CutRow& row)
{
    return static_cast<int>(&row - cutTable);
}

constexpr int cutSizeCode = 3;
constexpr int cutFirstSector = 1;
constexpr int cutLastSector = 5;

#endif
