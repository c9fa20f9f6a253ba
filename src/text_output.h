// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Standard output in text mode, over the platform's raw bytes: every line end
// goes out as CR LF. A console gets each text before the call that writes it
// returns; anything else gets the texts gathered in a 512-byte buffer, written
// out when it is full and by flush_output: the dialogue, shorter than the
// buffer, goes out in one write at its end, none before a read.

inline constexpr std::size_t output_buffer_size = 512;

struct text_output {
    char pending[output_buffer_size];
    std::size_t pending_count = 0;
    bool to_console = false;
};

// Makes output ready for its first text: finds out whether standard output is
// a console, which gets each text at once.
void open_text_output(text_output* output);

// Writes a text; '\n' is a line end.
void write_text(text_output* output, std::string_view text);

// Writes a text in which "%d", once, stands for number, a position and so 1 or
// more, in plain decimal digits.
void write_format(text_output* output, std::string_view format, std::int32_t number);

// Writes out whatever the output still holds; the program's normal end.
void flush_output(text_output* output);
