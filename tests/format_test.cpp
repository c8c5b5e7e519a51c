/*
 * Feeds each four-byte row to readLe16 and readLe32 and holds both to written-out values.
 */
#include <gtest/gtest.h>

#include <climits>

#include "d88_format.h"

TEST(LittleEndian, DecodesFromSingleBytes)
{
    struct Case {
        unsigned char bytes[4];
        int le16;
        int le32;
    };
    // Sixteen bits stay unsigned (FF FF gives 65535); thirty-two are signed, so FF FF FF FF gives
    // -1.
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x00}, 0, 0},
        {{0x34, 0x12, 0x78, 0x56}, 0x1234, 0x56781234},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFF, INT_MAX},
        {{0x00, 0x00, 0x00, 0x80}, 0, INT_MIN},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFF, -1},
        {{0xB0, 0x02, 0x01, 0x00}, 0x02B0, 0x102B0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readLe16(c.bytes), c.le16);
        EXPECT_EQ(readLe32(c.bytes), c.le32);
    }
}
