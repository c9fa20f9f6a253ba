// SPDX-License-Identifier: MIT
#include "text_io.h"

#include "console.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>

namespace {

constexpr char carriage_return = '\r';
constexpr char line_end = '\n';
constexpr char end_of_input_mark = '\x1A'; // Ctrl-Z

bool is_white_space(char byte)
{
    // Tab, line feed, vertical tab, form feed, carriage return, blank; the
    // test has no branch, so that it works on many bytes at once.
    const auto code = static_cast<unsigned char>(byte);
    return (code == ' ') | (static_cast<unsigned char>(code - '\t') <= '\r' - '\t');
}

// After its first byte, a word runs on up to white space or a zero byte.
bool ends_word(char byte)
{
    return (byte == '\0') | is_white_space(byte);
}

// Runs of gigabytes of white space or of one word pass through skip_while,
// so it tests a block of bytes a step. The block has a fixed size and its
// test no early exit, so the compiler can test it in vector registers (the
// benchmark's instruction counts show whether it does: about 1.5 a byte).
constexpr int block_size = 32;

template <typename Predicate> bool holds_for_block(const char* bytes, Predicate holds)
{
    unsigned char flags[block_size];
    for (int offset = 0; offset < block_size; ++offset)
        flags[offset] = holds(bytes[offset]);
    unsigned char all = 1;
    for (const unsigned char flag : flags)
        all &= flag;
    return all != 0;
}

// Returns the first byte from `from` on for which holds is false, or end.
template <typename Predicate> const char* skip_while(const char* from, const char* end, Predicate holds)
{
    while (end - from >= block_size && holds_for_block(from, holds))
        from += block_size;
    while (from != end && holds(*from))
        ++from;
    return from;
}

// Removes every carriage return from bytes; returns how many bytes are left.
int remove_carriage_returns(char* bytes, int count)
{
    char* kept = static_cast<char*>(std::memchr(bytes, carriage_return, static_cast<size_t>(count)));
    if (kept == nullptr)
        return count;
    for (const char* byte = kept + 1; byte != bytes + count; ++byte) {
        if (*byte != carriage_return)
            *kept++ = *byte;
    }
    return static_cast<int>(kept - bytes);
}

// Turns the count raw bytes that a read put in the chunk into text: they end
// at a Ctrl-Z, which ends the input for good, and lose their carriage returns.
void take_as_text(text_input* input, int count)
{
    const void* mark = std::memchr(input->chunk, end_of_input_mark, static_cast<size_t>(count));
    if (mark != nullptr) {
        count = static_cast<int>(static_cast<const char*>(mark) - input->chunk);
        input->ended = true;
    }
    input->next = 0;
    input->end = remove_carriage_returns(input->chunk, count);
}

// Makes at least one unread text byte available. False when the current read
// has to end instead: the input has ended for good, or a console delivered
// nothing this time.
bool has_unread_byte(text_input* input)
{
    while (input->next == input->end) {
        if (input->ended)
            return false;
        int count = 0;
        const read_outcome outcome = read_input(input->chunk, input_chunk_size, &count);
        if (outcome == read_outcome::got_nothing)
            return false;
        if (outcome == read_outcome::ended) {
            input->ended = true;
            return false;
        }
        take_as_text(input, count);
    }
    return true;
}

// Bytes that a text takes once its line ends are widened to CR LF.
size_t text_size(std::string_view text)
{
    return text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), line_end));
}

void write_pending(text_output* output)
{
    if (output->pending_count > 0)
        write_output(output->pending, output->pending_count);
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
        if (!has_unread_byte(input))
            return;
        const char* const word_start =
            skip_while(input->chunk + input->next, input->chunk + input->end, is_white_space);
        input->next = static_cast<int>(word_start - input->chunk);
        if (input->next != input->end)
            break;
    }

    const int kept_limit = word_size - 1;
    int length = 0;
    // The first word byte is taken whatever it is, a zero byte too; after it,
    // a zero byte ends the word just as white space does.
    word[length++] = input->chunk[input->next++];
    while (has_unread_byte(input)) {
        const char* const start = input->chunk + input->next;
        const char* const chunk_end = input->chunk + input->end;
        // Put so, as the negation of ends_word, both compilers vectorize it.
        const char* const word_end = skip_while(start, chunk_end, [](char byte) { return !ends_word(byte); });
        const int kept = std::min(static_cast<int>(word_end - start), kept_limit - length);
        std::memcpy(word + length, start, static_cast<size_t>(kept));
        length += kept;
        input->next = static_cast<int>(word_end - input->chunk);
        if (word_end != chunk_end)
            break;
    }
    word[length] = '\0';
}

void read_line(text_input* input, char* line, int line_size)
{
    const int kept_limit = line_size - 1;
    int length = 0;
    bool got_a_byte = false;
    while (has_unread_byte(input)) {
        got_a_byte = true;
        const char* const start = input->chunk + input->next;
        const int available = input->end - input->next;
        const void* found = std::memchr(start, line_end, static_cast<size_t>(available));
        const int before_line_end =
            found != nullptr ? static_cast<int>(static_cast<const char*>(found) - start) : available;
        const int kept = std::min(before_line_end, kept_limit - length);
        std::memcpy(line + length, start, static_cast<size_t>(kept));
        length += kept;
        input->next += before_line_end;
        if (found != nullptr) {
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
    const char* const digits_end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    write_pieces(output, {before, std::string_view(digits, static_cast<size_t>(digits_end - digits)), after});
}

void flush_output(text_output* output)
{
    write_pending(output);
}
