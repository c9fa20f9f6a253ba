// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Standard input in text mode, over the platform's raw bytes: every carriage
// return (0x0D) is removed wherever it stands, and a Ctrl-Z byte (0x1A) ends
// the input for good; the bytes before it still count. Once the input has
// ended (a Ctrl-Z, the end of a file, a failed read), every later read returns
// at once; a console read that delivers nothing ends only the read that meets it.

// One raw read takes as much as a pipe holds, 64 KiB on Linux, so that a full
// pipe is emptied in one read.
inline constexpr std::size_t input_chunk_size = std::size_t{64} * 1024;

// The text of the last raw read: the read's bytes become text as it arrives.
// Ready for the first read as it is declared.
struct text_input {
    char chunk[input_chunk_size + 1]; // the text of the last raw read, and a zero behind it
    std::size_t next = 0;             // first byte in chunk not yet taken
    std::size_t text_size = 0;        // how many bytes of chunk are text
    bool ended = false;               // no more raw reads: the input has ended for good
};

// Reads one word into word, a buffer of word_size (2 or more) bytes. White
// space is exactly 0x09-0x0D and 0x20; leading white space is skipped across
// any number of lines. The word runs up to the next white-space byte other
// than a carriage return (text mode removes it, so it neither ends nor splits
// the word), or up to a zero byte after its first byte, and that byte stays
// unread. The first word_size - 1 bytes are kept and terminated; the rest of
// a longer word is read and dropped. When the read ends before the first word
// byte (end of input, or a console delivering nothing) nothing at all is stored.
void read_word(text_input* input, char* word, std::size_t word_size);

// Reads the rest of the current line and its line end, which is dropped. The
// first line_size - 1 bytes before the line end are kept and terminated; the
// rest of a longer line is read and dropped. When the read ends before any
// byte, nothing is stored.
void read_line(text_input* input, char* line, std::size_t line_size);
