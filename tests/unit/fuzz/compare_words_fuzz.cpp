// SPDX-License-Identifier: MIT
// compare_words on any two zero-terminated words of up to 19 bytes against
// the model. The first byte chooses where the fuzzer's bytes split into the
// two words.

#include "check.h"
#include "compare_words.h"
#include "model.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr std::size_t longest_word = 19;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char* const bytes = reinterpret_cast<const char*>(data) + 1;
    const std::size_t available = size - 1;
    const std::size_t first_length = std::min(static_cast<std::size_t>(data[0] % (longest_word + 1)), available);
    const std::size_t second_length = std::min(available - first_length, longest_word);

    // Exactly sized, so the sanitizer sees any read past a terminator.
    std::string first(bytes, first_length);
    std::string second(bytes + first_length, second_length);

    std::int32_t position = -1;
    const int result = compare_words(first.c_str(), second.c_str(), &position);

    const model::verdict expected = model::compare(model::before_zero(first), model::before_zero(second));
    check(result == expected.result && position == expected.position);
    return 0;
}
