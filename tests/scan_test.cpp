// SPDX-License-Identifier: MIT
#include "reference.h"
#include "scan.h"
#include "scan_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

// The white-space bytes as the tests' model has them.
std::vector<unsigned char> white_space_of_the_model()
{
    std::vector<unsigned char> white;
    for (int value = 0; value < 256; ++value) {
        if (reference::is_white_space(static_cast<char>(value)))
            white.push_back(static_cast<unsigned char>(value));
    }
    return white;
}

const std::vector<unsigned char> every_white_space_byte = white_space_of_the_model();
// Word bytes: letters only, and bytes at the edges of the stops, which the
// scan cannot pass over as quickly as letters.
const std::vector<std::vector<unsigned char>> word_fillers = {
    {'a'},
    {'a', 0x01, 0x08, 0x0E, 0x19, 0x1B, 0x1F, 0x21, 0x7F, 0x80, 0xFF},
};

// Each shape of the block tests that the compiler can build, whichever the
// program uses.
struct block_shape {
    const char* name;
    const char* (*skip_white_space)(const char* from, const char* end);
    const char* (*skip_word_bytes)(const char* from, const char* end);
};

std::vector<block_shape> built_shapes()
{
    std::vector<block_shape> shapes = {{"64-bit words", word_blocks::skip_white_space, word_blocks::skip_word_bytes}};
    if constexpr (STRINGVERGLEICH_VECTOR_BLOCKS != 0)
        shapes.push_back({"vectors", vector_blocks::skip_white_space, vector_blocks::skip_word_bytes});
    return shapes;
}

// Where a shape's skip over blocks stops, block by block.
std::ptrdiff_t blocks_skipped(const char* (*skip)(const char*, const char*), const std::string& bytes)
{
    return skip(bytes.data(), bytes.data() + bytes.size()) - bytes.data();
}

// Where it must stop: at the first block that holds a byte that fails.
std::ptrdiff_t blocks_passing(bool (*passes)(char), const std::string& bytes)
{
    std::ptrdiff_t whole = 0;
    while (whole + scan_block_size <= static_cast<std::ptrdiff_t>(bytes.size()) &&
           std::all_of(bytes.begin() + whole, bytes.begin() + whole + scan_block_size, passes))
        whole += scan_block_size;
    return whole;
}

bool is_word_byte(char byte)
{
    return !stops_word(byte);
}

// Every shape agrees with the bytes' definition on blocks made of one byte
// value, and on blocks of white space or word bytes with one byte value at
// any place.
TEST(ScanBlocks, EveryShapeAgreesWithTheByteByByteDefinition)
{
    constexpr auto block_size = static_cast<size_t>(scan_block_size);
    std::vector<std::string> fillers = {cycled(every_white_space_byte, block_size)};
    for (const unsigned char white : every_white_space_byte)
        fillers.emplace_back(block_size, static_cast<char>(white));
    for (const std::vector<unsigned char>& filler : word_fillers)
        fillers.push_back(cycled(filler, block_size));

    for (const block_shape& shape : built_shapes()) {
        SCOPED_TRACE(shape.name);
        for (int value = 0; value < 256; ++value) {
            const char byte = static_cast<char>(value);
            std::vector<std::string> blocks = {std::string(block_size, byte)};
            for (const std::string& filler : fillers) {
                for (size_t place = 0; place < block_size; ++place) {
                    blocks.push_back(filler);
                    blocks.back()[place] = byte;
                }
            }
            for (const std::string& block : blocks) {
                SCOPED_TRACE(testing::Message() << "byte " << value << " in block " << testing::PrintToString(block));
                // The block alone, and before or behind a whole block that passes:
                // a shape may test two blocks at once.
                const std::string white(block_size, ' ');
                const std::string word(block_size, 'a');
                for (const std::string& bytes : {block, white + block, word + block, block + white, block + word}) {
                    ASSERT_EQ(blocks_skipped(shape.skip_white_space, bytes), blocks_passing(is_white_space, bytes));
                    ASSERT_EQ(blocks_skipped(shape.skip_word_bytes, bytes), blocks_passing(is_word_byte, bytes));
                }
            }
        }
    }
}

// A block-long run of one byte value inside white space and inside a word,
// from every offset of a block on: each shape stops where the definition does.
TEST(ScanBlocks, ABlockLongRunOfOneByteInsideARun)
{
    constexpr auto block_size = static_cast<size_t>(scan_block_size);
    for (const block_shape& shape : built_shapes()) {
        SCOPED_TRACE(shape.name);
        for (int value = 0; value < 256; ++value) {
            const std::string run(block_size, static_cast<char>(value));
            for (size_t offset = 0; offset < block_size; ++offset) {
                SCOPED_TRACE(testing::Message() << "byte " << value << " from " << offset);
                const std::string white = std::string(offset, ' ') + run + std::string(2 * block_size, '\t');
                const std::string word = std::string(offset, 'a') + run + std::string(2 * block_size, 'b');
                ASSERT_EQ(blocks_skipped(shape.skip_white_space, white), blocks_passing(is_white_space, white));
                ASSERT_EQ(blocks_skipped(shape.skip_word_bytes, word), blocks_passing(is_word_byte, word));
            }
        }
    }
}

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

// The program's classes of bytes are the model's.
TEST(Scan, TheBytesThatEndRuns)
{
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        SCOPED_TRACE(testing::Message() << "byte " << value);
        EXPECT_EQ(is_white_space(byte), reference::is_white_space(byte));
        EXPECT_EQ(stops_word(byte), reference::stops_word(byte));
    }
}

} // namespace
