// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>

// A property that fails ends the run, so that libFuzzer keeps the input.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}
