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

// Each byte of a lane set as a lane.
byte_lanes load_lanes(const char* bytes)
{
    byte_lanes lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    return lanes;
}

byte_lanes lanes_of(unsigned char byte)
{
    return byte_lanes{} + byte;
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

constexpr unsigned char tab = '\t';
constexpr unsigned char blank = ' ';
constexpr unsigned char zero = '\0';
constexpr unsigned char ctrl_z = end_of_input_mark;
// White space less the tab: 0 (tab) to tab_span (carriage return), or blank_less_tab.
constexpr unsigned char tab_span = '\r' - '\t';
constexpr unsigned char blank_less_tab = blank - tab;

// A run of size bytes, a multiple of lane_count, is tested with one answer
// for all its lanes at the end: testing two blocks at once halves the cost of
// that answer over long runs.
template <int size> bool all_white_space(const char* bytes)
{
    // Less the tab, a white-space byte is 0 to tab_span or blank_less_tab
    // (23); any other byte is above 23, or between tab_span and 23, or wraps
    // round to above 23 (bytes below the tab). Less tab_span + 1 more, the
    // bytes 0 to tab_span wrap round to 251 to 255 and 23 becomes 18, while
    // every byte between tab_span and 23 falls below 18. So a run is all
    // white space when its highest byte less the tab is at most 23 and its
    // lowest, less tab_span + 1 more, is at least 18.
    constexpr unsigned char beyond_tab_span = tab_span + 1;
    constexpr unsigned char blank_less_more = blank_less_tab - beyond_tab_span;
    byte_lanes highest = load_lanes(bytes) - tab;
    byte_lanes lowest = highest - beyond_tab_span;
    for (int offset = lane_count; offset < size; offset += lane_count) {
        const byte_lanes less_tab = load_lanes(bytes + offset) - tab;
        highest = highest_of(highest, less_tab);
        lowest = lowest_of(lowest, less_tab - beyond_tab_span);
    }
    return all_set((highest <= blank_less_tab) & (lowest >= blank_less_more));
}

template <int size> bool no_word_stop(const char* bytes)
{
    // Every stop lies at or below the blank; so do few of a word's bytes, and
    // one minimum tells about them all.
    byte_lanes least = load_lanes(bytes);
    for (int offset = lane_count; offset < size; offset += lane_count)
        least = lowest_of(least, load_lanes(bytes + offset));
    if (all_set(least > blank)) [[likely]]
        return true;
    byte_lanes stops = lanes_of(0);
    for (int offset = 0; offset < size; offset += lane_count) {
        const byte_lanes lanes = load_lanes(bytes + offset);
        stops |= static_cast<byte_lanes>((lanes == zero) | (lanes == ctrl_z) | (lanes == blank) |
                                         (static_cast<byte_lanes>(lanes - tab) <= tab_span));
    }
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
