// SPDX-License-Identifier: MIT
#pragma once

// What the dialogue needs from the platform: raw bytes in and out, whether
// standard output is a console, and clearing the console. One source file per
// platform implements it, chosen when the program is linked; the text-mode
// rules on top of these bytes are portable code. Byte counts are std::size_t
// here: each platform converts its own types to it.

#include <cstddef>

// Outcomes of read_input.
enum class read_outcome {
    got_bytes,   // *count bytes, at least one, were stored
    got_nothing, // a console delivered nothing (Ctrl-D); the next read waits again
    ended,       // end of file or a failed read: the input has ended for good
};

// Reads up to capacity raw bytes of standard input into buffer, waiting until
// at least one is there.
read_outcome read_input(char* buffer, std::size_t capacity, std::size_t* count);

// Writes all count bytes to standard output, as they are. Failures are not
// reported: the dialogue goes on regardless.
void write_output(const char* bytes, std::size_t count);

// True when standard output is a console, which gets every text at once.
bool output_is_console();

// Blanks the process's console and puts the cursor in its top-left cell, also
// when standard output is redirected. Without a console it does nothing.
void clear_console();
