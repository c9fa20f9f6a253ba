// SPDX-License-Identifier: MIT
// Must not compile: a format that lacks its "%d" (FENCED_CASE 1) or holds two
// (2). format_fence_test builds it and finds the check named in the error.
#include "text_output.h"

void write_a_fenced_format(text_output* output)
{
#if FENCED_CASE == 1
    write_format(output, one_number_format("Ab dem Zeichen"), 3);
#else
    write_format(output, one_number_format("Ab dem %d. und %d. Zeichen"), 3);
#endif
}
