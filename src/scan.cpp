// SPDX-License-Identifier: MIT
#include "scan.h"

#include <cstdint>
#include <cstring>
#include <experimental/simd>

namespace {

namespace simd = std::experimental;

// A block is tested in the machine's vector registers where it has them, as
// x86-64 and aarch64 do, and else in 64-bit words, as on s390x and i686: the
// standard library's native vector tells which the target has.
using byte_lanes = simd::native_simd<unsigned char>;
using lane_flags = byte_lanes::mask_type;
constexpr int lane_count = static_cast<int>(byte_lanes::size());
constexpr bool scan_in_vectors = lane_count >= 16;
// Both shapes are compiled on every target, and the one not taken is unused.

// The bytes the tests name, as the lanes hold them.
constexpr unsigned char zero = 0;
constexpr unsigned char tab = '\t';
constexpr unsigned char blank = ' ';
constexpr unsigned char tab_to_carriage_return = '\r' - '\t';
constexpr unsigned char ctrl_z = end_of_input_mark;

byte_lanes load_lanes(const char* bytes)
{
    byte_lanes lanes;
    lanes.copy_from(reinterpret_cast<const unsigned char*>(bytes), simd::element_aligned);
    return lanes;
}

lane_flags white_space_lanes(byte_lanes bytes)
{
    return bytes == blank || static_cast<byte_lanes>(bytes - tab) <= tab_to_carriage_return;
}

[[maybe_unused]] bool block_is_white_space_in_vectors(const char* block)
{
    // Less the tab, white space is 0 to 4 (tab to carriage return) or 23
    // (blank). So every byte is white space when, less the tab, none is above
    // 23, and none, less 5 more, is below 18: then each is 23 or wrapped round
    // from 0 to 4. A maximum and a minimum over the block tell that.
    constexpr unsigned char blank_less_tab = blank - tab;
    constexpr unsigned char beyond_carriage_return = tab_to_carriage_return + 1;
    byte_lanes highest(0);
    byte_lanes lowest(255);
    for (int offset = 0; offset < scan_block_size; offset += lane_count) {
        const byte_lanes less_tab = load_lanes(block + offset) - tab;
        highest = simd::max(highest, less_tab);
        lowest = simd::min(lowest, static_cast<byte_lanes>(less_tab - beyond_carriage_return));
    }
    return simd::all_of(highest <= blank_less_tab && lowest >= blank_less_tab - beyond_carriage_return);
}

[[maybe_unused]] bool block_holds_no_word_stop_in_vectors(const char* block)
{
    // Every stop lies at or below the blank; so do few of a word's bytes, and
    // one minimum tells about them all.
    byte_lanes least = load_lanes(block);
    for (int offset = lane_count; offset < scan_block_size; offset += lane_count)
        least = simd::min(least, load_lanes(block + offset));
    if (simd::all_of(least > blank)) [[likely]]
        return true;
    lane_flags stops(false);
    for (int offset = 0; offset < scan_block_size; offset += lane_count) {
        const byte_lanes bytes = load_lanes(block + offset);
        stops = stops || bytes == zero || bytes == ctrl_z || white_space_lanes(bytes);
    }
    return simd::none_of(stops);
}

// Eight bytes in a word: each test below is nonzero when some byte of the
// word passes it. They hold for the bytes in any order, so on either
// endianness.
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

[[maybe_unused]] bool block_is_white_space_in_words(const char* block)
{
    std::uint64_t others = 0;
    for (int offset = 0; offset < scan_block_size; offset += 8) {
        const std::uint64_t word = load_word(block + offset);
        // Below the tab, above the blank, or between the carriage return and the blank.
        others |= has_byte_below(word, tab) | has_byte_above(word, blank) | has_byte_between(word, '\r', blank);
    }
    return others == 0;
}

[[maybe_unused]] bool block_holds_no_word_stop_in_words(const char* block)
{
    std::uint64_t low = 0;
    for (int offset = 0; offset < scan_block_size; offset += 8)
        low |= has_byte_below(load_word(block + offset), blank + 1);
    if (low == 0) [[likely]]
        return true;
    std::uint64_t stops = 0;
    for (int offset = 0; offset < scan_block_size; offset += 8) {
        const std::uint64_t word = load_word(block + offset);
        stops |= has_byte(word, zero) | has_byte(word, ctrl_z) | has_byte(word, blank) |
                 has_byte_between(word, tab - 1, '\r' + 1);
    }
    return stops == 0;
}

bool block_is_white_space(const char* block)
{
    if constexpr (scan_in_vectors)
        return block_is_white_space_in_vectors(block);
    else
        return block_is_white_space_in_words(block);
}

bool block_holds_no_word_stop(const char* block)
{
    if constexpr (scan_in_vectors)
        return block_holds_no_word_stop_in_vectors(block);
    else
        return block_holds_no_word_stop_in_words(block);
}

} // namespace

bool is_white_space(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    return code == ' ' || static_cast<unsigned char>(code - '\t') <= '\r' - '\t';
}

bool stops_word(char byte)
{
    return byte == '\0' || byte == end_of_input_mark || is_white_space(byte);
}

namespace {

// The first byte from `from` on for which holds is false, or end:
// block_holds tells whether it is true for each byte of a whole block.
template <typename BlockTest, typename ByteTest>
const char* skip_while(const char* from, const char* end, BlockTest block_holds, ByteTest holds)
{
    if (end - from >= scan_block_size) {
        for (const char* const last_block = end - scan_block_size; from <= last_block && block_holds(from);)
            from += scan_block_size;
    }
    while (from != end && holds(*from))
        ++from;
    return from;
}

} // namespace

const char* skip_white_space(const char* from, const char* end)
{
    return skip_while(from, end, block_is_white_space, is_white_space);
}

const char* find_word_stop(const char* from, const char* end)
{
    return skip_while(from, end, block_holds_no_word_stop, [](char byte) { return !stops_word(byte); });
}
