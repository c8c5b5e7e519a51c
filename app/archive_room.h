// The state of a run on an archive: the archive's reader, the member being
// read, what the one pass over the archive found, and the names its images
// are cut under. Part of the run's context.
#ifndef D88CUT_APP_ARCHIVE_ROOM_H
#define D88CUT_APP_ARCHIVE_ROOM_H

#include <cstdio>

#include "archive_reader.h"
#include "exit_status.h"
#include "image_check.h"
#include "member_folder.h"

// What the one pass over the archive found of each member.
struct Member {
    char name[maxMemberName];
    ArchiveMember::State state;
    ContentKind kind;      // for a spooled member
    std::FILE* spool;   // an image's, until it is run
    char reason[maxArchiveReason];
};

constexpr int maxImages = 64;
// The members named (for --json, and for the line of an archive without an
// image); an archive may hold more, which are read all the same.
constexpr int maxNamed = 256;

struct ArchiveScan {
    Member members[maxNamed];
    int named = 0;
    int images = 0;
    int imageAt[maxImages];  // the members that are images
    bool tooMany = false;    // more images than maxImages
    int status = statusComplete;
    char held[4096];         // the names of what it holds, for its line
};

struct ArchiveRoom {
    ArchiveScan scan;
    ArchiveReader reader;
    ArchiveMember member;
    MemberFolders folders;
    ArchiveKind readKind = ArchiveKind::none;
    // A member's name as the terminal shows it.
    char shown[4 * maxMemberName];
    // The directory an image of several is cut into.
    char directory[64 * 1024 + 512];
};

#endif
