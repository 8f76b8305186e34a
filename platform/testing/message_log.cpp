/*
 * Compares recorded messages with an expected table and, on a difference, prints both lists
 * through the same formatter so they can be read side by side.
 */
#include "testing/message_log.h"

#include <cstdio>

namespace platform::testing {

namespace {
const char* via_name(core::Via v) {
    switch (v) {
    case core::Via::sent:
        return "sent";
    case core::Via::posted:
        return "posted";
    case core::Via::dispatched:
        return "dispatched";
    }
    return "?";
}
}  // namespace

std::string describe(const std::vector<core::SpyRecord>& records) {
    std::string out;
    char line[96];
    for (const auto& r : records) {
        std::snprintf(line, sizeof line, "  %08x 0x%04x %s\n", r.hwnd, r.msg, via_name(r.via));
        out += line;
    }
    return out.empty() ? "  (nothing)\n" : out;
}

::testing::AssertionResult same_sequence(const std::vector<core::SpyRecord>& actual,
                                         const std::vector<Expected>& expected) {
    // Unequal lengths make same false before the loop starts, so expected is not read past its
    // end.
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].hwnd == expected[i].hwnd && actual[i].msg == expected[i].msg &&
               actual[i].via == expected[i].via;
    if (same) return ::testing::AssertionSuccess();
    std::vector<core::SpyRecord> want;
    // Parameters are left null: the comparison covers window, message number and road, and
    // describe prints no more than these.
    for (const auto& e : expected) want.push_back({e.hwnd, e.msg, nullptr, nullptr, e.via});
    return ::testing::AssertionFailure() << "expected:\n" << describe(want) << "actual:\n" << describe(actual);
}

}  // namespace platform::testing
