// SPDX-License-Identifier: MIT
// The platform layer on POSIX terminals.

#include "console.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

read_outcome read_input(char* buffer, int capacity, int* count)
{
    ssize_t got = 0;
    do {
        got = read(STDIN_FILENO, buffer, static_cast<size_t>(capacity));
    } while (got < 0 && errno == EINTR);

    if (got > 0) {
        *count = static_cast<int>(got);
        return read_outcome::got_bytes;
    }
    // On a terminal, Ctrl-D on an empty line reads as nothing, yet the user
    // can go on typing; anywhere else nothing means end of file.
    if (got == 0 && isatty(STDIN_FILENO) != 0)
        return read_outcome::got_nothing;
    return read_outcome::ended;
}

namespace {

// Writes all count bytes, however few each write takes; a failed write ends it.
void write_all(int file, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = write(file, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

} // namespace

void write_output(const char* bytes, int count)
{
    write_all(STDOUT_FILENO, bytes, static_cast<size_t>(count));
}

bool output_is_console()
{
    return isatty(STDOUT_FILENO) != 0;
}

void clear_console()
{
    // The controlling terminal itself, wherever standard output goes. Every
    // current terminal speaks ECMA-48, so no terminal database is consulted.
    const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return;
    // Cursor home, erase the display, erase the saved lines above it.
    static constexpr char clear_sequence[] = "\x1B[H\x1B[2J\x1B[3J";
    write_all(terminal, clear_sequence, sizeof clear_sequence - 1);
    close(terminal);
}
