#include "cutter.h"

#ifdef _WIN32

#include "platform.h"

// Built with -municode: the arguments come in UTF-16 and go on in UTF-8.
int wmain(int argc, wchar_t** argv)
{
    char** arguments = platform::utf8Arguments(argc, argv);
    return runTool(argc, arguments);
}

#else

int main(int argc, char** argv)
{
    return runTool(argc, argv);
}

#endif
