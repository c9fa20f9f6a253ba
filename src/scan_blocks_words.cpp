// SPDX-License-Identifier: MIT
// Block tests in 64-bit words, eight bytes at a time, for targets without
// vector registers (s390x and i686 at their baseline) and compilers without
// vector types.

#include "scan.h"
#include "scan_blocks.h"

#include <cstdint>
#include <cstring>

namespace {

// Each test below is nonzero when some byte of the word passes it. They act
// on each byte alone, whatever its place in the word, so on either byte order.
constexpr std::uint64_t each_byte = 0x0101010101010101;
constexpr std::uint64_t high_bits = each_byte * 0x80;

std::uint64_t load_word(const char* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Some byte below limit, 1 to 128.
constexpr std::uint64_t has_byte_below(std::uint64_t word, std::uint64_t limit)
{
    return (word - each_byte * limit) & ~word & high_bits;
}

// Some byte above limit, 0 to 127.
constexpr std::uint64_t has_byte_above(std::uint64_t word, std::uint64_t limit)
{
    return ((word + each_byte * (127 - limit)) | word) & high_bits;
}

// Some byte above low and below high; low 0 to 127, high 1 to 128.
constexpr std::uint64_t has_byte_between(std::uint64_t word, std::uint64_t low, std::uint64_t high)
{
    const std::uint64_t low_bits = word & (each_byte * 0x7F);
    return (each_byte * (127 + high) - low_bits) & ~word & (low_bits + each_byte * (127 - low)) & high_bits;
}

constexpr std::uint64_t has_byte(std::uint64_t word, unsigned char value)
{
    return has_byte_below(word ^ (each_byte * value), 1);
}

constexpr unsigned char tab = '\t';
constexpr unsigned char carriage_return_code = carriage_return;
constexpr unsigned char blank = ' ';

bool all_white_space(const char* block)
{
    std::uint64_t others = 0;
    for (int offset = 0; offset < scan_block_size; offset += 8) {
        const std::uint64_t word = load_word(block + offset);
        // Below the tab, above the blank, or between the carriage return and the blank.
        others |= has_byte_below(word, tab) | has_byte_above(word, blank) |
                  has_byte_between(word, carriage_return_code, blank);
    }
    return others == 0;
}

bool no_word_stop(const char* block)
{
    std::uint64_t low = 0;
    for (int offset = 0; offset < scan_block_size; offset += 8)
        low |= has_byte_below(load_word(block + offset), blank + 1);
    if (low == 0) [[likely]]
        return true;
    std::uint64_t stops = 0;
    for (int offset = 0; offset < scan_block_size; offset += 8) {
        const std::uint64_t word = load_word(block + offset);
        stops |= has_byte(word, '\0') | has_byte(word, end_of_input_mark) | has_byte(word, blank) |
                 has_byte_between(word, tab - 1, carriage_return_code + 1);
    }
    return stops == 0;
}

} // namespace

const char* word_blocks::skip_white_space(const char* from, const char* end)
{
    return skip_runs(from, end, scan_block_size, all_white_space);
}

const char* word_blocks::skip_word_bytes(const char* from, const char* end)
{
    return skip_runs(from, end, scan_block_size, no_word_stop);
}
