// SPDX-License-Identifier: MIT
// Block tests in vectors of 16 bytes: the vector types that GCC and clang
// offer on every target, which become SSE2 on x86-64 and NEON on aarch64.

#include "scan.h"
#include "scan_blocks.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int lane_count = 16;
using byte_lanes = unsigned char __attribute__((vector_size(lane_count)));

constexpr unsigned char zero = '\0';
constexpr unsigned char tab = '\t';
constexpr unsigned char blank = ' ';
constexpr unsigned char ctrl_z = end_of_input_mark;

// Less the tab, the tab to the carriage return are 0 to tab_span and the
// blank is blank_less_tab (23). Less tab_span + 1 more, 0 to tab_span wrap
// round to 251 to 255 and the blank becomes blank_less_more (18), while every
// other byte either lands above 23 the first time or below 18 the second.
constexpr unsigned char tab_span = '\r' - '\t';
constexpr unsigned char blank_less_tab = blank - tab;
constexpr unsigned char beyond_tab_span = tab_span + 1;
constexpr unsigned char blank_less_more = blank_less_tab - beyond_tab_span;

// The keys of one byte or of each lane alike; the casts keep a byte's
// arithmetic in 8 bits, wrapping round as the lanes do.
template <typename Bytes> constexpr Bytes high_key(Bytes bytes)
{
    return static_cast<Bytes>(bytes - tab);
}

template <typename Bytes> constexpr Bytes low_key(Bytes bytes)
{
    return static_cast<Bytes>(high_key(bytes) - beyond_tab_span);
}

// Nonzero for a byte, or all ones in a lane, that stops a word.
template <typename Bytes> constexpr auto stop_flags(Bytes bytes)
{
    return (bytes == zero) | (bytes == ctrl_z) | (bytes == blank) | (high_key(bytes) <= tab_span);
}

static_assert(holds_for_every_byte([](char byte) {
                  const auto code = static_cast<unsigned char>(byte);
                  return (high_key(code) <= blank_less_tab && low_key(code) >= blank_less_more) == is_white_space(byte);
              }),
              "white space is exactly the bytes with both keys in range");
static_assert(holds_for_every_byte([](char byte) {
                  return (stop_flags(static_cast<unsigned char>(byte)) != 0) == stops_word(byte);
              }),
              "the stop flags are set exactly for the bytes that stop a word");
static_assert(holds_for_every_byte([](char byte) {
                  return !stops_word(byte) || static_cast<unsigned char>(byte) <= blank;
              }),
              "every byte that stops a word lies at or below the blank");

byte_lanes load_lanes(const char* bytes)
{
    byte_lanes lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    return lanes;
}

byte_lanes lowest_of(byte_lanes a, byte_lanes b)
{
    return a < b ? a : b;
}

byte_lanes highest_of(byte_lanes a, byte_lanes b)
{
    return a > b ? a : b;
}

// A comparison sets each lane to all ones where it holds, to zero elsewhere.
template <typename Flags> bool all_set(Flags flags)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &flags, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

template <typename Flags> bool none_set(Flags flags)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &flags, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

// A run of size bytes, a multiple of lane_count, is tested with one answer
// for all its lanes at the end: testing two blocks at once halves the cost of
// that answer over long runs.
template <int size> bool all_white_space(const char* bytes)
{
    // Every byte has both keys in range exactly when the highest high key
    // and the lowest low key are.
    const byte_lanes first = load_lanes(bytes);
    byte_lanes highest = high_key(first);
    byte_lanes lowest = low_key(first);
    for (int offset = lane_count; offset < size; offset += lane_count) {
        const byte_lanes lanes = load_lanes(bytes + offset);
        highest = highest_of(highest, high_key(lanes));
        lowest = lowest_of(lowest, low_key(lanes));
    }
    return all_set((highest <= blank_less_tab) & (lowest >= blank_less_more));
}

template <int size> bool no_word_stop(const char* bytes)
{
    // Few of a word's bytes lie at or below the blank, where every stop lies,
    // and one minimum tells about them all.
    byte_lanes least = load_lanes(bytes);
    for (int offset = lane_count; offset < size; offset += lane_count)
        least = lowest_of(least, load_lanes(bytes + offset));
    if (all_set(least > blank)) [[likely]]
        return true;
    auto stops = stop_flags(load_lanes(bytes));
    for (int offset = lane_count; offset < size; offset += lane_count)
        stops |= stop_flags(load_lanes(bytes + offset));
    return none_set(stops);
}

// Two blocks a test while they last, then the block that holds what ends the run.
template <typename TwoBlockTest, typename BlockTest>
const char* skip_blocks(const char* from, const char* end, TwoBlockTest two_pass, BlockTest one_passes)
{
    from = skip_runs(from, end, 2 * scan_block_size, two_pass);
    return skip_runs(from, end, scan_block_size, one_passes);
}

} // namespace

const char* vector_blocks::skip_white_space(const char* from, const char* end)
{
    return skip_blocks(from, end, all_white_space<2 * scan_block_size>, all_white_space<scan_block_size>);
}

const char* vector_blocks::skip_word_bytes(const char* from, const char* end)
{
    return skip_blocks(from, end, no_word_stop<2 * scan_block_size>, no_word_stop<scan_block_size>);
}
