/*
 * Builds each run's outcome and folder by placement new in the context's storage, ending earlier
 * references.
 */
#include "run_context.h"

#include <new>

RunOutcome& freshOutcome(RunContext& context)
{
    // No parentheses: adding them could zero the whole large object first.
    RunOutcome* outcome = new (context.outcomeStorage) RunOutcome;
    context.lastOutcome = outcome;
    return *outcome;
}

OutputFolder& freshFolder(RunContext& context, const char* directory)
{
    return *new (context.folderStorage) OutputFolder(directory);
}
