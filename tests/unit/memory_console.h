// SPDX-License-Identifier: MIT
#pragma once

// A platform for tests and fuzzing: standard input replays a script of raw
// reads, and standard output is recorded write by write.

#include <string>
#include <vector>

// Whether standard output is a console, which gets each text at once, or is
// redirected to a file or pipe.
enum class standard_output { console, redirected };

// Each entry of raw_reads is what one raw read delivers; an empty entry is a
// console read that delivers nothing (Ctrl-D). After the last entry the input
// has ended. A read with less room than its entry gets the front of it and
// leaves the rest for the next read, as a pipe does.
void reset_memory_console(std::vector<std::string> raw_reads, standard_output output);

std::vector<std::string> const& memory_writes(); // one entry per raw write
std::string memory_output();                     // all writes, joined
int memory_raw_reads_made();
int memory_clears();
int memory_writes_before_first_clear();
