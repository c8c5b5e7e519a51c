#include "options.h"

#include <getopt.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "d88_format.h"

namespace {

static_assert(DiskSelection::maxDisk == maxDisks, "--disk names any disk the image reader indexes");

// '+': options end at the first argument that is not one (the image), so
// nothing after it is ever taken for an option; ':': a missing value is
// told apart from an unknown option.
const char shortOptions[] = "+:C:d:lthkqf";

enum LongOnly { versionOption = 1, jsonOption, fsyncOption };

const struct option longOptions[] = {
    {"directory", required_argument, nullptr, 'C'},
    {"disk", required_argument, nullptr, 'd'},
    {"list", no_argument, nullptr, 'l'},
    {"test", no_argument, nullptr, 't'},
    {"json", no_argument, nullptr, jsonOption},
    {"keep-old-files", no_argument, nullptr, 'k'},
    {"quiet", no_argument, nullptr, 'q'},
    {"fsync", no_argument, nullptr, fsyncOption},
    {"force", no_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// The image and the number: what the command line holds besides options.
constexpr int maxOperands = 2;

Options wrongCommandLine(CommandLineProblem::Kind kind, const char* what, const char* other = "")
{
    Options options{};
    options.action = Options::wrong;
    options.problem = CommandLineProblem{kind, what, other};
    return options;
}

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

}  // namespace

namespace {

// The parser starts afresh, also when the tool runs more than once in one
// process: through optreset where the C library has it (the BSDs, MinGW),
// else by an optind of 0 (glibc, musl).
void startParser()
{
#ifdef D88CUT_HAVE_OPTRESET
    optreset = 1;
    optind = 1;
#else
    optind = 0;
#endif
    opterr = 0;
}

// A value given to -C or -d: the directory, or the disks it names.
bool takeValue(int option, const char* given, bool longForm, Options& options)
{
    if (optarg == nullptr || *optarg == '\0') {
        options = wrongCommandLine(
            option == 'C' ? CommandLineProblem::needsDirectory : CommandLineProblem::needsDisks, given);
        return false;
    }
    if (option == 'C') {
        options.directory = optarg;
        return true;
    }
    if (!parseDiskList(optarg, options.disks)) {
        options = wrongCommandLine(CommandLineProblem::notDisks, longForm ? "--disk" : "-d", optarg);
        return false;
    }
    return true;
}

// A switch that only sets what the run does; false for any other option.
bool takeSwitch(int option, Options& options)
{
    switch (option) {
    case 'l': options.list = true; return true;
    case 't': options.test = true; return true;
    case jsonOption: options.json = true; return true;
    case 'k': options.keep = true; return true;
    case 'q': options.quiet = true; return true;
    case fsyncOption: options.sync = true; return true;
    case 'f': options.forced = true; return true;
    default: return false;
    }
}

// What one option decides: true to read on, false when `options` is the
// answer as it stands (help, the version, or a mistake).
bool takeOption(int option, int previous, char** argv, Options& options)
{
    // A long option is named as it was given; a short one may sit in a
    // cluster and is named alone.
    const bool longForm = std::strncmp(argv[previous], "--", 2) == 0;
    if (option == 'C' || option == 'd') {
        return takeValue(option, argv[previous], longForm, options);
    }
    if (takeSwitch(option, options)) {
        return true;
    }
    switch (option) {
    case 'h':
        options.action = Options::help;
        return false;
    case versionOption:
        options.action = Options::version;
        return false;
    case ':':
        options = wrongCommandLine(optopt == 'd' ? CommandLineProblem::needsDisks : CommandLineProblem::needsDirectory,
                                   argv[optind - 1]);
        return false;
    default: {
        if (longForm) {
            options = wrongCommandLine(CommandLineProblem::unknownOption, argv[previous]);
            return false;
        }
        // Named alone, in storage that outlives the parse.
        static char shortName[3] = {'-', '?', '\0'};
        shortName[1] = static_cast<char>(optopt);
        options = wrongCommandLine(CommandLineProblem::unknownOption, shortName);
        return false;
    }
    }
}

// Options that cannot be given together: true when none are.
bool takenTogether(Options& options)
{
    if (options.list && options.test) {
        options = wrongCommandLine(CommandLineProblem::notTogether, "--list", "--test");
        return false;
    }
    if (options.json && (options.list || options.test)) {
        options = wrongCommandLine(CommandLineProblem::notTogether, "--json", options.list ? "--list" : "--test");
        return false;
    }
    return true;
}

// What the command line holds after its options: the image and a number.
Options takeOperands(int argc, char** argv, Options options)
{
    const int operands = argc - optind;
    // What follows the image is a number or nothing: an option or a second
    // image there is a mistake to say, not a number with no effect. An
    // empty argument (an unset variable in a script) is no mistake.
    if (operands >= 2) {
        const char* number = argv[optind + 1];
        if (*number != '\0' && !beginsWithNumber(number)) {
            return wrongCommandLine(CommandLineProblem::notANumber, number);
        }
    }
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

}  // namespace

Options parseOptions(int argc, char** argv)
{
    Options options{};
    options.action = Options::cut;
    startParser();
    for (;;) {
        const int previous = optind == 0 ? 1 : optind;
        const int option = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
        if (option == -1) {
            break;
        }
        if (!takeOption(option, previous, argv, options)) {
            return options;
        }
    }
    if (!takenTogether(options)) {
        return options;
    }
    return takeOperands(argc, argv, options);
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

bool beginsWithNumber(const char* text)
{
    while (isSpace(*text)) {
        ++text;
    }
    if (*text == '+' || *text == '-') {
        ++text;
    }
    return *text >= '0' && *text <= '9';
}

namespace {

// The disk number at `text` (1 to DiskSelection::maxDisk), moving `text`
// past its digits; 0 when there is none or it is out of range.
int readDiskNumber(const char*& text)
{
    if (*text < '0' || *text > '9') {
        return 0;
    }
    int value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Saturates past the range, however many digits follow.
        value = value > DiskSelection::maxDisk ? value : value * 10 + (*text - '0');
    }
    return value <= DiskSelection::maxDisk ? value : 0;
}

}  // namespace

bool parseDiskList(const char* text, DiskSelection& disks)
{
    std::uint64_t mask = 0;
    int highest = 0;
    for (;;) {
        const int first = readDiskNumber(text);
        int last = first;
        if (*text == '-') {
            ++text;
            last = readDiskNumber(text);
        }
        if (first == 0 || last < first) {
            return false;
        }
        for (int disk = first; disk <= last; ++disk) {
            mask |= std::uint64_t{1} << (disk - 1);
        }
        highest = last > highest ? last : highest;
        if (*text == '\0') {
            break;
        }
        if (*text != ',') {
            return false;
        }
        ++text;
    }
    disks.given = true;
    disks.mask |= mask;
    disks.highest = highest > disks.highest ? highest : disks.highest;
    return true;
}
