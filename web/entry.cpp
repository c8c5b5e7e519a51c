// What the page calls: the tool's runTool under a C name that the
// WebAssembly exports as it is.
#include "tool.h"

extern "C" int d88cutRun(int argc, char** argv)
{
    return runTool(argc, argv);
}
