// SPDX-License-Identifier: MIT
#include "text_io.h"

#include "console.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr char line_end = '\n';
constexpr char carriage_return = '\r';

// The bytes that end a run of a word's bytes: a Ctrl-Z, which ends the input,
// and white space (tab, line feed, vertical tab, form feed, carriage return,
// blank). Zero-terminated, for the C library's scans.
constexpr char word_stops[] = "\x1A\t\n\v\f\r ";
constexpr char end_of_input_mark = word_stops[0];
constexpr const char* white_space = word_stops + 1;

// Makes at least one unread raw byte available. False when the current read
// has to end instead: the input has ended for good, or a console delivered
// nothing this time. The raw bytes become text as they are taken: a carriage
// return is dropped there, and a Ctrl-Z ends the input (end_input_at).
bool make_unread_byte_available(text_input* input)
{
    while (input->next == input->end) {
        if (input->ended)
            return false;
        size_t count = 0;
        const read_outcome outcome = read_input(input->chunk, static_cast<size_t>(input_chunk_size), &count);
        if (outcome == read_outcome::got_nothing)
            return false;
        if (outcome == read_outcome::ended) {
            input->ended = true;
            return false;
        }
        input->next = 0;
        input->end = static_cast<int>(count);
        // Neither white space nor a byte a word's run passes over: every scan
        // of the chunk (strspn, strcspn) stops here at the latest.
        input->chunk[input->end] = '\0';
    }
    return true;
}

// A Ctrl-Z at mark: the input ends there for good, and nothing after it counts.
void end_input_at(text_input* input, const char* mark)
{
    input->next = static_cast<int>(mark - input->chunk);
    input->end = input->next;
    input->ended = true;
}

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

void open_text_input(text_input* input)
{
    input->next = 0;
    input->end = 0;
    input->ended = false;
}

void open_text_output(text_output* output)
{
    output->pending_count = 0;
    output->to_console = output_is_console();
}

void read_word(text_input* input, char* word, int word_size)
{
    for (;;) {
        if (!make_unread_byte_available(input))
            return;
        const char* const start = input->chunk + input->next;
        const char* const word_start = start + std::strspn(start, white_space);
        input->next = static_cast<int>(word_start - input->chunk);
        if (input->next == input->end)
            continue;
        if (*word_start == end_of_input_mark) {
            end_input_at(input, word_start);
            return;
        }
        break;
    }

    const int kept_limit = word_size - 1;
    int length = 0;
    // The first word byte is taken whatever it is, a zero byte too; after it,
    // a zero byte ends the word just as white space does.
    word[length++] = input->chunk[input->next++];
    while (make_unread_byte_available(input)) {
        const char* const start = input->chunk + input->next;
        const char* const stop = start + std::strcspn(start, word_stops);
        const int kept = std::min(static_cast<int>(stop - start), kept_limit - length);
        std::memcpy(word + length, start, static_cast<size_t>(kept));
        length += kept;
        input->next = static_cast<int>(stop - input->chunk);
        if (input->next == input->end)
            continue;
        if (*stop == carriage_return) {
            ++input->next;
            continue;
        }
        if (*stop == end_of_input_mark)
            end_input_at(input, stop);
        break;
    }
    word[length] = '\0';
}

void read_line(text_input* input, char* line, int line_size)
{
    const int kept_limit = line_size - 1;
    int length = 0;
    bool got_a_byte = false;
    while (make_unread_byte_available(input)) {
        const char* const start = input->chunk + input->next;
        const auto available = static_cast<size_t>(input->end - input->next);
        const char* found = static_cast<const char*>(std::memchr(start, line_end, available));
        const char* stop = found != nullptr ? found : start + available;
        const void* const mark = std::memchr(start, end_of_input_mark, static_cast<size_t>(stop - start));
        if (mark != nullptr) {
            found = nullptr;
            stop = static_cast<const char*>(mark);
        }
        // The line's bytes but carriage returns; once the kept ones are
        // there, the rest need not be looked at.
        for (const char* byte = start; byte != stop && (!got_a_byte || length < kept_limit); ++byte) {
            if (*byte == carriage_return)
                continue;
            got_a_byte = true;
            if (length < kept_limit)
                line[length++] = *byte;
        }
        input->next = static_cast<int>(stop - input->chunk);
        if (mark != nullptr) {
            end_input_at(input, stop);
            break;
        }
        if (found != nullptr) {
            got_a_byte = true;
            ++input->next;
            break;
        }
    }
    if (got_a_byte)
        line[length] = '\0';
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
