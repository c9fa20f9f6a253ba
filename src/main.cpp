// SPDX-License-Identifier: MIT
#include "dialogue.h"

// Arguments are accepted and ignored.
int main()
{
    return run_dialogue();
}
