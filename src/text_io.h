// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

// Standard input and output in text mode, over the platform's raw bytes.
//
// Input: every carriage return (0x0D) is removed wherever it stands, and a
// Ctrl-Z byte (0x1A) ends the input for good; the bytes before it still count.
// Output: every line end goes out as CR LF. A console gets each text before
// the call that writes it returns; anything else gets the texts gathered in a
// 512-byte buffer, written out when a text no longer fits and by flush_output,
// never before a read.

// One raw read: enough to keep pace with a pipe, and little enough stack to
// keep the program's memory near that of an empty one.
inline constexpr int input_chunk_size = 32 * 1024;
inline constexpr int output_buffer_size = 512;

// The bytes of a raw read become text as they are taken from the chunk: a
// carriage return is dropped there, and a Ctrl-Z ends the input at once.
struct text_input {
    char chunk[input_chunk_size + 1]; // bytes of the last raw read, and a zero behind them
    int next = 0;                     // first byte in chunk not yet taken
    int end = 0;                      // one past the last byte in chunk that counts
    bool ended = false;               // no more raw reads: the input has ended for good
};

struct text_output {
    char pending[output_buffer_size];
    int pending_count = 0;
    bool to_console = false;
};

void open_text_input(text_input* input);
void open_text_output(text_output* output);

// Reads one word into word, a buffer of word_size (2 or more) bytes. White
// space is exactly 0x09-0x0D and 0x20; leading white space is skipped across
// any number of lines. The word runs up to the next white-space byte other
// than a carriage return (text mode removes it, so it neither ends nor splits
// the word), or up to a zero byte after its first byte, and that byte stays
// unread. The first word_size - 1 bytes are kept and terminated; the rest of
// a longer word is read and dropped. When the read ends before the first word
// byte (end of input, or a console delivering nothing) nothing at all is stored.
void read_word(text_input* input, char* word, int word_size);

// Reads the rest of the current line and its line end, which is dropped. The
// first line_size - 1 bytes before the line end are kept and terminated; the
// rest of a longer line is read and dropped. When the read ends before any
// byte, nothing is stored.
void read_line(text_input* input, char* line, int line_size);

// Writes a text; '\n' is a line end.
void write_text(text_output* output, std::string_view text);

// Writes a text in which the one directive "%d" stands for number in plain
// decimal digits.
void write_format(text_output* output, std::string_view format, std::int32_t number);

// Writes out whatever the output still holds; the program's normal end.
void flush_output(text_output* output);
