// SPDX-License-Identifier: MIT
#pragma once

// The model: what the program must do, written plainly and apart from it,
// which the unit tests and the fuzz targets check the program against: the
// classes of bytes, the reading rules in text mode, the comparison and the
// transcript it writes.

#include "screen_texts.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace model {

struct verdict {
    int result; // 1: first word greater, 2: second word greater, 3: identical
    std::int32_t position;
};

inline bool is_white_space(char byte)
{
    return byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r' || byte == ' ';
}

// What a zero-terminated string holding bytes shows: the part before a zero byte.
inline std::string before_zero(const std::string& bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

// Raw standard input as text: cut at the first Ctrl-Z, without carriage returns.
inline std::string as_text(const std::string& raw)
{
    std::string text;
    for (const char byte : raw) {
        if (byte == '\x1A')
            break;
        if (byte != '\r')
            text += byte;
    }
    return text;
}

// Raw standard input from a console that delivered nothing (Ctrl-D) between
// its pieces, as text: each piece as text, and nothing after the first Ctrl-Z.
inline std::vector<std::string> as_text(const std::vector<std::string>& raw_pieces)
{
    std::vector<std::string> pieces;
    for (const std::string& raw : raw_pieces) {
        pieces.push_back(as_text(raw));
        if (raw.find('\x1A') != std::string::npos)
            break;
    }
    return pieces;
}

// What count word reads one after another store, reading text: each the
// first 19 bytes of its word, before the terminator, or std::nullopt for one
// that stores nothing. Between two pieces of text a console delivered
// nothing: that ends the read that meets it, so a word stops there, and a
// word read that has found no word byte yet stores nothing.
inline std::vector<std::optional<std::string>> read_words(const std::vector<std::string>& pieces, std::size_t count)
{
    std::size_t piece = 0;
    std::size_t at = 0;
    // At the end of a piece the read meets the console's empty read, and
    // the next read goes on after it; after the last piece the input has ended.
    auto meet_the_end_of_the_piece = [&]() {
        if (piece + 1 < pieces.size()) {
            ++piece;
            at = 0;
        }
    };
    std::vector<std::optional<std::string>> words;
    while (words.size() < count) {
        const std::string& text = pieces[piece];
        while (at < text.size() && is_white_space(text[at]))
            ++at;
        if (at == text.size()) {
            meet_the_end_of_the_piece();
            words.emplace_back();
            continue;
        }
        std::string word(1, text[at++]);
        while (at < text.size() && text[at] != '\0' && !is_white_space(text[at]))
            word += text[at++];
        if (at == text.size())
            meet_the_end_of_the_piece();
        word.resize(std::min<std::size_t>(word.size(), 19));
        words.emplace_back(word);
    }
    return words;
}

// The two words the dialogue reads from text, each as the zero-terminated
// string a word buffer then holds: a buffer that a read stores nothing in
// keeps the empty word.
inline std::pair<std::string, std::string> read_two_words(const std::vector<std::string>& pieces)
{
    const std::vector<std::optional<std::string>> words = read_words(pieces, 2);
    return {before_zero(words[0].value_or("")), before_zero(words[1].value_or(""))};
}

inline verdict compare(const std::string& first, const std::string& second)
{
    for (std::size_t index = 0;; ++index) {
        const int first_value = index < first.size() ? static_cast<std::int8_t>(first[index]) : 0;
        const int second_value = index < second.size() ? static_cast<std::int8_t>(second[index]) : 0;
        const auto position = static_cast<std::int32_t>(index + 1);
        if (first_value != second_value)
            return {first_value > second_value ? 1 : 2, position};
        if (first_value == 0)
            return {3, position};
    }
}

// Text as text mode writes it: every line end widened to CR LF.
inline std::string widened(const std::string& text)
{
    std::string wide;
    for (const char byte : text)
        wide += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    return wide;
}

// The whole dialogue as it reaches standard output, for a verdict.
inline std::string transcript(const verdict& verdict)
{
    std::string text = std::string(title) + underline + gap + first_prompt + second_prompt;
    if (verdict.result == 1)
        text += verdict_first_greater;
    if (verdict.result == 2)
        text += verdict_second_greater;
    if (verdict.result == 3)
        text += verdict_identical;
    if (verdict.result != 3) {
        std::string line = position_line;
        line.replace(line.find("%d"), 2, std::to_string(verdict.position));
        text += line;
    }
    text += closing_prompt;
    return widened(text);
}

} // namespace model
