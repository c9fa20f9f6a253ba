// SPDX-License-Identifier: MIT
#include "text_input.h"

#include "console.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Tab, line feed, vertical tab, form feed, carriage return, blank; for strspn, strcspn.
constexpr char white_space[] = "\t\n\v\f\r ";
constexpr char line_end = '\n';
constexpr char carriage_return = '\r';
constexpr char end_of_input_mark = '\x1A'; // Ctrl-Z

// Turns the count raw bytes at the chunk's start into its text: cut at the
// end-of-input mark, every carriage return removed, so that no later code has
// to look for either.
void take_raw_read(text_input* input, std::size_t count)
{
    char* const chunk = input->chunk;
    const std::size_t mark = std::string_view(chunk, count).find(end_of_input_mark);
    if (mark != std::string_view::npos) {
        count = mark;
        input->ended = true;
    }
    // Most text holds no carriage return, and looking for one is quicker than removing.
    const std::size_t first_return = std::string_view(chunk, count).find(carriage_return);
    if (first_return != std::string_view::npos)
        count = static_cast<std::size_t>(std::remove(chunk + first_return, chunk + count, carriage_return) - chunk);
    // Neither white space nor a byte a word's run passes over: every scan of
    // the text (strspn, strcspn) stops here at the latest.
    chunk[count] = '\0';
    input->next = 0;
    input->text_size = count;
}

// Makes at least one byte of text available. False when the current read has to
// end instead: the input has ended for good, or a console delivered nothing.
bool make_text_available(text_input* input)
{
    while (input->next == input->text_size) {
        if (input->ended)
            return false;
        std::size_t count = 0;
        const read_outcome outcome = read_input(input->chunk, input_chunk_size, &count);
        if (outcome != read_outcome::got_bytes) {
            input->ended = outcome == read_outcome::ended;
            return false;
        }
        take_raw_read(input, count);
    }
    return true;
}

} // namespace

void read_word(text_input* input, char* word, std::size_t word_size)
{
    do {
        if (!make_text_available(input))
            return;
        input->next += std::strspn(input->chunk + input->next, white_space);
    } while (input->next == input->text_size);

    // The first word byte is taken whatever it is, a zero byte too; after it,
    // a zero byte ends the word just as white space does.
    word[0] = input->chunk[input->next++];
    std::size_t length = 1;
    while (make_text_available(input)) {
        const char* const run = input->chunk + input->next;
        const std::size_t run_size = std::strcspn(run, white_space);
        const std::size_t kept = std::min(run_size, word_size - 1 - length);
        std::memcpy(word + length, run, kept);
        length += kept;
        input->next += run_size;
        if (input->next != input->text_size)
            break;
    }
    word[length] = '\0';
}

void read_line(text_input* input, char* line, std::size_t line_size)
{
    if (!make_text_available(input))
        return;
    std::size_t length = 0;
    do {
        const std::string_view text(input->chunk + input->next, input->text_size - input->next);
        const std::size_t line_end_at = text.find(line_end);
        const std::size_t taken = std::min(line_end_at, text.size());
        const std::size_t kept = std::min(taken, line_size - 1 - length);
        std::memcpy(line + length, text.data(), kept);
        length += kept;
        input->next += taken;
        if (line_end_at != std::string_view::npos) {
            ++input->next; // the line end, which is dropped
            break;
        }
    } while (make_text_available(input));
    line[length] = '\0';
}
