// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// The classes of raw input bytes, and finding where a run of white space or
// of a word's bytes ends. Runs of gigabytes pass through these, so they test
// a block of bytes a step (scan_blocks.h); every block test is checked at
// compile time against the classes defined here.

inline constexpr char carriage_return = '\r';
inline constexpr char end_of_input_mark = '\x1A'; // Ctrl-Z

// White space: tab, line feed, vertical tab, form feed, carriage return, blank.
inline constexpr std::string_view white_space_bytes = "\t\n\v\f\r ";

constexpr bool is_white_space(char byte)
{
    return white_space_bytes.find(byte) != std::string_view::npos;
}

// A byte that ends a run of a word's bytes: white space, a zero byte or a
// Ctrl-Z. A carriage return is among them, though text mode removes it and so
// it does not end the word itself.
constexpr bool stops_word(char byte)
{
    return byte == '\0' || byte == end_of_input_mark || is_white_space(byte);
}

// True when holds is true for every one of the 256 byte values: for checking
// a fast form of a byte class against its definition at compile time.
template <typename Predicate> constexpr bool holds_for_every_byte(Predicate holds)
{
    for (int value = 0; value < 256; ++value) {
        if (!holds(static_cast<char>(value)))
            return false;
    }
    return true;
}

// The first byte from `from` on that is not white space, or end.
const char* skip_white_space(const char* from, const char* end);

// The first byte from `from` on for which stops_word holds, or end.
const char* find_word_stop(const char* from, const char* end);
