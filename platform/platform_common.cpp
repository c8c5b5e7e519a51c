// The half of the platform layer that is the same on every system: the
// process's one object, what a refused file was, file identities compared,
// the bookkeeping of the directories a run made, and the interrupt's line.
#include "platform.h"
#include "process_state.h"

#include <cerrno>
#include <cstring>

namespace platform {

ProcessState process;

std::FILE* refuse(NodeKind kind)
{
    process.lastRefused = kind;
    errno = ESPIPE;
    return nullptr;
}

NodeKind refusedKind()
{
    return process.lastRefused;
}

std::FILE* openStandardInput()
{
    process.lastRefused = NodeKind::regular;
    process.inputWasFile = false;
    return spoolStandardInput();
}

ReadHandle openStandardInputImage(FileState& state, bool& stateKnown)
{
    stateKnown = false;
    std::FILE* spool = openStandardInput();
    if (spool == nullptr) {
        return noReadHandle;
    }
    const ReadHandle handle = readHandleOf(spool);
    const int error = errno;
    std::fclose(spool);
    errno = error;
    stateKnown = handle != noReadHandle && fileState(handle, state);
    return handle;
}

bool standardInputFile(FileState& state)
{
    if (process.inputWasFile) {
        state = process.inputFile;
    }
    return process.inputWasFile;
}

bool sameFileState(const FileState& a, const FileState& b)
{
    return a.device == b.device && a.identity == b.identity && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds &&
           a.changedSeconds == b.changedSeconds && a.changedNanoseconds == b.changedNanoseconds;
}

void noteMadeDirectory(int length)
{
    const int count = process.madeCount.load();
    process.madeLengths[count] = length;
    process.madeCount.store(count + 1);
}

int madeDirectoryCount()
{
    return process.madeCount.load();
}

void forgetMadeDirectories()
{
    holdInterrupts();
    process.madeCount.store(0);
    releaseInterrupts();
}

// A line too long for its room is cut, and still ends the line.
void setInterruptLine(const char* line)
{
    holdInterrupts();
    const int slot = process.interruptLineSlot.load() == 0 ? 1 : 0;
    char* copy = process.interruptLines[slot];
    std::size_t length = std::strlen(line);
    if (length >= sizeof process.interruptLines[slot]) {
        length = sizeof process.interruptLines[slot] - 1;
        std::memcpy(copy, line, length - 1);
        copy[length - 1] = '\n';
    } else {
        std::memcpy(copy, line, length);
    }
    copy[length] = '\0';
    process.interruptLineLengths[slot] = static_cast<int>(length);
    process.interruptLineSlot.store(slot);
    releaseInterrupts();
}

}  // namespace platform
