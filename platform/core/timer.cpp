#include <algorithm>

#include "core/state.h"

using namespace platform;
using namespace platform::core;

namespace {
Queue* timer_queue(HWND hwnd) {
    if (!hwnd) return current_queue();
    Window* w = find_window(hwnd);
    return w && w->queue == current_queue() ? w->queue : nullptr;
}
}  // namespace

// Starting a running timer again replaces its period and starts the new
// period from now.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
    Queue* q = timer_queue(hwnd);
    if (!q) return 0;
    if (!hwnd && idTimer == 0) {
        idTimer = 0x8000;
        while (std::any_of(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return !t.hwnd && t.id == idTimer; }))
            ++idTimer;
    }
    Millis period = std::max<ULONG>(dtTimeout, 1);
    Millis due = platform::clock().now() + period;
    for (Timer& t : q->timers) {
        if (t.hwnd == hwnd && t.id == idTimer) {
            t.period = period;
            t.due = due;
            return idTimer;
        }
    }
    q->timers.push_back({hwnd, idTimer, period, due});
    // A thread asleep without a deadline must learn of the new one.
    wake_queue(*q);
    return idTimer;
}

BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer) {
    Queue* q = timer_queue(hwnd);
    if (!q) return FALSE;
    return std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; }) > 0;
}

ULONG WinGetCurrentTime(HAB hab) { return static_cast<ULONG>(platform::clock().now()); }
