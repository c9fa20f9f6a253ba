// SPDX-License-Identifier: MIT
// The platform layer on Windows consoles. Bytes go in and out through the
// standard handles as they are: the C runtime's text mode would keep a lone
// CR, buffer differently and may convert bytes on a console.

#include "console.h"
#include "write_all.h"

#include <cstddef>
#include <windows.h>

namespace {

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

} // namespace

read_outcome read_input(char* buffer, std::size_t capacity, std::size_t* count)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD got = 0;
    const BOOL read = ReadFile(input, buffer, static_cast<DWORD>(capacity), &got, nullptr);
    if (read && got > 0) {
        *count = got;
        return read_outcome::got_bytes;
    }
    // A console read comes back empty after Ctrl-Z at the start of a line and
    // Return, and the user can go on typing: the word stays empty and the
    // next read waits. A file or pipe that delivers nothing has ended.
    // Reasoned, not run on a real console: Microsoft's "High-Level Console
    // Input and Output Functions" has ReadFile in line input mode return at
    // Enter, control keys among its characters, and "Testing for the End of a
    // File" a synchronous ReadFile that succeeds with nothing at the end of a
    // file. That Ctrl-Z at a line's start makes it return nothing, with
    // ENABLE_PROCESSED_INPUT set as by default, the console's developers say
    // (microsoft/terminal#4958, fixed by #19940; MicrosoftDocs/Console-Docs#344
    // asks to document it). What a Ctrl-Z after other characters of a line
    // does, none of them says.
    if (read && is_console(input))
        return read_outcome::got_nothing;
    return read_outcome::ended;
}

void write_output(const char* bytes, std::size_t count)
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    write_all(bytes, count, [output](const char* some, std::size_t some_count) {
        DWORD written = 0;
        const BOOL wrote = WriteFile(output, some, static_cast<DWORD>(some_count), &written, nullptr);
        return write_attempt{wrote ? written : 0, false};
    });
}

bool output_is_console()
{
    return is_console(GetStdHandle(STD_OUTPUT_HANDLE));
}

void clear_console()
{
    // The process's console itself, wherever standard output goes.
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        // Nothing has changed the attribute yet: it is the one the console
        // had when the program started.
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        const COORD top_left = {0, 0};
        DWORD done = 0;
        FillConsoleOutputCharacterA(screen, ' ', cells, top_left, &done);
        FillConsoleOutputAttribute(screen, info.wAttributes, cells, top_left, &done);
        SetConsoleCursorPosition(screen, top_left);
    }
    CloseHandle(screen);
}
