// SPDX-License-Identifier: MIT
// Preloaded into the program by the tests: every write to standard output or
// to a terminal takes at most STRINGVERGLEICH_WRITE_LIMIT bytes, as a pipe or
// a terminal may, so the program has to write the rest itself.

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" ssize_t write(int file, const void* bytes, size_t count)
{
    using write_function = ssize_t (*)(int, const void*, size_t);
    static const auto real_write = reinterpret_cast<write_function>(dlsym(RTLD_NEXT, "write"));
    static const char* const limit_text = std::getenv("STRINGVERGLEICH_WRITE_LIMIT");
    const size_t limit = limit_text != nullptr ? std::strtoul(limit_text, nullptr, 10) : 0;
    if (limit > 0 && count > limit && (file == STDOUT_FILENO || isatty(file) != 0))
        count = limit;
    return real_write(file, bytes, count);
}
