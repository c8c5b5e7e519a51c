// The console Windows Explorer gives a program it starts: how many
// processes share it, whether the standard streams are that console, a wait
// for Enter before the window closes, and the arguments past those the
// tool keeps.
#ifndef D88CUT_PLATFORM_EXPLORER_CONSOLE_H
#define D88CUT_PLATFORM_EXPLORER_CONSOLE_H

#ifdef _WIN32

namespace platform {

// The processes attached to this process's console; 0 when it has none.
int consoleProcessCount();

// Whether standard input and output are both that console.
bool standardStreamsOnConsole();

// Shows `prompt` and waits for Enter; keys pressed before the prompt do
// not count. Without a console, reads a line of standard input.
void waitForEnter(const char* prompt);

// Shows UTF-8 text: as characters on a console, else as bytes.
void show(const char* text);

// One process argument in UTF-8, into `text` (`size` bytes); `text`.
const char* utf8Argument(const wchar_t* argument, char* text, int size);

}  // namespace platform

#endif

#endif
