// The folder each image of an archive that holds several is cut into: one
// named after its member, under the output directory, as safe on every
// system as a name made of an archive's words can be.
#ifndef D88CUT_CUTTER_MEMBER_FOLDER_H
#define D88CUT_CUTTER_MEMBER_FOLDER_H

// The most images of one archive that get a folder each.
constexpr int maxMemberFolders = 64;
constexpr int maxMemberFolderName = 200;

class MemberFolders {
public:
    // Forgets the names given: for the next archive.
    void clear() { count = 0; }

    // The folder for `member` (a path inside the archive): its last part
    // without its extension; a byte below 0x20, 0x7F, a separator or a
    // character Windows refuses in a name as '_'; no blank or dot at the
    // end; "disk" for a name that is left empty or is "." or ".."; '_' after
    // a name Windows reserves for a device (CON, NUL, COM1, ...); and " (2)",
    // " (3)", ... after a name already given (letters' case aside). Points
    // into storage of the MemberFolders; nullptr past maxMemberFolders.
    const char* add(const char* member);

private:
    bool given(const char* name) const;

    char names[maxMemberFolders][maxMemberFolderName + 16];
    int count = 0;
};

#endif
