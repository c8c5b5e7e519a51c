#include "options.h"

#include <getopt.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "lines.h"

namespace {

// '+': options end at the first argument that is not one (the image), so
// nothing after it is ever taken for an option; ':': a missing value is
// told apart from an unknown option.
const char shortOptions[] = "+:C:lthkqf";

enum LongOnly { versionOption = 1 };

const struct option longOptions[] = {
    {"directory", required_argument, nullptr, 'C'},
    {"list", no_argument, nullptr, 'l'},
    {"test", no_argument, nullptr, 't'},
    {"keep-old-files", no_argument, nullptr, 'k'},
    {"quiet", no_argument, nullptr, 'q'},
    {"force", no_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// The image and the number: what the command line holds besides options.
constexpr int maxOperands = 2;

Options wrongCommandLine(Console& console, char** argv, const char* format, const char* what)
{
    console.line(format, what);
    console.text("Try '%s --help'.", argv[0]);
    Options options{};
    options.action = Options::wrong;
    return options;
}

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

}  // namespace

Options parseOptions(int argc, char** argv, Console& console)
{
    Options options{};
    options.action = Options::cut;
    // 0 starts the parser afresh, also when the tool runs more than once
    // in one process.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int previous = optind == 0 ? 1 : optind;
        const int option = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
        if (option == -1) {
            break;
        }
        switch (option) {
        case 'C':
            if (optarg == nullptr || *optarg == '\0') {
                return wrongCommandLine(console, argv, "option '%s' needs a directory", argv[previous]);
            }
            options.directory = optarg;
            break;
        case 'l':
            options.list = true;
            break;
        case 't':
            options.test = true;
            break;
        case 'k':
            options.keep = true;
            break;
        case 'q':
            options.quiet = true;
            break;
        case 'f':
            options.forced = true;
            break;
        case 'h':
            options.action = Options::help;
            return options;
        case versionOption:
            options.action = Options::version;
            return options;
        case ':':
            return wrongCommandLine(console, argv, "option '%s' needs a directory", argv[optind - 1]);
        default: {
            // A long option is named as it was given; a short one may sit
            // in a cluster and is named alone.
            if (std::strncmp(argv[previous], "--", 2) == 0) {
                return wrongCommandLine(console, argv, "unknown option '%s'", argv[previous]);
            }
            const char shortName[3] = {'-', static_cast<char>(optopt), '\0'};
            return wrongCommandLine(console, argv, "unknown option '%s'", shortName);
        }
        }
    }
    if (options.list && options.test) {
        return wrongCommandLine(console, argv, "%s cannot be given together with --test", "--list");
    }
    const int operands = argc - optind;
    if (operands < 1 || operands > maxOperands) {
        options.action = Options::usage;
        return options;
    }
    options.image = argv[optind];
    if (operands == 2 && parseForcedDisk(argv[optind + 1]) == 1) {
        options.forced = true;
    }
    return options;
}

int parseForcedDisk(const char* text)
{
    while (isSpace(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Saturates one past the int range on either side; the value only ever
    // matters when it is exactly 1.
    const std::int64_t bound = static_cast<std::int64_t>(INT_MAX) + 1;
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > bound) {
            value = bound;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}
