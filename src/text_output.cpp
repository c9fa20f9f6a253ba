// SPDX-License-Identifier: MIT
#include "text_output.h"

#include "console.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr char line_end = '\n';

// Writes number in decimal digits, and a minus sign when negative, to end
// just before digits_end. Not the standard library's conversion: on some
// systems that lives in a C++ run-time library the program would need for it alone.
std::string_view write_decimal(std::int32_t number, char* digits_end)
{
    // Unsigned, so that the most negative number has a magnitude too.
    const auto bits = static_cast<std::uint32_t>(number);
    std::uint32_t magnitude = number < 0 ? 0U - bits : bits;
    char* first = digits_end;
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        *--first = '-';
    return {first, digits_end};
}

void write_pending(text_output* output)
{
    if (output->pending_count > 0)
        write_output(output->pending, output->pending_count);
    output->pending_count = 0;
}

// Appends bytes as they are, writing the buffer out whenever it is full.
void append_bytes(text_output* output, std::string_view bytes)
{
    while (!bytes.empty()) {
        if (output->pending_count == output_buffer_size)
            write_pending(output);
        const size_t taken = std::min(bytes.size(), output_buffer_size - output->pending_count);
        std::memcpy(output->pending + output->pending_count, bytes.data(), taken);
        output->pending_count += taken;
        bytes.remove_prefix(taken);
    }
}

// Writes the pieces as one text, line ends widened to CR LF. The buffer goes out
// first when the text no longer fits, and on a console, where it is empty, after it.
void write_pieces(text_output* output, std::initializer_list<std::string_view> pieces)
{
    size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size() + static_cast<size_t>(std::count(piece.begin(), piece.end(), line_end));
    if (output->pending_count + size > output_buffer_size)
        write_pending(output);
    for (std::string_view piece : pieces) {
        for (;;) {
            const size_t line_end_at = piece.find(line_end);
            append_bytes(output, {piece.data(), std::min(line_end_at, piece.size())});
            if (line_end_at == std::string_view::npos)
                break;
            append_bytes(output, "\r\n");
            piece.remove_prefix(line_end_at + 1);
        }
    }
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
    char digits[16];
    const std::string_view before(format.data(), at);
    std::string_view after = format;
    after.remove_prefix(at + directive.size());
    write_pieces(output, {before, write_decimal(number, digits + sizeof digits), after});
}

void flush_output(text_output* output)
{
    write_pending(output);
}
