// SPDX-License-Identifier: MIT
#include "memory_console.h"

#include "console.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

struct memory_console {
    std::vector<std::string> raw_reads;
    std::size_t next_read = 0;
    bool output_is_console = false;
    std::vector<std::string> writes;
    int raw_reads_made = 0;
    int clears = 0;
    int writes_before_first_clear = -1;
};

memory_console& console()
{
    static memory_console the_console;
    return the_console;
}

} // namespace

void reset_memory_console(std::vector<std::string> raw_reads, standard_output output)
{
    console() = memory_console{};
    console().raw_reads = std::move(raw_reads);
    console().output_is_console = output == standard_output::console;
}

std::vector<std::string> const& memory_writes()
{
    return console().writes;
}

std::string memory_output()
{
    std::string joined;
    for (const std::string& write : console().writes)
        joined += write;
    return joined;
}

int memory_raw_reads_made()
{
    return console().raw_reads_made;
}

int memory_clears()
{
    return console().clears;
}

int memory_writes_before_first_clear()
{
    return console().writes_before_first_clear;
}

read_outcome read_input(char* buffer, std::size_t capacity, std::size_t* count)
{
    memory_console& state = console();
    ++state.raw_reads_made;
    if (state.next_read == state.raw_reads.size())
        return read_outcome::ended;
    std::string& entry = state.raw_reads[state.next_read];
    if (entry.empty()) {
        ++state.next_read;
        return read_outcome::got_nothing;
    }
    const std::size_t delivered = std::min(entry.size(), capacity);
    std::memcpy(buffer, entry.data(), delivered);
    entry.erase(0, delivered);
    if (entry.empty())
        ++state.next_read;
    *count = delivered;
    return read_outcome::got_bytes;
}

void write_output(const char* bytes, std::size_t count)
{
    console().writes.emplace_back(bytes, count);
}

bool output_is_console()
{
    return console().output_is_console;
}

void clear_console()
{
    memory_console& state = console();
    if (state.clears++ == 0)
        state.writes_before_first_clear = static_cast<int>(state.writes.size());
}
