// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// One raw write as the platform made it: the bytes it took, none when it
// failed; interrupted when a signal came before it wrote anything.
struct write_attempt {
    std::size_t written;
    bool interrupted;
};

// Writes all count bytes through write_some, however few each call takes. An
// interrupted call is made again. A call that fails, or takes nothing, ends
// the text, which is then lost: a stream that takes nothing must not hold the
// program in a loop. A call that claims more than it was given ends it too,
// as it would otherwise send the rest of memory after the text.
template <typename WriteSome> void write_all(const char* bytes, std::size_t count, WriteSome write_some)
{
    while (count > 0) {
        const write_attempt attempt = write_some(bytes, count);
        if (attempt.interrupted)
            continue;
        if (attempt.written == 0 || attempt.written > count)
            return;
        bytes += attempt.written;
        count -= attempt.written;
    }
}
