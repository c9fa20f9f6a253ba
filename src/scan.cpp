// SPDX-License-Identifier: MIT
#include "scan.h"

#include "scan_blocks.h"

namespace {

// The build defines this as 1 when the target has vector registers for the
// block tests, as x86-64 and aarch64 have, and as 0 elsewhere.
constexpr bool scan_in_vectors = STRINGVERGLEICH_SCAN_IN_VECTORS != 0;

const char* skip_white_space_blocks(const char* from, const char* end)
{
    if constexpr (scan_in_vectors)
        return vector_blocks::skip_white_space(from, end);
    else
        return word_blocks::skip_white_space(from, end);
}

const char* skip_word_byte_blocks(const char* from, const char* end)
{
    if constexpr (scan_in_vectors)
        return vector_blocks::skip_word_bytes(from, end);
    else
        return word_blocks::skip_word_bytes(from, end);
}

} // namespace

const char* skip_white_space(const char* from, const char* end)
{
    from = skip_white_space_blocks(from, end);
    while (from != end && is_white_space(*from))
        ++from;
    return from;
}

const char* find_word_stop(const char* from, const char* end)
{
    from = skip_word_byte_blocks(from, end);
    while (from != end && !stops_word(*from))
        ++from;
    return from;
}
