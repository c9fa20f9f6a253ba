// SPDX-License-Identifier: MIT
// Runs the whole dialogue on the fuzzer's bytes as standard input, with the
// platform swapped for memory, and checks the transcript against the model.
//
// The first byte chooses the setting: bit 0 makes standard output a console.
// With bit 1 set, the second byte is a mark: wherever it stands in the input,
// a console read delivers nothing (Ctrl-D) instead. The other six bits, when
// not zero, cut the input between marks into raw reads of that many bytes.

#include "check.h"
#include "dialogue.h"
#include "memory_console.h"
#include "model.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool with_mark = (data[0] & 2) != 0;
    if (with_mark && size < 2)
        return 0;
    const bool output_to_console = (data[0] & 1) != 0;
    const std::size_t read_size = data[0] >> 2;

    // The input between the reads that deliver nothing.
    std::vector<std::string> pieces(1);
    for (std::size_t at = with_mark ? 2 : 1; at < size; ++at) {
        if (with_mark && data[at] == data[1])
            pieces.emplace_back();
        else
            pieces.back() += static_cast<char>(data[at]);
    }
    std::vector<std::string> raw_reads;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        const std::string& piece = pieces[index];
        for (std::size_t at = 0; at < piece.size(); at += read_size != 0 ? read_size : piece.size())
            raw_reads.push_back(piece.substr(at, read_size != 0 ? read_size : std::string::npos));
        if (index + 1 < pieces.size())
            raw_reads.emplace_back();
    }
    reset_memory_console(raw_reads, output_to_console ? standard_output::console : standard_output::redirected);

    check(run_dialogue() == 0);

    const auto [first_word, second_word] = model::read_two_words(model::as_text(pieces));
    const model::verdict verdict = model::compare(first_word, second_word);
    check(memory_output() == model::transcript(verdict));
    check(memory_clears() == 1 && memory_writes_before_first_clear() == 0);
    // A console gets each text in a write of its own; anything else gets the
    // whole dialogue in one.
    const std::size_t texts = verdict.result == 3 ? 7 : 8;
    check(memory_writes().size() == (output_to_console ? texts : 1));

    // Free what the run allocated, so libFuzzer's leak check has no cause to run.
    reset_memory_console({}, standard_output::redirected);
    return 0;
}
