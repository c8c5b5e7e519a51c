// A probe the Windows CI (.ci/windows.sh) runs under wine, on a console:
// it checks what the tool's platform layer and d88cut.exe show on a screen
// buffer, reads the console of a d88cut.exe started as from Explorer, and
// interrupts a file being written. Built only by a MinGW-w64 build.
//
// console_probe chunks REPORT
// console_probe run REPORT PROGRAM ARGS...  (exits with PROGRAM's status)
// console_probe watch REPORT EXE-NAME [PATH]
//     0 when EXE-NAME showed the prompt, waited for Enter, then ended (its
//     status is reported). A process attached to its console would make it
//     share it, so the probe attaches only once EXE-NAME has decided: once
//     PATH exists, or after three seconds.
// console_probe interrupt REPORT c|break held|writing PATH
//     makes the temporary file PATH as the tool does and has Ctrl-C or
//     Ctrl-Break sent while it holds interrupts or while it writes; the
//     handler must remove PATH, say so and end the process.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform.h"

namespace {

// Each mode writes what it finds to a report file and gives its verdict as the exit status. wmain
// opens the report and picks the mode; two modes draw on a screen buffer made here and read its
// cells back, one joins another process's console, and one lets itself be interrupted. The static
// buffers are shared: a row read into `shown` is trimmed and turned into UTF-8 in `utf8`, and the
// next read overwrites both, so rows are handled one at a time, on one thread.
constexpr SHORT screenWidth = 1024;
char line[4096];
wchar_t expected[4096];
// A console row has at most 32767 cells, its width being a SHORT, so one element is left for the
// NUL that readScreen adds.
wchar_t shown[32768];
wchar_t commandLine[32768];
// A UTF-16 unit takes at most three bytes in UTF-8, so four for each element of `shown` hold any
// row.
char utf8[4 * 32768];

HANDLE newScreen()
{
    // The TRUE makes the handle inheritable; without it the program started by run could not write
    // to this buffer.
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, TRUE};
    HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              &attributes, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE) {
        return screen;
    }
    // Wide enough for any line of the tool in one row; a buffer is never
    // smaller than the window on it.
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(screen, &info);
    const SHORT windowWidth = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
    const SHORT windowHeight = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    const COORD size = {windowWidth > screenWidth ? windowWidth : screenWidth,
                        windowHeight > 100 ? windowHeight : SHORT{100}};
    if (!SetConsoleScreenBufferSize(screen, size)) {
        CloseHandle(screen);
        return INVALID_HANDLE_VALUE;
    }
    return screen;
}

// Writes long lines through the platform layer and compares the screen's cells with a conversion
// of the whole line at once, so a character split between two writes shows up as a difference.
// Returns 1 when any line differs.
int chunks(std::FILE* report, HANDLE screen)
{
    SetStdHandle(STD_ERROR_HANDLE, screen);
    const char* const characters[] = {"x", "\xc3\xa9", "\xe6\x9b\xb2", "\xf0\x9f\x8e\xb5",
                                      "a\xd0\x94\xe3\x83\x87\xf0\x9f\x8e\xb9"};
    int failures = 0;
    for (const char* character : characters) {
        // No character alone is longer than four bytes, so shifting the line by 0 to 3 dashes puts
        // a cut at a fixed byte count at every position within it.
        for (int offset = 0; offset < 4; ++offset) {
            std::snprintf(line, sizeof line, "%.*s", offset, "---");
            // The text stays below 3000 bytes, so the end mark, newline and NUL fit in `line`.
            // With one dash and a three-byte character, 999 copies make 2998 bytes.
            while (std::strlen(line) + std::strlen(character) < 3000) {
                std::strcat(line, character);
            }
            std::strcat(line, "|\n");
            const COORD home = {0, 0};
            // Writing and reading both start at the top left. What a longer earlier line left
            // behind lies past the length compared.
            SetConsoleCursorPosition(screen, home);
            platform::writeErrorLine(line);
            // The 2 taken off are the newline and the NUL, which fill no cell. The count is in
            // UTF-16 units: one dash, 999 three-byte characters and the bar give 1001, while a
            // four-byte character counts as two.
            const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line, -1, expected, 4096) - 2;
            DWORD read = 0;
            if (!ReadConsoleOutputCharacterW(screen, shown, static_cast<DWORD>(length), home, &read) ||
                static_cast<int>(read) != length || std::wmemcmp(shown, expected, length) != 0) {
                std::fprintf(report, "a line of %s after %d dashes differs on the console\n", character, offset);
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

// The process running another one on its console lets that one's Ctrl-C
// pass it by.
BOOL WINAPI passEvent(DWORD)
{
    // TRUE marks the event as handled, so the default handler, which would end the probe before it
    // could report, is not reached.
    return TRUE;
}

int run(std::FILE* report, HANDLE screen, int count, wchar_t** arguments)
{
    SetConsoleCtrlHandler(passEvent, TRUE);
    commandLine[0] = L'\0';
    for (int i = 0; i < count; ++i) {
        // Quotes keep an argument with a space whole: `a.exe` and `my disk` become "a.exe" "my
        // disk". The program's own name goes first, as the child expects in its argv[0].
        std::wcscat(commandLine, i == 0 ? L"\"" : L" \"");
        std::wcscat(commandLine, arguments[i]);
        std::wcscat(commandLine, L"\"");
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    PROCESS_INFORMATION process = {};
    // A code page without Japanese: the texts must show all the same.
    SetConsoleOutputCP(850);
    std::fprintf(report, "code page %u\n", GetConsoleOutputCP());
    if (!CreateProcessW(arguments[0], commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(report, "cannot start the program: error %lu\n", GetLastError());
        return 2;
    }
    // The rows are read only after the program has ended, when its output is complete.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(screen, &info);
    // The cursor's own row is left out: two lines ended by newlines leave the cursor on row 2, and
    // rows 0 and 1 are reported.
    for (SHORT row = 0; row < info.dwCursorPosition.Y; ++row) {
        const COORD start = {0, row};
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, shown, static_cast<DWORD>(info.dwSize.X), start, &read);
        // Cells never written read as spaces, so they are trimmed; spaces the program itself put
        // at a line's end go with them.
        while (read > 0 && shown[read - 1] == L' ') {
            --read;
        }
        const int bytes = read == 0 ? 0
                                    : WideCharToMultiByte(CP_UTF8, 0, shown, static_cast<int>(read), utf8,
                                                          static_cast<int>(sizeof utf8), nullptr, nullptr);
        std::fprintf(report, "%.*s\n", bytes, utf8);
    }
    return static_cast<int>(status);
}

// Compares the bare file name, ignoring case, and gives the first match in the snapshot. 0 stands
// for none.
DWORD findProcess(const wchar_t* name)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    DWORD id = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && id == 0; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, name) == 0) {
            id = entry.th32ProcessID;
        }
    }
    CloseHandle(snapshot);
    return id;
}

// Reads the rows of `screen` up to its cursor; true when one holds `wanted`.
bool readScreen(HANDLE screen, std::FILE* report, const wchar_t* wanted)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info)) {
        return false;
    }
    bool found = false;
    // The cursor's row is included, unlike in run, since a prompt may wait on it without a
    // newline.
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        const COORD start = {0, row};
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, shown, static_cast<DWORD>(info.dwSize.X), start, &read);
        while (read > 0 && shown[read - 1] == L' ') {
            --read;
        }
        shown[read] = L'\0';
        // The text must lie within one row; a match wrapped over two is not found.
        found = found || std::wcsstr(shown, wanted) != nullptr;
        if (report != nullptr) {
            const int bytes = read == 0 ? 0
                                        : WideCharToMultiByte(CP_UTF8, 0, shown, static_cast<int>(read), utf8,
                                                              static_cast<int>(sizeof utf8), nullptr, nullptr);
            std::fprintf(report, "%.*s\n", bytes, utf8);
        }
    }
    return found;
}

// Success never returns from here, as the handler ends the process; 10, 11 and 12 each name a
// failure.
int interrupted(std::FILE* report, const wchar_t* how, const wchar_t* when, const wchar_t* path)
{
    static char name[4 * 32768];
    WideCharToMultiByte(CP_UTF8, 0, path, -1, name, sizeof name, nullptr, nullptr);
    platform::installInterruptHandling();
    platform::setInterruptLine("console_probe: interrupted; its temporary file is gone\n");
    platform::setTemporaryFile(name);
    // The file's name is already registered and interrupts are held before the file is created, so
    // none can strike between its creation and the choice below.
    platform::holdInterrupts();
    const int file = platform::createExclusive(name);
    if (file < 0) {
        std::fprintf(report, "cannot create %s\n", name);
        return 10;
    }
    const bool held = std::wcscmp(when, L"held") == 0;
    if (!held) {
        platform::releaseInterrupts();
    }
    static const char before[] = "written before the interrupt";
    platform::writeOutput(file, reinterpret_cast<const unsigned char*>(before), sizeof before - 1);
    // Group 0 sends the event to every process on this console, the probe included.
    GenerateConsoleCtrlEvent(std::wcscmp(how, L"break") == 0 ? CTRL_BREAK_EVENT : CTRL_C_EVENT, 0);
    // Windows runs control handlers on a thread of their own, so this one must give it time. In
    // the writing case the process should end during this sleep.
    Sleep(500);
    if (held) {
        if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(report, "the file went while interrupts were held\n");
            return 11;
        }
        static const char waited[] = ", and while it waited";
        platform::writeOutput(file, reinterpret_cast<const unsigned char*>(waited), sizeof waited - 1);
        std::fprintf(report, "alive while held\n");
        // The interrupt that waited may act from here on; getting past the sleep means that it did
        // not.
        platform::releaseInterrupts();
        Sleep(5000);
    }
    std::fprintf(report, "not ended by the interrupt\n");
    return 12;
}

int watch(std::FILE* report, const wchar_t* name, const wchar_t* sign)
{
    DWORD id = 0;
    // Looks for up to 30 seconds, 300 times 100 ms, as the process may not have started yet.
    for (int tries = 0; tries < 300 && id == 0; ++tries) {
        id = findProcess(name);
        if (id == 0) {
            Sleep(100);
        }
    }
    // Opened early, the handle keeps the exit status readable after the process has ended.
    const HANDLE process = id == 0 ? nullptr : OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr) {
        std::fprintf(report, "no process %ls\n", name);
        return 2;
    }
    if (sign != nullptr) {
        for (int tries = 0; tries < 300 && GetFileAttributesW(sign) == INVALID_FILE_ATTRIBUTES; ++tries) {
            Sleep(100);
        }
    } else {
        Sleep(3000);
    }
    // A process can have only one console, so AttachConsole fails until the old one is given up.
    FreeConsole();
    bool attached = false;
    for (int tries = 0; tries < 100 && !attached; ++tries) {
        attached = AttachConsole(id) != 0;
        if (!attached) {
            Sleep(100);
        }
    }
    // Opened by name because the standard handles may still refer to the console just left.
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (!attached || screen == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE) {
        std::fprintf(report, "cannot attach to the console of %ls: error %lu\n", name, GetLastError());
        return 2;
    }
    const wchar_t prompt[] = L"Press Enter to close this window.";
    bool prompted = false;
    for (int tries = 0; tries < 300 && !prompted; ++tries) {
        prompted = readScreen(screen, nullptr, prompt);
        if (!prompted) {
            Sleep(100);
        }
    }
    // Polling passed no report, so the screen is copied once here, with or without the prompt, to
    // show what was there.
    readScreen(screen, report, prompt);
    if (!prompted) {
        std::fprintf(report, "no prompt\n");
        return 3;
    }
    // It waits for Enter ...
    if (WaitForSingleObject(process, 500) != WAIT_TIMEOUT) {
        std::fprintf(report, "ended before Enter\n");
        return 4;
    }
    INPUT_RECORD keys[2] = {};
    for (int k = 0; k < 2; ++k) {
        keys[k].EventType = KEY_EVENT;
        // The first record presses the key, the second lets it go.
        keys[k].Event.KeyEvent.bKeyDown = k == 0;
        keys[k].Event.KeyEvent.wRepeatCount = 1;
        keys[k].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        keys[k].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD written = 0;
    WriteConsoleInputW(input, keys, 2, &written);
    // ... and ends once it came.
    if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) {
        std::fprintf(report, "still running after Enter\n");
        return 5;
    }
    DWORD status = 99;
    GetExitCodeProcess(process, &status);
    std::fprintf(report, "status %lu\n", status);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        return 2;
    }
    std::FILE* report = _wfopen(argv[2], L"w");
    if (report == nullptr) {
        return 2;
    }
    // Stays 2 for an unknown mode, missing arguments or no screen buffer.
    int status = 2;
    if (std::wcscmp(argv[1], L"watch") == 0 && argc > 3) {
        status = watch(report, argv[3], argc > 4 ? argv[4] : nullptr);
        std::fclose(report);
        return status;
    }
    if (std::wcscmp(argv[1], L"interrupt") == 0 && argc > 5) {
        // Unbuffered, because the handler ends the process before fclose is reached and buffered
        // text could be lost.
        std::setvbuf(report, nullptr, _IONBF, 0);
        status = interrupted(report, argv[3], argv[4], argv[5]);
        std::fclose(report);
        return status;
    }
    HANDLE screen = newScreen();
    if (screen == INVALID_HANDLE_VALUE) {
        std::fprintf(report, "no console screen buffer: error %lu\n", GetLastError());
    } else if (std::wcscmp(argv[1], L"chunks") == 0) {
        status = chunks(report, screen);
    } else if (std::wcscmp(argv[1], L"run") == 0 && argc > 3) {
        status = run(report, screen, argc - 3, argv + 3);
    }
    std::fclose(report);
    return status;
}
