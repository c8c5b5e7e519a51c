// Writes a synthetic sample image: one or more complete disks carrying the
// signature (or none, with --unsigned), as the tests build them.
//
//   d88sample OUT [--disks N] [--unsigned]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d88_writer.h"

int main(int argc, char** argv)
{
    const char* out = nullptr;
    int disks = 1;
    bool withSignature = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--disks") == 0 && i + 1 < argc) {
            disks = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--unsigned") == 0) {
            withSignature = false;
        } else if (out == nullptr) {
            out = argv[i];
        } else {
            out = nullptr;
            break;
        }
    }
    if (out == nullptr || disks < 1 || disks > 1000) {
        std::fprintf(stderr, "usage: %s OUT [--disks N] [--unsigned]\n", argc > 0 ? argv[0] : "d88sample");
        return 2;
    }
    fixture::Bytes image;
    for (int d = 0; d < disks; ++d) {
        fixture::append(image, fixture::build(fixture::completeDisk(withSignature, d)));
    }
    if (!fixture::writeFile(out, image)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], out);
        return 1;
    }
    return 0;
}
