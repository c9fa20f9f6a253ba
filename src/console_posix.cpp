// SPDX-License-Identifier: MIT
// The platform layer on POSIX terminals.

#include "console.h"
#include "write_all.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>

read_outcome read_input(char* buffer, std::size_t capacity, std::size_t* count)
{
    ssize_t got = 0;
    do {
        got = read(STDIN_FILENO, buffer, capacity);
    } while (got < 0 && errno == EINTR);

    if (got > 0) {
        *count = static_cast<std::size_t>(got);
        return read_outcome::got_bytes;
    }
    // On a terminal, Ctrl-D on an empty line reads as nothing, yet the user
    // can go on typing; anywhere else nothing means end of file.
    if (got == 0 && isatty(STDIN_FILENO) != 0)
        return read_outcome::got_nothing;
    return read_outcome::ended;
}

namespace {

void write_all_to(int file, const char* bytes, std::size_t count)
{
    write_all(bytes, count, [file](const char* some, std::size_t some_count) {
        const ssize_t written = write(file, some, some_count);
        if (written < 0)
            return write_attempt{0, errno == EINTR};
        return write_attempt{static_cast<std::size_t>(written), false};
    });
}

} // namespace

void write_output(const char* bytes, std::size_t count)
{
    write_all_to(STDOUT_FILENO, bytes, count);
}

bool output_is_console()
{
    return isatty(STDOUT_FILENO) != 0;
}

void clear_console()
{
    // The controlling terminal itself, wherever standard output goes.
    const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return;
    // Cursor home and erase the display, which every current terminal takes
    // as ECMA-48 has them, so no terminal database is consulted; then erase
    // the saved lines above it, xterm's addition, which others ignore.
    static constexpr char clear_sequence[] = "\x1B[H\x1B[2J\x1B[3J";
    write_all_to(terminal, clear_sequence, sizeof clear_sequence - 1);
    close(terminal);
}
