// SPDX-License-Identifier: MIT
#include "text_io.h"

#include "console.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr char line_end = '\n';

// Writes number in decimal digits, with a minus sign when negative, so that
// they end just before digits_end; returns where they begin. Written out here:
// the standard library's own conversion lives in the C++ run-time library of
// some systems, which the program would otherwise need for this alone.
char* write_decimal(std::int32_t number, char* digits_end)
{
    // Unsigned, so that the most negative number has a magnitude too.
    const auto bits = static_cast<std::uint32_t>(number);
    std::uint32_t magnitude = number < 0 ? 0U - bits : bits;
    char* digits = digits_end;
    do {
        *--digits = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        *--digits = '-';
    return digits;
}

// Bytes that a text takes once its line ends are widened to CR LF.
size_t text_size(std::string_view text)
{
    return text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), line_end));
}

void write_pending(text_output* output)
{
    if (output->pending_count > 0)
        write_output(output->pending, static_cast<size_t>(output->pending_count));
    output->pending_count = 0;
}

// Appends bytes as they are, writing the buffer out whenever it is full.
void append_bytes(text_output* output, const char* bytes, size_t count)
{
    while (count > 0) {
        if (output->pending_count == output_buffer_size)
            write_pending(output);
        const auto room = static_cast<size_t>(output_buffer_size - output->pending_count);
        const size_t taken = std::min(count, room);
        std::memcpy(output->pending + output->pending_count, bytes, taken);
        output->pending_count += static_cast<int>(taken);
        bytes += taken;
        count -= taken;
    }
}

// Appends text with every line end widened to CR LF.
void append_text(text_output* output, std::string_view text)
{
    for (;;) {
        const size_t line_end_at = text.find(line_end);
        append_bytes(output, text.data(), std::min(line_end_at, text.size()));
        if (line_end_at == std::string_view::npos)
            return;
        append_bytes(output, "\r\n", 2);
        text.remove_prefix(line_end_at + 1);
    }
}

// Writes the pieces as one text: on a console in a single write, elsewhere
// into the buffer, which is written out first if the text no longer fits.
void write_pieces(text_output* output, std::initializer_list<std::string_view> pieces)
{
    if (!output->to_console) {
        size_t size = 0;
        for (const std::string_view piece : pieces)
            size += text_size(piece);
        if (static_cast<size_t>(output->pending_count) + size > output_buffer_size)
            write_pending(output);
    }
    for (const std::string_view piece : pieces)
        append_text(output, piece);
    if (output->to_console)
        write_pending(output);
}

} // namespace

void open_text_output(text_output* output)
{
    output->pending_count = 0;
    output->to_console = output_is_console();
}

void write_text(text_output* output, std::string_view text)
{
    write_pieces(output, {text});
}

void write_format(text_output* output, std::string_view format, std::int32_t number)
{
    constexpr std::string_view directive = "%d";
    const size_t at = format.find(directive);
    if (at == std::string_view::npos) {
        write_text(output, format);
        return;
    }
    const std::string_view before(format.data(), at);
    std::string_view after = format;
    after.remove_prefix(at + directive.size());
    char digits[16];
    char* const digits_end = digits + sizeof digits;
    const char* const first_digit = write_decimal(number, digits_end);
    write_pieces(output, {before, std::string_view(first_digit, static_cast<size_t>(digits_end - first_digit)), after});
}

void flush_output(text_output* output)
{
    write_pending(output);
}
