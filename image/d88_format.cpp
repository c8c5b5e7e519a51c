/*
 * Assembles four bytes, lowest first, into a signed int, whatever the host's byte order.
 */
#include "d88_format.h"

#include <climits>
#include <cstdint>

int readLe32(const unsigned char* bytes)
{
    // Unsigned widening keeps bytes[3] << 24 out of an int's sign bit.
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) |
                                (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                (static_cast<std::uint32_t>(bytes[3]) << 24);
    // Bytes FF FF FF FF fail this test and give 0x7FFFFFFF + INT_MIN = -1.
    if (value <= static_cast<std::uint32_t>(INT_MAX)) {
        return static_cast<int>(value);
    }
    // Two's-complement reading of the upper half, without an
    // implementation-defined narrowing conversion.
    return static_cast<int>(value - 0x80000000u) + INT_MIN;
}
