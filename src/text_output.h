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

// Declared, never defined: a format that fails the check below calls it, which
// no constant expression may, so that the build stops there, naming it.
void format_must_hold_one_percent_d();

// A text in which "%d", once, stands for a number. Checked as the program is
// compiled: write_format writes the text around the one "%d" it finds.
class one_number_format {
  public:
    explicit consteval one_number_format(const char* format) : format_text(format)
    {
        const std::size_t at = format_text.find("%d");
        if (at == std::string_view::npos || format_text.find("%d", at + 1) != std::string_view::npos)
            format_must_hold_one_percent_d();
    }
    constexpr std::string_view text() const
    {
        return format_text;
    }

  private:
    std::string_view format_text;
};

// Writes a format with number, a position and so 1 or more, in plain decimal
// digits for its "%d".
void write_format(text_output* output, const one_number_format& format, std::int32_t number);

// Writes out whatever the output still holds; the program's normal end.
void flush_output(text_output* output);
