#include "text_io.h"

#include "console.h"

#include <charconv>
#include <cstring>
#include <initializer_list>

namespace {

constexpr char carriage_return = '\r';
constexpr char line_end = '\n';
constexpr char end_of_input_mark = '\x1A'; // Ctrl-Z

bool is_white_space(char byte)
{
    // Tab, line feed, vertical tab, form feed, carriage return, blank.
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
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
        const void* mark = std::memchr(input->chunk, end_of_input_mark, static_cast<size_t>(count));
        if (mark != nullptr) {
            count = static_cast<int>(static_cast<const char*>(mark) - input->chunk);
            input->ended = true;
        }
        input->next = 0;
        input->end = remove_carriage_returns(input->chunk, count);
    }
    return true;
}

// Bytes that a text takes once its line ends are widened to CR LF.
int text_size(std::string_view text)
{
    int size = 0;
    for (const char byte : text)
        size += byte == line_end ? 2 : 1;
    return size;
}

void write_pending(text_output* output)
{
    if (output->pending_count > 0)
        write_output(output->pending, output->pending_count);
    output->pending_count = 0;
}

void put_byte(text_output* output, char byte)
{
    if (output->pending_count == output_buffer_size)
        write_pending(output);
    output->pending[output->pending_count++] = byte;
}

// Writes the pieces as one text: on a console in a single write, elsewhere
// into the buffer, which is written out first if the text no longer fits.
void write_pieces(text_output* output, std::initializer_list<std::string_view> pieces)
{
    if (!output->to_console) {
        int size = 0;
        for (const std::string_view piece : pieces)
            size += text_size(piece);
        if (output->pending_count + size > output_buffer_size)
            write_pending(output);
    }
    for (const std::string_view piece : pieces) {
        for (const char byte : piece) {
            if (byte == line_end)
                put_byte(output, carriage_return);
            put_byte(output, byte);
        }
    }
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
        while (input->next != input->end && is_white_space(input->chunk[input->next]))
            ++input->next;
        if (input->next != input->end)
            break;
    }

    const int kept_limit = word_size - 1;
    int length = 0;
    // The first word byte is taken whatever it is, a zero byte too; after it,
    // a zero byte ends the word just as white space does.
    word[length++] = input->chunk[input->next++];
    while (has_unread_byte(input)) {
        const char* byte = input->chunk + input->next;
        const char* const chunk_end = input->chunk + input->end;
        for (; byte != chunk_end && *byte != '\0' && !is_white_space(*byte); ++byte) {
            if (length < kept_limit)
                word[length++] = *byte;
        }
        input->next = static_cast<int>(byte - input->chunk);
        if (byte != chunk_end)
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
        const int kept = before_line_end < kept_limit - length ? before_line_end : kept_limit - length;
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
