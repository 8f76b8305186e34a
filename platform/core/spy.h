// A hook that sees every message sent, posted and dispatched, so tests can
// state expected message sequences as tables. Nothing is recorded without one.
#pragma once

#include <atomic>

#include "pmwin.h"

namespace platform::core {

enum class Via { sent, posted, dispatched };

struct SpyRecord {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    Via via;
};

class Spy {
public:
    virtual ~Spy() = default;
    // Any thread: posts come from everywhere.
    virtual void record(const SpyRecord& r) = 0;
};

extern std::atomic<Spy*> active_spy;

inline void spy_record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, Via via) {
    if (Spy* s = active_spy.load(std::memory_order_relaxed)) s->record({hwnd, msg, mp1, mp2, via});
}

}  // namespace platform::core
