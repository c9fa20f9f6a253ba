// SPDX-License-Identifier: MIT
#pragma once

// Finding where a run of white space or of a word's bytes ends, in raw input
// bytes. Runs of gigabytes pass through these, so they test a block of bytes
// a step (scan_blocks.h).

inline constexpr char carriage_return = '\r';
inline constexpr char end_of_input_mark = '\x1A'; // Ctrl-Z

// White space: tab, line feed, vertical tab, form feed, carriage return, blank.
bool is_white_space(char byte);

// A byte that ends a run of a word's bytes: white space, a zero byte or a
// Ctrl-Z. A carriage return is among them, though text mode removes it and so
// it does not end the word itself.
bool stops_word(char byte);

// The first byte from `from` on that is not white space, or end.
const char* skip_white_space(const char* from, const char* end);

// The first byte from `from` on for which stops_word holds, or end.
const char* find_word_stop(const char* from, const char* end);
