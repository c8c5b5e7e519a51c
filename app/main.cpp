#include "tool.h"

#ifdef _WIN32

#include "explorer.h"
#include "platform.h"

namespace {

// What the front end keeps while it runs: the arguments in UTF-8, and
// Explorer's summaries.
explorer::FrontRoom room;

}  // namespace

// Built with -municode: the arguments come in UTF-16 and go on in UTF-8.
// Started from Explorer, every argument is an image cut into a folder
// beside it, and the window waits for Enter before it closes.
int wmain(int argc, wchar_t** argv)
{
    const int given = argc;
    char** arguments = platform::utf8Arguments(argc, argv, room.arguments, explorer::maxArguments, room.text,
                                               static_cast<int>(sizeof room.text));
    if (explorer::startedFromExplorer(argc, arguments)) {
        return explorer::runForExplorer(room, argc, arguments, given, argv);
    }
    return runTool(argc, arguments);
}

#else

#include "platform.h"

int main(int argc, char** argv)
{
    platform::bufferStandardOutput();
    return runTool(argc, argv);
}

#endif
