// A thread's message queue: posted messages, input, the windows waiting for
// a paint, and timers. WM_PAINT and WM_TIMER are never entries here; they
// are made up when the queue is read, so a full queue cannot hold them back.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/driver.h"
#include "core/post_box.h"
#include "pmwin.h"

namespace platform::core {

struct Timer {
    HWND hwnd;
    ULONG id;
    Millis period;
    Millis due;
};

struct Queue {
    HMQ handle = 0;
    HAB hab = 0;
    std::thread::id thread;
    bool drives_host = false;  // this thread pumps the driver

    // Posted messages: the only part other threads touch. Posters reach a
    // queue only through a live window or the queue's handle, under the lock
    // of that table, so the queue cannot go away under them.
    PostBox posted;
    size_t capacity = 0;
    std::atomic<bool> destroyed{false};
    alignas(64) std::atomic<bool> sleeping{false};
    WakeSignal signal;

    // Owner thread only.
    alignas(64) size_t taken_unpublished = 0;
    Backlog local;  // posted messages already gathered
    // Host events read ahead of their turn (to take the window's geometry
    // before a close), not yet made into messages. Each is made into one
    // only when the queue is read that far, so it goes where the messages
    // before it have left the focus.
    std::deque<HostEvent> host_events;
    std::deque<QMSG> input;
    std::vector<HWND> needs_paint;
    std::vector<Timer> timers;
    Millis host_looked_at = ~Millis{0};  // when the host's events were last read
    size_t posted_since_look = 0;
};

constexpr size_t default_queue_capacity = 65536;

// The calling thread's queue, or nullptr.
Queue* current_queue();
Queue* find_queue(HMQ hmq);

// Adds a message made by the platform itself (input, notifications) to the
// owner thread's input list; it is taken after posted messages.
void push_input(Queue& q, const QMSG& m);

// Called by the paint code when a window's update region becomes non-empty.
void note_needs_paint(Queue& q, HWND hwnd);

// Posts without the capacity limit, for WM_QUIT, which must always find room.
// A modal loop hands a WM_QUIT it met back to the front, so the loop outside
// it still sees nothing that was posted after the quit.
bool post_unlimited(Queue& q, const QMSG& m, bool front = false);

void wake_queue(Queue& q);

// Runs the thread's get/dispatch loop until done() holds. Returns false when
// it met WM_QUIT, which it has posted again for the loop outside it.
template <typename Done>
bool modal_loop(HAB hab, Done done);

// Dispatches everything that can run now without waiting (posted, input,
// paints, expired timers). Returns how many messages it dispatched.
int dispatch_ready(HAB hab, int limit = 1 << 20);

}  // namespace platform::core

namespace platform::core {

template <typename Done>
bool modal_loop(HAB hab, Done done) {
    Queue* q = current_queue();
    QMSG m;
    bool quit = false;
    while (!done()) {
        if (!WinGetMsg(hab, &m, 0, 0, 0)) {
            quit = true;
            break;
        }
        WinDispatchMsg(hab, &m);
    }
    if (quit && q) post_unlimited(*q, m, true);
    return !quit;
}

}  // namespace platform::core
