// SPDX-License-Identifier: MIT
#include "dialogue.h"

#include "compare_words.h"
#include "console.h"
#include "screen_texts.h"
#include "text_input.h"
#include "text_output.h"

#include <cstddef>
#include <cstdint>

namespace {

// A word buffer holds at most 19 bytes and the terminating zero.
constexpr std::size_t word_buffer_size = 20;

} // namespace

int run_dialogue()
{
    // Empty words until words are read into them: a read that meets the end
    // of the input stores nothing, and the empty word is what is compared.
    char first_word[word_buffer_size] = {};
    char second_word[word_buffer_size] = {};
    std::int32_t position = 0;
    text_input input;
    text_output output;
    open_text_output(&output);

    clear_console();
    write_text(&output, title);
    write_text(&output, underline);
    write_text(&output, gap);

    write_text(&output, first_prompt);
    read_word(&input, first_word, word_buffer_size);
    write_text(&output, second_prompt);
    read_word(&input, second_word, word_buffer_size);

    const int result = compare_words(first_word, second_word, &position);
    if (result == first_word_greater)
        write_text(&output, verdict_first_greater);
    else if (result == second_word_greater)
        write_text(&output, verdict_second_greater);
    else
        write_text(&output, verdict_identical);
    if (result != words_identical)
        write_format(&output, one_number_format(position_line), position);

    write_text(&output, closing_prompt);
    // The first read takes what is left of the second word's line, normally
    // just its line end; the second waits for Return. The first word is no
    // longer needed, so its buffer takes the lines.
    read_line(&input, first_word, word_buffer_size);
    read_line(&input, first_word, word_buffer_size);

    flush_output(&output);
    return 0;
}
