#include "archive_run.h"

#include <cstring>

#include "archive_reader.h"
#include "cutter.h"
#include "exit_status.h"
#include "json_report.h"
#include "member_folder.h"
#include "messages.h"
#include "name_encoding.h"
#include "verdict_words.h"

namespace {

// What the one pass over the archive found of each member.
struct Member {
    char name[maxMemberName];
    ArchiveMember::State state;
    ContentKind kind;   // for a spooled member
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

ArchiveScan scan;
ArchiveReader reader;
ArchiveMember member;
MemberFolders folders;

const char* terminal(const char* name)
{
    static char shown[4 * maxMemberName];
    return platform::terminalName(name, shown, sizeof shown);
}

void nameMember(Console& console, const char* archive, const char* name)
{
    console.setImageIn(archive, terminal(name));
}

// Judges a spooled member by its content, with the one reader.
ContentKind judge(std::FILE*& spool)
{
    diskImage.openFile(spool);
    const ImageVerdict verdict = checkImage(diskImage);
    spool = diskImage.releaseFile();
    return verdict.kind;
}

void sayTrouble(Console& console, const ArchiveMember& m)
{
    switch (m.state) {
    case ArchiveMember::encrypted: say::memberProtected(console); break;
    case ArchiveMember::damaged: say::memberDamaged(console, m.reason); break;
    case ArchiveMember::tooLarge: say::memberTooLarge(console, maxMemberSize); break;
    case ArchiveMember::spoolFailed: say::memberNotSpooled(console, m.error); break;
    case ArchiveMember::spooled: break;
    }
}

void note(const ArchiveMember& m, ContentKind kind, std::FILE* spool)
{
    if (scan.named < maxNamed) {
        Member& noted = scan.members[scan.named++];
        std::memcpy(noted.name, m.name, sizeof noted.name);
        noted.state = m.state;
        noted.kind = kind;
        noted.spool = spool;
        std::memcpy(noted.reason, m.reason, sizeof noted.reason);
    } else if (spool != nullptr) {
        std::fclose(spool);
    }
}

// One member read out of the archive: an image is kept for its run, any
// other file noted, and a member that could not be read said at once.
void takeMember(Console& console, const char* archive, const RunPolicy& policy)
{
    nameMember(console, archive, member.name);
    if (member.state != ArchiveMember::spooled) {
        sayTrouble(console, member);
        scan.status = statusTrouble;
        note(member, ContentKind::empty, nullptr);
        return;
    }
    std::FILE* spool = member.spool;
    const ContentKind kind = judge(spool);
    // A disk header with a part that is not D88's is scanned, as the same
    // file given by itself is: its disks may still give their files.
    if (kind != ContentKind::d88 && kind != ContentKind::header) {
        std::fclose(spool);
        if (isArchive(kind)) {
            say::memberNested(console, kind);
        } else if (!policy.writes()) {
            say::memberNotImage(console, kind);
        }
        note(member, kind, nullptr);
        return;
    }
    if (scan.images >= maxImages || scan.named >= maxNamed) {
        std::fclose(spool);
        scan.tooMany = true;
        return;
    }
    scan.imageAt[scan.images++] = scan.named;
    note(member, kind, spool);
}

// The names of what the archive holds, joined for its line.
void joinHeld()
{
    int used = 0;
    scan.held[0] = '\0';
    for (int i = 0; i < scan.named && used < static_cast<int>(sizeof scan.held) - 1; ++i) {
        used += std::snprintf(scan.held + used, sizeof scan.held - static_cast<std::size_t>(used), "%s%s",
                              i == 0 ? "" : ", ", terminal(scan.members[i].name));
    }
    if (scan.named == 0) {
        std::snprintf(scan.held, sizeof scan.held, "it is empty");
    }
}

}  // namespace

namespace archive_run {

namespace {

ArchiveKind readKind = ArchiveKind::none;

// A single compressed file is named after the archive, without the
// extension its compression gave it: Disk.d88.gz holds Disk.d88.
void nameAfterArchive(const char* archive, char* name, int size)
{
    if (std::strcmp(archive, "-") == 0) {
        return;
    }
    const char* base = archive;
    for (const char* p = archive; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            base = p + 1;
        }
    }
    const char* dot = std::strrchr(base, '.');
    const int length = dot != nullptr && dot != base ? static_cast<int>(dot - base) : static_cast<int>(std::strlen(base));
    std::snprintf(name, static_cast<std::size_t>(size), "%.*s", length, base);
}

const char* memberKindName(const Member& m)
{
    switch (m.state) {
    case ArchiveMember::encrypted: return "protected";
    case ArchiveMember::damaged: return "damaged";
    case ArchiveMember::tooLarge: return "too-large";
    case ArchiveMember::spoolFailed: return "unreadable";
    case ArchiveMember::spooled: break;
    }
    return kindName(m.kind);
}

// The members that are no image, for the document, before the images.
bool jsonOthers(Console& console)
{
    bool first = true;
    for (int i = 0; i < scan.named; ++i) {
        const Member& m = scan.members[i];
        if (m.spool != nullptr) {
            continue;
        }
        const char* problem = m.state == ArchiveMember::spooled ? nullptr : m.reason;
        console.out(composeMemberJson(first, m.name, memberKindName(m), problem, nullptr));
        first = false;
    }
    return first;
}

// Where the files of an image go: the output directory itself for the one
// image of an archive, else a folder named after its member inside it.
const char* directoryFor(const RunPolicy& policy, const Member& m)
{
    static char directory[64 * 1024 + 512];
    if (scan.images < 2) {
        return policy.directory;
    }
    const char* folder = folders.add(m.name);
    const bool given = policy.directory != nullptr && *policy.directory != '\0';
    std::snprintf(directory, sizeof directory, "%s%s%s", given ? policy.directory : "", given ? "/" : "", folder);
    return directory;
}

int runOne(Console& console, const RunPolicy& policy, const ArchiveRunSetting& setting, Member& m, bool& first)
{
    RunPolicy own = policy;
    own.directory = policy.writes() ? directoryFor(policy, m) : policy.directory;
    nameMember(console, policy.image, m.name);
    RunOutcome& outcome = setting.freshOutcome();
    std::FILE* spool = m.spool;
    m.spool = nullptr;
    openImage(own, outcome, spool);
    OutputFolder& folder = setting.freshFolder(own.writes() ? own.directory : nullptr);
    ConsoleReporter reporter(console, own, setting.style, folder);
    runOpenedImage(own, outcome, reporter, folder);
    const int status = exitStatus(outcome);
    if (setting.json) {
        const char* document = composeOutcomeJson(outcome, m.name, status);
        putJson(console, document != nullptr ? composeMemberJson(first, m.name, "d88", nullptr, document) : nullptr);
        first = false;
    }
    return status;
}

}  // namespace

void readMembers(Console& console, const char* archive, const RunPolicy& policy)
{
    readKind = reader.kind();
    while (reader.next(member)) {
        if (isCompressedFile(readKind)) {
            nameAfterArchive(archive, member.name, sizeof member.name);
        }
        // The document's words for a member that was not read.
        if (member.state != ArchiveMember::spooled && member.state != ArchiveMember::damaged) {
            describeMemberProblem(member.state, member.error, member.reason, sizeof member.reason);
        }
        takeMember(console, archive, policy);
    }
    console.setImage(archive);
    if (reader.protectedWhole()) {
        say::memberProtected(console);
        scan.status = statusTrouble;
    } else if (reader.failed()) {
        say::archiveBroken(console, reader.reason());
        scan.status = statusTrouble;
    }
    reader.close();
}

int runImages(Console& console, const RunPolicy& policy, const ArchiveRunSetting& setting)
{
    int status = scan.status;
    if (scan.tooMany) {
        say::tooManyImages(console, maxImages);
        status = statusTrouble;
    }
    bool first = setting.json ? jsonOthers(console) : true;
    if (scan.images == 0 && status == statusComplete) {
        joinHeld();
        say::archiveWithoutImage(console, readKind, scan.held);
        status = statusNoneTaken;
    }
    for (int k = 0; k < scan.images; ++k) {
        status = combinedStatus(status, runOne(console, policy, setting, scan.members[scan.imageAt[k]], first));
    }
    console.setImage(policy.image);
    // A test ends with its line even when no image was run.
    if (scan.images == 0 && policy.mode == RunPolicy::test && !setting.style.quiet) {
        say::testVerdict(console, 0, 0, false);
    }
    if (setting.json) {
        console.out(composeArchiveEndJson(first, status));
    }
    return status;
}

}  // namespace archive_run

int runArchive(std::FILE* file, const RunPolicy& policy, Console& console, const ArchiveRunSetting& setting)
{
    // The terminal's encoding is read before the archive's names are.
    platform::textEncoding();
    if (!reader.open(file)) {
        return -1;
    }
    scan.named = 0;
    scan.images = 0;
    scan.tooMany = false;
    scan.status = statusComplete;
    folders.clear();
    if (setting.json) {
        console.out(composeArchiveHeadJson(policy.image, archiveKindName(reader.kind())));
    }
    archive_run::readMembers(console, policy.image, policy);
    return archive_run::runImages(console, policy, setting);
}
