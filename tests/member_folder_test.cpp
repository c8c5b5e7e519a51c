// The folder each image of an archive with several goes into: a name made
// of the archive's words, safe on every system, never the same twice.
#include <gtest/gtest.h>

#include <string>

#include "member_folder.h"

TEST(MemberFolderTest, EachNameIsMadeSafe)
{
    const struct {
        const char* member;
        const char* folder;
    } cases[] = {
        {"Disk A.d88", "Disk A"},
        {"disks/Disk B.D88", "Disk B"},
        {"../../etc/passwd.d88", "passwd"},
        {"..\\..\\win.d88", "win"},
        {"/abs/path/img.88d", "img"},
        {"C:\\games\\x.d77", "x"},
        {"noext", "noext"},
        {".hidden", ".hidden"},
        {"..", "disk"},
        {".", "disk"},
        {"dir/", "dir_"},
        {"", "disk"},
        {"a\x01z\x7f.d88", "a_z_"},
        {"what?<>|\"*:.d88", "what_______"},
        {"ends in dots...d88", "ends in dots"},
        {"ends in blank .d88", "ends in blank"},
        {"CON.d88", "CON_"},
        {"nul", "nul_"},
        {"Com1.d88", "Com1_"},
        {"lpt9.txt.d88", "lpt9.txt_"},
        {"COM0.d88", "COM0"},
        {"console.d88", "console"},
        {"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0"},
    };
    for (const auto& c : cases) {
        MemberFolders folders;
        const char* folder = folders.add(c.member);
        ASSERT_NE(folder, nullptr) << c.member;
        EXPECT_STREQ(folder, c.folder) << c.member;
    }
}

TEST(MemberFolderTest, ANameGivenBeforeGetsANumberAndLongNamesEndWholeCharacters)
{
    MemberFolders folders;
    EXPECT_STREQ(folders.add("a/Disk.d88"), "Disk");
    EXPECT_STREQ(folders.add("b/disk.d88"), "disk (2)");
    EXPECT_STREQ(folders.add("Disk.d77"), "Disk (3)");
    EXPECT_STREQ(folders.add("disk (2).d88"), "disk (2) (2)");
    folders.clear();
    EXPECT_STREQ(folders.add("Disk.d88"), "Disk");
    // A name longer than the room is cut before a character, not inside one.
    std::string longName;
    for (int i = 0; i < 100; ++i) {
        longName += "\xe3\x82\xb2";
    }
    const std::string folder = folders.add((longName + ".d88").c_str());
    EXPECT_LE(folder.size(), static_cast<std::size_t>(maxMemberFolderName));
    EXPECT_EQ(folder.size() % 3, 0u);
    // No more folders than the most images of one archive.
    for (int i = 2; i < maxMemberFolders; ++i) {
        ASSERT_NE(folders.add("more.d88"), nullptr);
    }
    EXPECT_EQ(folders.add("one too many.d88"), nullptr);
}
