// SPDX-License-Identifier: MIT
#include "compare_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct comparison_case {
    const char* why;
    std::string first_word;
    std::string second_word;
    int result;
    std::int32_t position;
};

const comparison_case comparison_cases[] = {
    {"both empty: both terminators at once", "", "", words_identical, 1},
    {"identical: position is length plus 1", "abc", "abc", words_identical, 4},
    {"the empty word is below any ASCII byte", "", "a", second_word_greater, 1},
    {"any ASCII byte is above the empty word", "a", "", first_word_greater, 1},
    {"first differing byte decides", "Haus", "Hand", first_word_greater, 3},
    {"first differing byte decides, swapped", "Hand", "Haus", second_word_greater, 3},
    {"the shorter word ends first", "ab", "abc", second_word_greater, 3},
    {"the longer word is greater", "abc", "ab", first_word_greater, 3},
    {"first characters differ", "Bahn", "Auto", first_word_greater, 1},
    {"small letters rank above capitals", "apfel", "Birne", first_word_greater, 1},
    {"capitals rank below small letters", "Zug", "apfel", second_word_greater, 1},
    {"digits rank below capitals", "9", "A", second_word_greater, 1},
    {"0xF6 counts as -10, below the terminator", "a\xF6", "a", second_word_greater, 2},
    {"the terminator is above 0xF6", "a", "a\xF6", first_word_greater, 2},
    {"0xE4 is below every ASCII letter", std::string("\xE4") + "b", "a", second_word_greater, 1},
    {"0x80-0xFF keep their order among themselves", "\xFF", "\x80", first_word_greater, 1},
    {"0x7F is the greatest byte", "\x7F", "\xFF", first_word_greater, 1},
    {"longest words that fit a word buffer", std::string(19, 'x'), std::string(19, 'x'), words_identical, 20},
    {"difference in the last byte of a full buffer", std::string(18, 'x') + "a", std::string(18, 'x') + "b",
     second_word_greater, 19},
};

TEST(CompareWords, TableOfCases)
{
    for (const comparison_case& row : comparison_cases) {
        SCOPED_TRACE(row.why);
        std::int32_t position = -1;
        EXPECT_EQ(compare_words(row.first_word.c_str(), row.second_word.c_str(), &position), row.result);
        EXPECT_EQ(position, row.position);
    }
}

// Every pair of one-byte words (a zero byte being the empty word) against
// the rule itself: the signed values decide.
TEST(CompareWords, EveryPairOfSingleBytesOrdersBySignedValue)
{
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const char first_word[] = {static_cast<char>(first), '\0'};
            const char second_word[] = {static_cast<char>(second), '\0'};
            const int first_value = static_cast<std::int8_t>(first);
            const int second_value = static_cast<std::int8_t>(second);
            std::int32_t position = -1;
            const int result = compare_words(first_word, second_word, &position);
            SCOPED_TRACE(testing::Message() << "bytes " << first << " and " << second);
            if (first == second) {
                EXPECT_EQ(result, words_identical);
                EXPECT_EQ(position, first == 0 ? 1 : 2);
            } else {
                EXPECT_EQ(result, first_value > second_value ? first_word_greater : second_word_greater);
                EXPECT_EQ(position, 1);
            }
        }
    }
}

} // namespace
