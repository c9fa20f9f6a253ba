// SPDX-License-Identifier: MIT
#include "text_output.h"

#include "console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Appends bytes as they are, writing the buffer out whenever it is full.
void append_bytes(text_output* output, std::string_view bytes)
{
    while (!bytes.empty()) {
        if (output->pending_count == output_buffer_size)
            flush_output(output);
        const std::size_t taken = std::min(bytes.size(), output_buffer_size - output->pending_count);
        std::memcpy(output->pending + output->pending_count, bytes.data(), taken);
        output->pending_count += taken;
        bytes.remove_prefix(taken);
    }
}

// The first count bytes of text. Not substr, whose bounds check throws: where
// it is not optimised away, the program would need the C++ run-time library.
std::string_view first_bytes(std::string_view text, std::size_t count)
{
    text.remove_suffix(text.size() - count);
    return text;
}

// Appends a text line by line, each line end widened to CR LF.
void append_text(text_output* output, std::string_view text)
{
    std::size_t line_end = text.find('\n');
    while (line_end != std::string_view::npos) {
        append_bytes(output, first_bytes(text, line_end));
        append_bytes(output, "\r\n");
        text.remove_prefix(line_end + 1);
        line_end = text.find('\n');
    }
    append_bytes(output, text);
}

} // namespace

void open_text_output(text_output* output)
{
    output->to_console = output_is_console();
}

void write_text(text_output* output, std::string_view text)
{
    append_text(output, text);
    if (output->to_console)
        flush_output(output);
}

void write_format(text_output* output, const one_number_format& format, std::int32_t number)
{
    // Digits of our own, from the last: in some standard libraries (libc++
    // before 15) std::to_chars would make the program load the run-time library.
    char digits[10];
    std::size_t first = sizeof digits;
    for (auto rest = static_cast<std::uint32_t>(number); rest != 0; rest /= 10)
        digits[--first] = static_cast<char>('0' + (rest % 10));
    constexpr std::string_view directive = "%d";
    std::string_view text = format.text();
    const std::size_t at = text.find(directive);
    append_text(output, first_bytes(text, at));
    append_bytes(output, {digits + first, sizeof digits - first});
    // The rest of the format is written as a text, so that a console gets the
    // whole line in one write.
    text.remove_prefix(at + directive.size());
    write_text(output, text);
}

void flush_output(text_output* output)
{
    if (output->pending_count > 0)
        write_output(output->pending, output->pending_count);
    output->pending_count = 0;
}
