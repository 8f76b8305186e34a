// Records the messages a set of windows receive, so a test can compare them
// with a table and print what really happened when they differ.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/spy.h"

namespace platform::testing {

struct Expected {
    HWND hwnd;
    ULONG msg;
    core::Via via;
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
    // Ignore a message number altogether (mouse moves, say).
    void ignore(ULONG msg) {
        std::lock_guard lock(mutex_);
        ignored_.insert(msg);
    }

    void record(const core::SpyRecord& r) override {
        std::lock_guard lock(mutex_);
        if (!watched_.empty() && !watched_.count(r.hwnd)) return;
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
    std::set<ULONG> ignored_;
    std::vector<core::SpyRecord> records_;
};

std::string describe(const std::vector<core::SpyRecord>& records);
::testing::AssertionResult same_sequence(const std::vector<core::SpyRecord>& actual,
                                         const std::vector<Expected>& expected);

}  // namespace platform::testing
