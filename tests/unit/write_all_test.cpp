// SPDX-License-Identifier: MIT
#include "write_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What each raw write in turn does: take up to that many bytes, or fail, or
// be interrupted before it writes, or take them all and claim one more.
constexpr long long fails = -1;
constexpr long long interrupted = -2;
constexpr long long claims_one_more = -3;

TEST(WriteAll, EveryPlatformWritesTextsOutInFullOrLosesThem)
{
    const std::string text = "Erstes Wort eingeben: ";
    const struct {
        const char* name;
        std::vector<long long> writes;
        std::size_t written;
        std::size_t calls;
    } cases[] = {
        {"all at once", {1000}, text.size(), 1},
        {"a byte a write", std::vector<long long>(text.size(), 1), text.size(), text.size()},
        {"7 bytes a write", {7, 7, 7, 7}, text.size(), 4},
        {"interrupted, then made again", {interrupted, interrupted, 1000}, text.size(), 3},
        {"fails at once", {fails}, 0, 1},
        {"fails after some", {5, fails}, 5, 2},
        {"takes nothing", {0}, 0, 1},
        {"takes nothing after some", {5, 0}, 5, 2},
        {"claims more than it was given", {claims_one_more, 1000}, text.size(), 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::string delivered;
        std::size_t calls = 0;
        write_all(text.data(), text.size(), [&](const char* bytes, std::size_t count) {
            const long long script = calls < row.writes.size() ? row.writes[calls] : fails;
            ++calls;
            if (script == interrupted)
                return write_attempt{0, true};
            if (script == claims_one_more) {
                delivered.append(bytes, count);
                return write_attempt{count + 1, false};
            }
            if (script < 0)
                return write_attempt{0, false};
            const std::size_t taken = std::min(count, static_cast<std::size_t>(script));
            delivered.append(bytes, taken);
            return write_attempt{taken, false};
        });
        EXPECT_EQ(delivered, text.substr(0, row.written));
        EXPECT_EQ(calls, row.calls);
    }
}

} // namespace
