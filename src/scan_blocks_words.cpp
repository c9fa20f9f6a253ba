// SPDX-License-Identifier: MIT
// Block tests in 64-bit words, eight bytes at a time, for targets without
// vector registers (s390x and i686 at their baseline) and compilers without
// vector types.

#include "scan.h"
#include "scan_blocks.h"

#include <cstdint>
#include <cstring>

namespace {

// Each test below is nonzero exactly when some byte of the word passes it.
// They are the well-known tests for a zero byte in a word, widened to a
// limit: subtracting (or adding) the limit in every byte at once sets a
// byte's high bit where that byte passes. A borrow or carry can only run on
// from a byte that passes, so a high bit set wrongly always has a right one
// beside it, and the word as a whole is nonzero exactly when it should be.
// They act on each byte's value alone, so on either byte order.
constexpr std::uint64_t each_byte = 0x0101010101010101;
constexpr std::uint64_t high_bits = each_byte * 0x80;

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

// Nonzero when some byte is not white space: below the tab, above the blank,
// or between the carriage return and the blank.
constexpr std::uint64_t not_white_space(std::uint64_t word)
{
    return has_byte_below(word, tab) | has_byte_above(word, blank) |
           has_byte_between(word, carriage_return_code, blank);
}

// Nonzero when some byte lies at or below the blank, where every stop lies.
constexpr std::uint64_t low_byte(std::uint64_t word)
{
    return has_byte_below(word, blank + 1);
}

// Nonzero when some byte stops a word.
constexpr std::uint64_t word_stop(std::uint64_t word)
{
    return has_byte(word, '\0') | has_byte(word, end_of_input_mark) | has_byte(word, blank) |
           has_byte_between(word, tab - 1, carriage_return_code + 1);
}

// A word of filler bytes with byte at place.
constexpr std::uint64_t word_with(char byte, int place, char filler)
{
    const int shift = 8 * place;
    const std::uint64_t rest = each_byte * static_cast<unsigned char>(filler) & ~(std::uint64_t{0xFF} << shift);
    return rest | std::uint64_t{static_cast<unsigned char>(byte)} << shift;
}

// The byte at every place of a word, among white space or word bytes.
template <typename Predicate> constexpr bool holds_at_every_place(Predicate holds)
{
    return holds_for_every_byte([&](char byte) {
        for (int place = 0; place < 8; ++place) {
            if (!holds(byte, place))
                return false;
        }
        return true;
    });
}

static_assert(holds_at_every_place([](char byte, int place) {
                  return (not_white_space(word_with(byte, place, ' ')) != 0) == !is_white_space(byte);
              }),
              "a word of white space but one byte is all white space exactly when that byte is");
static_assert(holds_at_every_place([](char byte, int place) {
                  return (word_stop(word_with(byte, place, 'a')) != 0) == stops_word(byte);
              }),
              "a word of letters but one byte holds a stop exactly when that byte is one");
static_assert(holds_at_every_place([](char byte, int place) {
                  return low_byte(word_with(byte, place, 'a')) != 0 || !stops_word(byte);
              }),
              "a word without a byte at or below the blank holds no stop");

std::uint64_t load_word(const char* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

bool all_white_space(const char* block)
{
    std::uint64_t others = 0;
    for (int offset = 0; offset < scan_block_size; offset += 8)
        others |= not_white_space(load_word(block + offset));
    return others == 0;
}

bool no_word_stop(const char* block)
{
    std::uint64_t low = 0;
    for (int offset = 0; offset < scan_block_size; offset += 8)
        low |= low_byte(load_word(block + offset));
    if (low == 0) [[likely]]
        return true;
    std::uint64_t stops = 0;
    for (int offset = 0; offset < scan_block_size; offset += 8)
        stops |= word_stop(load_word(block + offset));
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
