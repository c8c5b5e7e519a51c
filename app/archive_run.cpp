#include "archive_run.h"
#include "run_context.h"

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

const char* terminal(ArchiveRoom& room, const char* name)
{
    return platform::terminalName(name, room.shown, sizeof room.shown);
}

void nameMember(ArchiveRoom& room, Console& console, const char* archive, const char* name)
{
    console.setImageIn(archive, terminal(room, name));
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

void note(ArchiveRoom& room, const ArchiveMember& m, ContentKind kind, std::FILE* spool)
{
    if (room.scan.named < maxNamed) {
        Member& noted = room.scan.members[room.scan.named++];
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
void takeMember(ArchiveRoom& room, Console& console, const char* archive, const RunPolicy& policy)
{
    nameMember(room, console, archive, room.member.name);
    if (room.member.state != ArchiveMember::spooled) {
        sayTrouble(console, room.member);
        room.scan.status = statusTrouble;
        note(room, room.member, ContentKind::empty, nullptr);
        return;
    }
    std::FILE* spool = room.member.spool;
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
        note(room, room.member, kind, nullptr);
        return;
    }
    if (room.scan.images >= maxImages || room.scan.named >= maxNamed) {
        std::fclose(spool);
        room.scan.tooMany = true;
        return;
    }
    room.scan.imageAt[room.scan.images++] = room.scan.named;
    note(room, room.member, kind, spool);
}

// The names of what the archive holds, joined for its line ("" for an
// empty archive, which its line says in words).
void joinHeld(ArchiveRoom& room)
{
    int used = 0;
    room.scan.held[0] = '\0';
    for (int i = 0; i < room.scan.named && used < static_cast<int>(sizeof room.scan.held) - 1; ++i) {
        used += std::snprintf(room.scan.held + used, sizeof room.scan.held - static_cast<std::size_t>(used), "%s%s",
                              i == 0 ? "" : ", ", terminal(room, room.scan.members[i].name));
    }
}

}  // namespace

namespace archive_run {

namespace {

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
bool jsonOthers(ArchiveRoom& room, Console& console, JsonRoom& json)
{
    bool first = true;
    for (int i = 0; i < room.scan.named; ++i) {
        const Member& m = room.scan.members[i];
        if (m.spool != nullptr) {
            continue;
        }
        const char* problem = m.state == ArchiveMember::spooled ? nullptr : m.reason;
        console.out(composeMemberJson(json, first, m.name, memberKindName(m), problem, nullptr));
        first = false;
    }
    return first;
}

// Where the files of an image go: the output directory itself for the one
// image of an archive, else a folder named after its member inside it.
const char* directoryFor(ArchiveRoom& room, const RunPolicy& policy, const Member& m)
{
    if (room.scan.images < 2) {
        return policy.directory;
    }
    const char* folder = room.folders.add(m.name);
    const bool given = policy.directory != nullptr && *policy.directory != '\0';
    std::snprintf(room.directory, sizeof room.directory, "%s%s%s", given ? policy.directory : "", given ? "/" : "",
                  folder);
    return room.directory;
}

int runOne(ArchiveRoom& room, Console& console, const RunPolicy& policy, const ArchiveRunSetting& setting, Member& m,
           bool& first)
{
    RunPolicy own = policy;
    own.directory = policy.writes() ? directoryFor(room, policy, m) : policy.directory;
    nameMember(room, console, policy.image, m.name);
    RunOutcome& outcome = freshOutcome(setting.context);
    std::FILE* spool = m.spool;
    m.spool = nullptr;
    openImage(own, outcome, spool);
    OutputFolder& folder = freshFolder(setting.context, own.writes() ? own.directory : nullptr);
    ConsoleReporter reporter(console, own, setting.style, folder);
    runOpenedImage(own, outcome, reporter, folder);
    const int status = exitStatus(outcome);
    if (setting.json) {
        const char* document = composeOutcomeJson(setting.context.json, outcome, &folder, m.name, status);
        putJson(console, document != nullptr
                             ? composeMemberJson(setting.context.json, first, m.name, "d88", nullptr, document)
                             : nullptr);
        first = false;
    }
    return status;
}

}  // namespace

void readMembers(ArchiveRoom& room, Console& console, const char* archive, const RunPolicy& policy)
{
    room.readKind = room.reader.kind();
    while (room.reader.next(room.member)) {
        if (isCompressedFile(room.readKind)) {
            nameAfterArchive(archive, room.member.name, sizeof room.member.name);
        }
        // The document's words for a member that was not read.
        if (room.member.state != ArchiveMember::spooled && room.member.state != ArchiveMember::damaged) {
            describeMemberProblem(room.member.state, room.member.error, room.member.reason, sizeof room.member.reason);
        }
        takeMember(room, console, archive, policy);
    }
    console.setImage(archive);
    if (room.reader.protectedWhole()) {
        say::memberProtected(console);
        room.scan.status = statusTrouble;
    } else if (room.reader.failed()) {
        say::archiveBroken(console, room.reader.reason());
        room.scan.status = statusTrouble;
    }
    room.reader.close();
}

int runImages(ArchiveRoom& room, Console& console, const RunPolicy& policy, const ArchiveRunSetting& setting)
{
    int status = room.scan.status;
    if (room.scan.tooMany) {
        say::tooManyImages(console, maxImages);
        status = statusTrouble;
    }
    bool first = setting.json ? jsonOthers(room, console, setting.context.json) : true;
    if (room.scan.images == 0 && status == statusComplete) {
        joinHeld(room);
        say::archiveWithoutImage(console, room.readKind, room.scan.held);
        status = statusNoneTaken;
    }
    for (int k = 0; k < room.scan.images; ++k) {
        Member& image = room.scan.members[room.scan.imageAt[k]];
        status = combinedStatus(status, runOne(room, console, policy, setting, image, first));
    }
    console.setImage(policy.image);
    // A test ends with its line even when no image was run.
    if (room.scan.images == 0 && policy.mode == RunPolicy::test && !setting.style.quiet) {
        say::testVerdict(console, 0, 0, false);
    }
    if (setting.json) {
        console.out(composeArchiveEndJson(setting.context.json, first, status));
    }
    return status;
}

}  // namespace archive_run

int runArchive(std::FILE* file, const RunPolicy& policy, Console& console, const ArchiveRunSetting& setting)
{
    // The terminal's encoding is read before the archive's names are.
    platform::textEncoding();
    ArchiveRoom& room = setting.context.archive;
    if (!room.reader.open(file)) {
        return -1;
    }
    room.scan.named = 0;
    room.scan.images = 0;
    room.scan.tooMany = false;
    room.scan.status = statusComplete;
    room.folders.clear();
    if (setting.json) {
        console.out(composeArchiveHeadJson(setting.context.json, policy.image, archiveKindName(room.reader.kind())));
    }
    archive_run::readMembers(room, console, policy.image, policy);
    return archive_run::runImages(room, console, policy, setting);
}
