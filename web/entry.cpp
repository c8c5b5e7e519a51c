// What the page's worker calls: the tool's run under a C name that the
// WebAssembly exports as it is, and the outcome of the last run as JSON.
#include "json_report.h"
#include "tool.h"

extern "C" int d88cutRun(int argc, char** argv)
{
    ToolFront front;
    front.keepDocument = true;
    return runToolWith(argc, argv, front);
}

// The document of the last run, valid until the next one.
extern "C" const char* d88cutOutcome(void)
{
    return lastOutcomeJson();
}
