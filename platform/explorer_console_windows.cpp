/*
 * Talks to the console through the Win32 API and falls back to the C streams when a standard
 * handle is not a console. waitForEnter prints its prompt through show, which tries
 * writeConsoleText first and writes plain bytes only when that fails.
 */
#ifdef _WIN32

#include "explorer_console.h"

#include <cstdio>

#include <windows.h>

#include "platform.h"

namespace platform {

namespace {

bool isConsoleHandle(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    // GetConsoleMode fails on a file or a pipe, so a redirected stream counts as no console.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

int consoleProcessCount()
{
    // Two slots are enough: when more processes share the console, the call still returns their
    // full number.
    DWORD processes[2];
    return static_cast<int>(GetConsoleProcessList(processes, 2));
}

bool standardStreamsOnConsole()
{
    return isConsoleHandle(STD_INPUT_HANDLE) && isConsoleHandle(STD_OUTPUT_HANDLE);
}

void show(const char* text)
{
    if (!writeConsoleText(stdout, text)) {
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
}

void waitForEnter(const char* prompt)
{
    // An interrupt now has nothing to say.
    setInterruptLine("");
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
        show(prompt);
        int ch = 0;
        while ((ch = std::getchar()) != EOF && ch != '\n') {
        }
        return;
    }
    FlushConsoleInputBuffer(input);
    show(prompt);
    wchar_t typed[64];
    for (;;) {
        DWORD count = 0;
        if (!ReadConsoleW(input, typed, sizeof typed / sizeof typed[0], &count, nullptr) || count == 0) {
            return;
        }
        // A line longer than the buffer arrives in parts, so reading goes on until a part holds
        // the line's end.
        for (DWORD i = 0; i < count; ++i) {
            if (typed[i] == L'\r' || typed[i] == L'\n') {
                return;
            }
        }
    }
}

const char* utf8Argument(const wchar_t* argument, char* text, int size)
{
    const int length =
        argument == nullptr ? 0 : WideCharToMultiByte(CP_UTF8, 0, argument, -1, text, size, nullptr, nullptr);
    // The length counts the terminator, so 0 means a null argument or a failed conversion, such as
    // a buffer too small.
    if (length == 0) {
        text[0] = '\0';
    }
    return text;
}

}  // namespace platform

#endif
