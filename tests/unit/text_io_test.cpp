// SPDX-License-Identifier: MIT
#include "text_input.h"
#include "text_output.h"

#include "memory_console.h"
#include "model.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int word_size = 20;
constexpr char untouched = '#';

// One read of a word ('w') or a line ('l'), and what it must store:
// std::nullopt when it must store nothing at all.
struct expected_read {
    char kind;
    std::optional<std::string> stored;
};

struct reading_case {
    const char* why;
    std::vector<std::string> raw_reads;
    std::vector<expected_read> reads;
};

std::string bytes(const char* text, std::size_t size)
{
    return std::string(text, size);
}

const reading_case reading_cases[] = {
    // Words
    {"two words on one line", {"Haus Hand\n"}, {{'w', "Haus"}, {'w', "Hand"}}},
    {"leading white space across lines", {" \t\n\n  \v\fHaus\n"}, {{'w', "Haus"}}},
    {"each white-space byte ends a word",
     {"a\tb\nc\vd\fe f"},
     {{'w', "a"}, {'w', "b"}, {'w', "c"}, {'w', "d"}, {'w', "e"}, {'w', "f"}}},
    {"bytes 0x80-0xFF, NBSP and NEL included, are word bytes", {"\xF6\xFC\xA0\x85 x"}, {{'w', "\xF6\xFC\xA0\x85"}}},
    {"a lone carriage return neither splits a word nor ends it", {"ab\rcd\r \r\rx"}, {{'w', "abcd"}, {'w', "x"}}},
    {"CR LF line ends", {"Haus\r\nHand\r\n"}, {{'w', "Haus"}, {'w', "Hand"}, {'l', ""}}},
    {"a zero byte after the first byte ends the word and stays unread",
     {bytes("ab\0cd e", 7)},
     {{'w', "ab"}, {'w', bytes("\0cd", 3)}, {'w', "e"}}},
    {"a zero byte first is a word byte", {bytes("\0\0x", 3)}, {{'w', bytes("\0", 1)}, {'w', bytes("\0x", 2)}}},
    {"19 bytes are held whole", {"abcdefghijklmnopqrs t"}, {{'w', "abcdefghijklmnopqrs"}, {'w', "t"}}},
    {"of 20 bytes the first 19 are kept", {"abcdefghijklmnopqrst u"}, {{'w', "abcdefghijklmnopqrs"}, {'w', "u"}}},
    {"the rest of a long word is dropped, not taken as the next word",
     {std::string(1000, 'x') + " next"},
     {{'w', std::string(19, 'x')}, {'w', "next"}}},
    {"a raw read as long as the chunk",
     {std::string(input_chunk_size, 'w'), " next"},
     {{'w', std::string(19, 'w')}, {'w', "next"}}},
    {"a word longer than a raw read's chunk",
     {std::string(200000, 'y') + "\tz"},
     {{'w', std::string(19, 'y')}, {'w', "z"}}},
    {"the white space ending a long word stays unread",
     {std::string(30, 'x') + "\nrest\n"},
     {{'w', std::string(19, 'x')}, {'l', ""}, {'l', "rest"}}},
    {"words split across raw reads", {"Ha", "us", " ", "\n", "Hand"}, {{'w', "Haus"}, {'w', "Hand"}}},
    {"a shorter raw read ends its word where it ends, not where the longer one before it did",
     {std::string(30, 'x') + "\n", "ab"},
     {{'w', std::string(19, 'x')}, {'w', "ab"}, {'w', std::nullopt}}},
    {"a shorter raw read ends its white space where it ends, not where the longer one before it did",
     {std::string(30, 'x') + "\n", "  ", "Hand"},
     {{'w', std::string(19, 'x')}, {'w', "Hand"}}},
    {"end of input before a word stores nothing", {}, {{'w', std::nullopt}, {'w', std::nullopt}}},
    {"white space then end of input stores nothing", {" \n\t\n"}, {{'w', std::nullopt}}},
    {"end of input after word bytes keeps them", {"Haus"}, {{'w', "Haus"}, {'w', std::nullopt}}},
    {"Ctrl-Z first: the input has ended", {"\x1AHaus\n"}, {{'w', std::nullopt}, {'w', std::nullopt}}},
    {"bytes before a Ctrl-Z still count", {"Haus\x1AHand\n"}, {{'w', "Haus"}, {'w', std::nullopt}}},
    {"after a Ctrl-Z nothing more is read", {"Haus \x1A", "Hand\n"}, {{'w', "Haus"}, {'w', std::nullopt}}},
    {"a console delivering nothing ends only that read", {"", "Hand\n"}, {{'w', std::nullopt}, {'w', "Hand"}}},
    {"a console delivering nothing after white space", {"\n", "", "Haus\n"}, {{'w', std::nullopt}, {'w', "Haus"}}},
    {"a console delivering nothing ends a word", {"Ha", "", "nd\n"}, {{'w', "Ha"}, {'w', "nd"}}},
    {"a raw read of carriage returns alone delivers no text, and the read goes on",
     {"\r\r\r", "Haus\n"},
     {{'w', "Haus"}}},
    {"carriage returns alone, then nothing from a console, are no word",
     {"\r\r", "", "Haus\n"},
     {{'w', std::nullopt}, {'w', "Haus"}}},
    {"CR LF line ends far into a full raw read",
     {std::string(60000, ' ') + "Haus\r\nHand\r\n" + std::string(input_chunk_size - 60012, 'x')},
     {{'w', "Haus"}, {'w', "Hand"}, {'l', ""}, {'l', std::string(19, 'x')}, {'l', std::nullopt}}},
    {"a lone carriage return in a word far into a raw read",
     {std::string(65000, ' ') + "Ha\rus\nHand\n"},
     {{'w', "Haus"}, {'w', "Hand"}, {'w', std::nullopt}}},
    {"a Ctrl-Z behind a carriage return in a word",
     {"ab\r\x1A"
      "cd\n"},
     {{'w', "ab"}, {'w', std::nullopt}}},
    // Lines
    {"a line read after a word takes the rest of its line",
     {"Hand rest of it\nmore\n"},
     {{'w', "Hand"}, {'l', " rest of it"}, {'l', "more"}}},
    {"a waiting line end makes a line read return at once", {"Hand\n\n"}, {{'w', "Hand"}, {'l', ""}, {'l', ""}}},
    {"of a long line the first 19 bytes are kept and the rest dropped",
     {std::string(30, 'x') + "\nnext\n"},
     {{'l', std::string(19, 'x')}, {'l', "next"}}},
    {"a line longer than a raw read's chunk",
     {std::string(100000, 'x') + "\nnext\n"},
     {{'l', std::string(19, 'x')}, {'l', "next"}}},
    {"a line split across raw reads", {"ab", "c", "d\ne\n"}, {{'l', "abcd"}, {'l', "e"}}},
    {"a line without line end at the end of input", {"abc"}, {{'l', "abc"}, {'l', std::nullopt}}},
    {"end of input before a line stores nothing", {}, {{'l', std::nullopt}}},
    {"carriage returns are removed from lines", {"a\rb\r\n"}, {{'l', "ab"}}},
    {"zero bytes are line bytes", {bytes("a\0b\n", 4)}, {{'l', bytes("a\0b", 3)}}},
    {"a console delivering nothing ends only that line read", {"", "x\n"}, {{'l', std::nullopt}, {'l', "x"}}},
    {"carriage returns alone, then nothing from a console, are no line",
     {"\r", "", "x\r\n"},
     {{'l', std::nullopt}, {'l', "x"}}},
    {"a Ctrl-Z ends a line read", {std::string("ab\x1A") + "cd\n"}, {{'l', "ab"}, {'l', std::nullopt}}},
};

// The input right behind a chunk's worth of carriage returns: removing them
// from anywhere before the chunk's own first one shows, whatever the memory
// around a text_input holds on this build.
struct input_behind_carriage_returns {
    char carriage_returns[input_chunk_size];
    text_input input;
};
static_assert(offsetof(input_behind_carriage_returns, input) == input_chunk_size);

TEST(TextInput, TableOfReads)
{
    for (const reading_case& row : reading_cases) {
        SCOPED_TRACE(row.why);
        reset_memory_console(row.raw_reads, standard_output::redirected);
        input_behind_carriage_returns behind;
        std::memset(behind.carriage_returns, '\r', sizeof behind.carriage_returns);
        text_input& input = behind.input;
        for (std::size_t index = 0; index < row.reads.size(); ++index) {
            const expected_read& expected = row.reads[index];
            SCOPED_TRACE(testing::Message() << "read " << index + 1);
            // Guard bytes on both sides show any byte written outside the buffer.
            char guarded[word_size * 3];
            std::memset(guarded, untouched, sizeof guarded);
            char* const buffer = guarded + word_size;
            if (expected.kind == 'w')
                read_word(&input, buffer, word_size);
            else
                read_line(&input, buffer, word_size);

            std::string written;
            for (const char byte : guarded)
                written += byte;
            std::string wanted(sizeof guarded, untouched);
            if (expected.stored)
                wanted.replace(word_size, expected.stored->size() + 1, *expected.stored + '\0');
            EXPECT_EQ(written, wanted);
        }
    }
}

// What a word buffer holds after a read: the word's bytes and their
// terminator, then bytes the read left untouched.
std::string word_buffer(const std::string& word)
{
    return word + '\0' + std::string(word_size - word.size() - 1, untouched);
}

// The words read from raw_reads, one read_word after another until one stores
// nothing, each as its buffer holds it.
std::vector<std::string> words_read(const std::vector<std::string>& raw_reads)
{
    reset_memory_console(raw_reads, standard_output::redirected);
    text_input input;
    std::vector<std::string> words;
    for (;;) {
        char word[word_size];
        std::memset(word, untouched, sizeof word);
        read_word(&input, word, word_size);
        const std::string buffer(word, sizeof word);
        if (buffer == std::string(sizeof word, untouched))
            return words;
        words.push_back(buffer);
    }
}

// Each byte value where a raw read begins and where it ends, next to the zero
// stored behind its text, and at the end of a read that fills the chunk; after
// white space and inside a word. The words read are those of the model.
TEST(TextInput, EveryByteValueAtEitherEndOfARawRead)
{
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        for (const char neighbour : {' ', 'a'}) {
            const std::string before = std::string("o \n") + neighbour;
            const std::string after = neighbour + std::string(" end\n");
            const std::string filled = "o " + std::string(input_chunk_size - 3, neighbour);
            const struct {
                const char* where;
                std::vector<std::string> raw_reads;
            } splits[] = {
                {"first in a raw read", {before, byte + after}},
                {"last in a raw read", {before + byte, after}},
                {"alone in a raw read", {before, byte, after}},
                {"last in a raw read that fills the chunk", {filled + byte, after}},
            };
            for (const auto& [where, raw_reads] : splits) {
                SCOPED_TRACE(testing::Message() << "byte " << value << " after '" << neighbour << "', " << where);
                std::string raw;
                for (const std::string& read : raw_reads)
                    raw += read;
                std::vector<std::string> expected;
                constexpr std::size_t more_reads_than_words = 8;
                for (const auto& word : model::read_words({model::as_text(raw)}, more_reads_than_words)) {
                    if (!word)
                        break;
                    expected.push_back(word_buffer(*word));
                }
                ASSERT_EQ(words_read(raw_reads), expected);
            }
        }
    }
}

TEST(TextInput, AfterTheEndNoMoreRawReadsAreMade)
{
    reset_memory_console({"Haus\n"}, standard_output::redirected);
    text_input input;
    char word[word_size];
    for (int read = 0; read < 4; ++read)
        read_word(&input, word, word_size);
    read_line(&input, word, word_size);
    EXPECT_EQ(memory_raw_reads_made(), 2); // the bytes, then the end
}

TEST(TextOutput, LineEndsBecomeCrLfAndEveryOtherByteIsUnchanged)
{
    std::string every_byte;
    for (int value = 1; value < 256; ++value)
        every_byte += static_cast<char>(value);
    const std::string expected = model::widened(every_byte);
    reset_memory_console({}, standard_output::redirected);
    text_output output;
    open_text_output(&output);
    write_text(&output, every_byte);
    write_text(&output, "\n\nend\n");
    flush_output(&output);
    EXPECT_EQ(memory_output(), expected + "\r\n\r\nend\r\n");
}

TEST(TextOutput, AConsoleGetsEachTextAtOnce)
{
    reset_memory_console({}, standard_output::console);
    text_output output;
    open_text_output(&output);
    write_text(&output, "Erstes Wort eingeben: ");
    EXPECT_EQ(memory_writes(), std::vector<std::string>{"Erstes Wort eingeben: "});
    write_format(&output, one_number_format("\nAb dem %d. Zeichen"), 3);
    EXPECT_EQ(memory_writes(), (std::vector<std::string>{"Erstes Wort eingeben: ", "\r\nAb dem 3. Zeichen"}));
    flush_output(&output);
    EXPECT_EQ(memory_writes().size(), 2U);
}

TEST(TextOutput, ElsewhereTextsAreGatheredUntilTheEnd)
{
    reset_memory_console({}, standard_output::redirected);
    text_output output;
    open_text_output(&output);
    write_text(&output, "Erstes Wort eingeben: ");
    write_text(&output, "\nZweites Wort eingeben: ");
    EXPECT_TRUE(memory_writes().empty());
    flush_output(&output);
    EXPECT_EQ(memory_writes(), std::vector<std::string>{"Erstes Wort eingeben: \r\nZweites Wort eingeben: "});
}

// n bytes that differ from their neighbours, so that a byte written twice or
// from the wrong place shows.
std::string differing_bytes(std::size_t count)
{
    std::string bytes;
    for (std::size_t index = 0; index < count; ++index)
        bytes += static_cast<char>('0' + index % 61);
    return bytes;
}

// A console gets every text before the next one, in writes of at most 512
// bytes; elsewhere texts are gathered into a buffer of 512 bytes, line ends
// counted as two, which is written out when it is full.
TEST(TextOutput, WritesOfAtMost512BytesOnAConsoleAndRedirected)
{
    const std::string long_text = differing_bytes(100) + "\n" + differing_bytes(1100);
    struct output_case {
        const char* why;
        std::vector<std::string> texts;
        std::vector<std::size_t> console_writes;
        std::vector<std::size_t> redirected_writes;
    };
    const output_case cases[] = {
        {"one byte", {"x"}, {1}, {1}},
        {"one-byte texts and a line end", {"x", "\n", "y"}, {1, 2, 1}, {4}},
        {"exactly 512 bytes", {differing_bytes(512)}, {512}, {512}},
        {"513 bytes", {differing_bytes(513)}, {512, 1}, {512, 1}},
        {"a line end split by the buffer's end", {differing_bytes(511) + "\n"}, {512, 1}, {512, 1}},
        {"a line end first, then 600 bytes", {"\n" + differing_bytes(600)}, {512, 90}, {512, 90}},
        {"a line end after 100 bytes, then 1,100", {long_text}, {512, 512, 178}, {512, 512, 178}},
        {"two texts that fill the buffer", {differing_bytes(100), differing_bytes(412)}, {100, 412}, {512}},
        {"two texts one byte too large", {differing_bytes(100), differing_bytes(413)}, {100, 413}, {512, 1}},
        {"a short text, then a long one", {"ab\n", long_text}, {4, 512, 512, 178}, {512, 512, 182}},
        {"a text of line ends that fills the buffer exactly",
         {differing_bytes(500), std::string(6, '\n')},
         {500, 12},
         {512}},
        {"one byte too many", {differing_bytes(500), std::string(6, '\n') + "b"}, {500, 13}, {512, 1}},
        {"a widened line end too many", {differing_bytes(500), std::string(7, '\n')}, {500, 14}, {512, 2}},
        {"a text larger than the buffer behind another",
         {differing_bytes(500), differing_bytes(1200)},
         {500, 512, 512, 176},
         {512, 512, 512, 164}},
    };
    for (const output_case& row : cases) {
        for (const standard_output kind : {standard_output::console, standard_output::redirected}) {
            const bool console = kind == standard_output::console;
            SCOPED_TRACE(testing::Message() << row.why << (console ? ", on a console" : ", redirected"));
            reset_memory_console({}, kind);
            text_output output;
            open_text_output(&output);
            std::string expected;
            for (const std::string& text : row.texts) {
                write_text(&output, text);
                expected += model::widened(text);
            }
            flush_output(&output);
            std::vector<std::size_t> sizes;
            for (const std::string& write : memory_writes())
                sizes.push_back(write.size());
            EXPECT_EQ(sizes, console ? row.console_writes : row.redirected_writes);
            EXPECT_EQ(memory_output(), expected);
        }
    }
}

TEST(TextOutput, FormatPutsThePositionInPlainDigits)
{
    const struct {
        one_number_format format;
        std::int32_t number;
        const char* written;
    } cases[] = {
        {one_number_format("Ab dem %d. Zeichen"), 1, "Ab dem 1. Zeichen"},
        {one_number_format("Ab dem %d. Zeichen"), 20, "Ab dem 20. Zeichen"},
        {one_number_format("%d"), 10, "10"},
        {one_number_format("%d"), 2147483647, "2147483647"},
        {one_number_format("\n%d\n"), 7, "\r\n7\r\n"},
    };
    for (const auto& row : cases) {
        reset_memory_console({}, standard_output::redirected);
        text_output output;
        open_text_output(&output);
        write_format(&output, row.format, row.number);
        flush_output(&output);
        EXPECT_EQ(memory_output(), row.written);
    }
}

TEST(TextOutput, FlushingNothingWritesNothing)
{
    reset_memory_console({}, standard_output::redirected);
    text_output output;
    open_text_output(&output);
    flush_output(&output);
    EXPECT_TRUE(memory_writes().empty());
}

} // namespace
