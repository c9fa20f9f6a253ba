// SPDX-License-Identifier: MIT
#include "compare_words.h"

#include <cstdint>

int compare_words(const char* first_word, const char* second_word, std::int32_t* position)
{
    const char* first = first_word;
    const char* second = second_word;
    // Equal bytes mean either both cursors may move on, or both stand on
    // their terminator; neither cursor ever passes its own terminator.
    while (*first == *second && *first != '\0') {
        ++first;
        ++second;
    }
    *position = static_cast<std::int32_t>(first - first_word) + 1;

    if (*first == *second)
        return words_identical;
    // Plain char may be unsigned; the order is defined on signed bytes.
    if (static_cast<signed char>(*first) > static_cast<signed char>(*second))
        return first_word_greater;
    return second_word_greater;
}
