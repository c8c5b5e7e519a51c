// What the platform layer keeps for the whole process, in one object: what
// an interrupt's handler reaches (the directories a run made, the line it
// prints, the temporary file it removes, the directory held), and the
// little a run's calls leave for later ones (what a refused file was, the
// file standard input was, the user's character set, standard output's
// buffer). Only the platform's
// own files include it.
#ifndef D88CUT_PLATFORM_PROCESS_STATE_H
#define D88CUT_PLATFORM_PROCESS_STATE_H

#include "platform.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace platform {

#if defined(_WIN32)
// Windows limits a command line to 32,767 UTF-16 units, so no argument, and
// no path the tool makes of one, is longer than that.
constexpr int maxCommandLine = 32767;
constexpr int maxPathUnits = maxCommandLine + 1;
using PathUnit = wchar_t;
// UTF-16 units a console write converts at a time.
constexpr int consoleChunk = 1024;
#else
// Room for any path the tool makes: a directory as long as the system takes
// one, and a file name in it.
constexpr int maxPathUnits = 8192;
using PathUnit = char;
#endif

constexpr int maxInterruptLine = 16 * 1024;

struct ProcessState {
    // The directories makeDirectories made: prefixes of madePath,
    // shallowest first, by their lengths. The handler reads them; they
    // change only while interrupts are held.
    PathUnit madePath[maxPathUnits];
    int madeLengths[maxPathUnits / 2];
    std::atomic<int> madeCount{0};

    // Two copies of the line an interrupt prints: one is written while the
    // handler may read the other, and the handler reads only the one in use.
    char interruptLines[2][maxInterruptLine];
    int interruptLineLengths[2];
    std::atomic<int> interruptLineSlot{-1};

    // The temporary file an interrupt removes, the same way in two copies.
    PathUnit temporaryPaths[2][maxPathUnits];
    std::atomic<int> temporarySlot{-1};

#if defined(_WIN32)
    // The output folder held open while the run writes, which no one can
    // rename or remove meanwhile.
    HANDLE heldFolder = INVALID_HANDLE_VALUE;
    HANDLE lockMutex = nullptr;
    int heldError = 0;
    // Who acts on the tool's state now: nobody, the tool, or the handler.
    std::atomic<int> actor{0};
    // How deep the tool's holds nest; only the tool's thread touches it.
    int holdDepth = 0;
    bool handlingInstalled = false;
    // The handler's own conversion buffer: the tool may be writing a line.
    wchar_t handlerWide[consoleChunk];
    // The paths in UTF-16 a call is using: two at a time at most (a
    // rename).
    wchar_t widePaths[2][maxPathUnits];
    // The system's text for the last error described.
    char systemMessage[3 * 256];
    // The interface's language by its ISO 639 code ("ja"), read once.
    char languageCode[16] = "";
    bool languageKnown = false;
#else
    // The output directory the run holds open, or -1: relative names of
    // its files are taken in it.
    volatile std::sig_atomic_t heldDescriptor = -1;
    bool heldReadable = false;
    // Whether nothing has read the held directory's entries yet, so that
    // its own descriptor stands at the first.
    bool heldUnread = false;
    // The held directory's device, and the names of it that may be a file
    // under another name, as the pass that removed the leftovers read them:
    // entries of files, of links and of no told kind, of at most
    // maxCandidateName bytes. candidatesForFile takes them in place of a
    // second pass while `listedValid`.
    struct ListedName {
        char name[maxCandidateName + 1];
        bool unsure;  // a link, or an entry of no told kind
        std::uint64_t inode;
    };
    static constexpr int maxListed = 256;
    ListedName listed[maxListed];
    int listedCount = 0;
    bool listedValid = false;
    std::uint64_t heldDevice = 0;
    volatile std::sig_atomic_t holding = 0;
    volatile std::sig_atomic_t pendingSignal = 0;
    // Standard output's buffer (bufferStandardOutput), set once.
    bool outputBuffered = false;
    char outputBuffer[64 * 1024];
    // The libraries libarchive calls, loaded when it first calls one
    // (libraries_on_demand.cpp), and their functions found; nullptr before.
    static constexpr int libraryRoom = 5;
    static constexpr int loadedFunctionRoom = 40;
    void* loadedLibraries[libraryRoom] = {};
    bool libraryTried[libraryRoom] = {};
    void* loadedFunctions[loadedFunctionRoom] = {};
    // The user's character set, read once.
    bool encodingKnown = false;
    TextEncoding encoding = TextEncoding::shiftJis;
#endif

    // What the last file refused for its kind was.
    NodeKind lastRefused = NodeKind::regular;
    // The file standard input was when "-" was last read, when it was one.
    bool inputWasFile = false;
    FileState inputFile;
};

extern ProcessState process;

// Notes that a refused file was of `kind` (errno ESPIPE); nullptr.
std::FILE* refuse(NodeKind kind);

// Standard input read through to its end into an unnamed temporary file,
// open at its start; nullptr with errno set (a terminal refused).
std::FILE* spoolStandardInput();

// Notes that a directory made ends `length` units into madePath. Called
// with interrupts held.
void noteMadeDirectory(int length);

}  // namespace platform

#endif
