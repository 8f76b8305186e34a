// Records the messages a set of windows receive, so a test can compare them
// with a table and print what really happened when they differ.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "core/spy.h"

namespace platform::testing {

// The flags of an expected row: how the message came (one road, or several
// where either will do), which of its parameters to compare, and whether it
// may be missing.
enum How : unsigned {
    sent = 1u << 0,
    posted = 1u << 1,
    dispatched = 1u << 2,
    mp1 = 1u << 3,  // the whole of mp1
    mp2 = 1u << 4,
    mp1_short1 = 1u << 5,  // one half of it: WM_COMMAND's command, WM_CONTROL's id
    mp1_short2 = 1u << 6,  // WM_CONTROL's notify code
    mp2_short1 = 1u << 7,
    mp2_short2 = 1u << 8,
    optional = 1u << 9,  // the row may be missing
};

// A row's mp1 or mp2: a number or handle, or an MPARAM as the platform's
// macros make it. A half is taken from it as from the message, so a row
// that compares only WM_CONTROL's notify code gives MPFROM2SHORT(0, code).
struct Param {
    uintptr_t value = 0;
    constexpr Param() = default;
    template <typename T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    constexpr Param(T v) : value(static_cast<uintptr_t>(v)) {}
    Param(MPARAM mp) : value(reinterpret_cast<uintptr_t>(mp)) {}
};

// A row of an expected sequence: {frame, WM_COMMAND, posted | mp1_short1, IDM_EXIT}.
struct Expected {
    HWND hwnd;
    ULONG msg;
    unsigned how;
    Param mp1{};
    Param mp2{};
};

class MessageLog : public core::Spy {
public:
    MessageLog() { core::active_spy.store(this); }
    ~MessageLog() override { core::active_spy.store(nullptr); }

    // Only messages of these windows are kept; none named means all.
    void watch(HWND hwnd) {
        std::lock_guard lock(mutex_);
        watched_.insert(hwnd);
    }
    // Only these message numbers are kept; none named means all.
    void only(std::initializer_list<ULONG> msgs) {
        std::lock_guard lock(mutex_);
        kept_.insert(msgs);
    }
    // Ignore a message number altogether (mouse moves, say).
    void ignore(ULONG msg) {
        std::lock_guard lock(mutex_);
        ignored_.insert(msg);
    }

    void record(const core::SpyRecord& r) override {
        std::lock_guard lock(mutex_);
        if (!watched_.empty() && !watched_.count(r.hwnd)) return;
        if (!kept_.empty() && !kept_.count(r.msg)) return;
        if (ignored_.count(r.msg)) return;
        records_.push_back(r);
    }

    std::vector<core::SpyRecord> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        records_.clear();
    }
    // Only what came through one road.
    std::vector<core::SpyRecord> via(core::Via v) const {
        std::vector<core::SpyRecord> out;
        for (const auto& r : records())
            if (r.via == v) out.push_back(r);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::set<HWND> watched_;
    std::set<ULONG> kept_;
    std::set<ULONG> ignored_;
    std::vector<core::SpyRecord> records_;
};

// WM_SIZE, BM_SETCHECK, WM_USER+3, or the number in hex.
std::string message_name(ULONG msg);
std::string describe(const std::vector<core::SpyRecord>& records);
// The first difference is named by its index in both lists and by the
// messages' names, then both lists follow. An optional row is skipped when
// the record in its place is not it.
::testing::AssertionResult same_sequence(const std::vector<core::SpyRecord>& actual,
                                         const std::vector<Expected>& expected);

}  // namespace platform::testing
