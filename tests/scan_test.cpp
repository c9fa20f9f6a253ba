// SPDX-License-Identifier: MIT
#include "scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string cycled(const std::vector<unsigned char>& bytes, size_t count)
{
    std::string run;
    for (size_t index = 0; index < count; ++index)
        run += static_cast<char>(bytes[index % bytes.size()]);
    return run;
}

const std::vector<unsigned char> every_white_space_byte = {'\t', '\n', '\v', '\f', '\r', ' '};
// Word bytes: letters only, and bytes at the edges of the stops, which the
// scan cannot pass over as quickly as letters.
const std::vector<std::vector<unsigned char>> word_fillers = {
    {'a'},
    {'a', 0x01, 0x08, 0x0E, 0x19, 0x1B, 0x1F, 0x21, 0x7F, 0x80, 0xFF},
};

// Runs are scanned a block a step: every byte value at every place of the
// first blocks must end a run exactly where a byte-by-byte reading would, and
// at every offset from an aligned address.
TEST(Scan, EveryByteValueAtEveryPlaceOfARun)
{
    constexpr size_t places = 2 * scan_block_size + 8;
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        for (size_t place = 0; place < places; ++place) {
            SCOPED_TRACE(testing::Message() << "byte " << value << " at " << place);
            for (size_t offset = 0; offset < 8; offset += 3) {
                std::string white = std::string(offset, 'x') + cycled(every_white_space_byte, place) + byte +
                                    cycled(every_white_space_byte, places);
                const char* const white_start = white.data() + offset;
                const char* const white_end = white.data() + white.size();
                EXPECT_EQ(skip_white_space(white_start, white_end) - white_start,
                          is_white_space(byte) ? white_end - white_start : static_cast<long>(place));

                for (const std::vector<unsigned char>& filler : word_fillers) {
                    std::string word = std::string(offset, ' ') + cycled(filler, place) + byte + cycled(filler, places);
                    const char* const word_start = word.data() + offset;
                    const char* const word_end = word.data() + word.size();
                    EXPECT_EQ(find_word_stop(word_start, word_end) - word_start,
                              stops_word(byte) ? static_cast<long>(place) : word_end - word_start);
                }
            }
        }
    }
}

TEST(Scan, TheBytesThatEndRuns)
{
    std::string white;
    std::string stops;
    for (int value = 0; value < 256; ++value) {
        if (is_white_space(static_cast<char>(value)))
            white += static_cast<char>(value);
        if (stops_word(static_cast<char>(value)))
            stops += static_cast<char>(value);
    }
    EXPECT_EQ(white, "\t\n\v\f\r ");
    EXPECT_EQ(stops, std::string("\0\t\n\v\f\r\x1A ", 8));
}

} // namespace
