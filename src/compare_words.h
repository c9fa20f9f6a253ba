// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Results of compare_words.
inline constexpr int first_word_greater = 1;
inline constexpr int second_word_greater = 2;
inline constexpr int words_identical = 3;

// Compares two zero-terminated words byte by byte, each byte taken as a
// signed 8-bit value, so 0x80-0xFF rank below the terminator and below every
// byte 0x01-0x7F. Writes the 1-based index of the first differing byte (the
// terminator counts as a byte) to *position, or for identical words their
// length plus 1, and returns one of the three results above.
int compare_words(const char* first_word, const char* second_word, std::int32_t* position);
