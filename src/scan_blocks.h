// SPDX-License-Identifier: MIT
#pragma once

// Skipping whole blocks of scan_block_size raw bytes, in two shapes: in the
// compiler's vector types, 16 bytes a lane set, and in 64-bit words, which
// any C++ compiler has. Both give the same answers for every input. The
// program uses the one its target runs fastest (the build chooses); the unit
// tests check each shape that the compiler can build, on every host.

inline constexpr int scan_block_size = 64;

// Steps from `from` over whole runs of step bytes while passes holds for
// them; the shapes below are made of it.
template <typename RunTest> const char* skip_runs(const char* from, const char* end, int step, RunTest passes)
{
    // Less than one run left: end - step would point before the bytes.
    if (end - from < step)
        return from;
    const char* const last_run = end - step;
    while (from <= last_run && passes(from))
        from += step;
    return from;
}

// Each function steps from `from` a block at a time while a whole block lies
// before end and all its bytes pass the test, and returns where it stopped:
// at the first block that holds a byte that fails it, or where less than a
// block is left.
namespace vector_blocks {

// Skips blocks of white space.
const char* skip_white_space(const char* from, const char* end);
// Skips blocks without a byte that stops a word.
const char* skip_word_bytes(const char* from, const char* end);

} // namespace vector_blocks

namespace word_blocks {

const char* skip_white_space(const char* from, const char* end);
const char* skip_word_bytes(const char* from, const char* end);

} // namespace word_blocks
