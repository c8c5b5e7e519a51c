#include "image_check.h"

#include <cstdio>

bool looksLikeD88(D88Image& image, char* why, int size)
{
    if (image.getDiskCount() == 0) {
        std::snprintf(why, static_cast<std::size_t>(size), "shorter than one disk header (%d bytes)",
                      DiskHeader::size);
        return false;
    }
    return true;
}
