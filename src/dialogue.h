// SPDX-License-Identifier: MIT
#pragma once

// The whole program: clears the console, asks for two words, says which is
// greater and where they first differ, and waits for Return. Returns the exit
// status.
int run_dialogue();
