#include "core/queue.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/driver.h"
#include "core/spy.h"
#include "core/state.h"
#include "core/window_internal.h"

namespace platform::core {

std::atomic<Spy*> active_spy{nullptr};

namespace {
thread_local Queue* tl_queue = nullptr;

bool accepts(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    if (filter && m.hwnd != filter && !WinIsChild(m.hwnd, filter)) return false;
    if (first == 0 && last == 0) return true;
    if (first <= last) return m.msg >= first && m.msg <= last;
    return m.msg >= first || m.msg <= last;  // a wrapped range excludes the middle
}

// The owner moves what was posted into its own list, where filters and
// front insertions are easy.
void gather_posted(Queue& q) {
    size_t before = q.local.size();
    q.local.gather(q.posted);
    q.posted_since_look += q.local.size() - before;
}

// What the owner took is reported to the posters now and then, not for
// every message, which would pull a shared line across for each one.
void count_taken(Queue& q) {
    ++q.taken_unpublished;
    if (q.local.empty() || q.taken_unpublished >= 256) {
        q.posted.count_handled(q.taken_unpublished);
        q.taken_unpublished = 0;
    }
}

// The lookup inlined, for the paths every posted message takes.
Window* live_window(HWND hwnd) { return state().windows.find(hwnd); }

bool take_gathered(Queue& q, QMSG& out, HWND filter, ULONG first, ULONG last, bool remove) {
    for (size_t i = 0; i < q.local.size();) {
        const QMSG& m = q.local[i];
        // Messages of a window that is gone are dropped with it.
        if (m.hwnd && !live_window(m.hwnd)) {
            q.local.erase(i);
            count_taken(q);
            continue;
        }
        if (accepts(m, filter, first, last)) {
            out = m;
            if (remove) {
                q.local.erase(i);
                count_taken(q);
            }
            return true;
        }
        ++i;
    }
    return false;
}

// What was gathered is older than anything still in the box, so the box is
// opened only when that runs out, or holds nothing the filter wants: once a
// batch, not once a message, which would fight a busy poster for its lock.
bool take_posted(Queue& q, QMSG& out, HWND filter, ULONG first, ULONG last, bool remove) {
    if (!q.local.empty() && take_gathered(q, out, filter, first, last, remove)) return true;
    if (!q.posted.waiting()) return false;
    gather_posted(q);
    return take_gathered(q, out, filter, first, last, remove);
}

bool take_made_input(Queue& q, QMSG& out, HWND filter, ULONG first, ULONG last, bool remove) {
    for (auto it = q.input.begin(); it != q.input.end();) {
        if (it->hwnd && !find_window(it->hwnd)) {
            it = q.input.erase(it);
            continue;
        }
        if (accepts(*it, filter, first, last)) {
            out = *it;
            if (remove) q.input.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

// Typed ahead, a key is routed only once what came before it has run.
bool take_input(Queue& q, QMSG& out, HWND filter, ULONG first, ULONG last, bool remove) {
    do {
        if (take_made_input(q, out, filter, first, last, remove)) return true;
    } while (take_host_event(q));
    return false;
}

bool take_paint(Queue& q, QMSG& out, HWND filter, ULONG first, ULONG last) {
    std::erase_if(q.needs_paint, [](HWND h) {
        Window* w = find_window(h);
        return !w || w->update.empty();
    });
    for (HWND h : q.needs_paint) {
        if (!is_showing(*find_window(h))) continue;
        // A parent that waits too paints first: it may draw under its children.
        for (Window* p = find_window(find_window(h)->parent); p; p = find_window(p->parent))
            if (!p->update.empty()) h = p->handle;
        QMSG m{h, WM_PAINT, nullptr, nullptr, static_cast<ULONG>(platform::clock().now()), {0, 0}, 0};
        if (accepts(m, filter, first, last)) {
            out = m;
            return true;
        }
    }
    return false;
}

// A timer is due once per period. It is reported, not queued: until its
// WM_TIMER is taken nothing more is owed, and periods missed meanwhile are
// skipped rather than caught up.
bool take_timer(Queue& q, QMSG& out, HWND filter, ULONG first, ULONG last, bool remove) {
    Millis now = platform::clock().now();
    for (Timer& t : q.timers) {
        if (t.due > now) continue;
        QMSG m{t.hwnd, WM_TIMER, MPFROMLONG(t.id), nullptr, static_cast<ULONG>(now), {0, 0}, 0};
        if (!accepts(m, filter, first, last)) continue;
        if (remove) {
            t.due += t.period;
            if (t.due <= now) t.due = now + t.period;
        }
        out = m;
        return true;
    }
    return false;
}

Millis next_deadline(const Queue& q) {
    Millis d = forever;
    for (const Timer& t : q.timers) d = std::min(d, t.due);
    return d;
}

bool take_message(Queue& q, QMSG& m, HWND filter, ULONG first, ULONG last, bool remove) {
    if (take_posted(q, m, filter, first, last, remove)) return true;
    if (q.drives_host) {
        q.host_looked_at = platform::clock().now();
        q.posted_since_look = 0;
    }
    if (take_input(q, m, filter, first, last, remove)) return true;
    if (take_paint(q, m, filter, first, last)) return true;
    return take_timer(q, m, filter, first, last, remove);
}

bool has_posted(Queue& q) { return !q.local.empty() || !q.posted.empty(); }

// Posts from a busy producer arrive faster than a thread can fall asleep and
// be woken again, so look again for a few microseconds before blocking.
// Once something arrives, a moment more lets a busy poster add a few, so
// the reader takes them in one batch instead of one at a time.
bool spin_for_post(Queue& q) {
    auto pause = [] {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    };
    for (int i = 0; i < 200; ++i) {
        if (q.posted.waiting()) {
            for (int j = 0; j < 32; ++j) pause();
            return true;
        }
        pause();
    }
    return false;
}

// While posts stream in, the thread naps for half a millisecond, about half
// the time until the host is looked at again, then takes what came meanwhile
// as one batch: a system call for hundreds of messages, where spinning would
// keep it busy all the time the sender works, napping briefly would wake it
// for every few dozen, and sleeping would make the sender wake it through
// the host for each one.
bool nap_for_post(Queue& q) {
    if (q.posted.waiting()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    return q.posted.waiting();
}

void wait_for_work(Queue& q) {
    Millis deadline = next_deadline(q);
    if (spin_for_post(q)) return;
    // Announce the sleep before the last look, so a post that slips in
    // between is seen either here or by the poster, who then wakes us.
    q.sleeping.store(true, std::memory_order_seq_cst);
    if (has_posted(q)) {
        q.sleeping.store(false);
        return;
    }
    Driver* d = driver();
    if (q.drives_host && d)
        d->wait(platform::clock(), deadline);
    else
        platform::clock().wait_until(deadline, &q.signal);
    q.sleeping.store(false, std::memory_order_seq_cst);
}

bool post(Queue& q, const QMSG& m, bool limited, bool front) {
    if (q.destroyed.load(std::memory_order_acquire)) return false;
    // The owner putting a message back in front (a modal loop handing WM_QUIT
    // out) must come before what it already gathered.
    if (front && std::this_thread::get_id() == q.thread) {
        q.local.push_front(m);
        q.posted.count_added();
        return true;
    }
    if (!q.posted.push(m, limited ? q.capacity : SIZE_MAX)) return false;
    // The box's lock orders the push and the owner's last look before it
    // sleeps, so either the owner sees the message or we see it asleep.
    if (q.sleeping.load(std::memory_order_seq_cst)) wake_queue(q);
    return true;
}

}  // namespace

Queue* current_queue() { return tl_queue; }
Queue* find_queue(HMQ hmq) { return state().queues.find(hmq); }

void wake_queue(Queue& q) {
    Driver* d = driver();
    if (q.drives_host && d)
        d->wake();
    else
        platform::clock().wake(q.signal);
}

void push_input(Queue& q, const QMSG& m) { q.input.push_back(m); }

void note_needs_paint(Queue& q, HWND hwnd) {
    if (std::find(q.needs_paint.begin(), q.needs_paint.end(), hwnd) == q.needs_paint.end())
        q.needs_paint.push_back(hwnd);
}

bool post_unlimited(Queue& q, const QMSG& m, bool front) { return post(q, m, false, front); }

int dispatch_ready(HAB hab, int limit) {
    Queue* q = current_queue();
    if (!q) return 0;
    int n = 0;
    QMSG m;
    while (n < limit && take_message(*q, m, 0, 0, 0, true)) {
        if (m.msg == WM_QUIT) {
            post_unlimited(*q, m, true);
            break;
        }
        WinDispatchMsg(hab, &m);
        ++n;
    }
    flush_surfaces(*q);
    return n;
}

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

HMQ WinCreateMsgQueue(HAB hab, LONG cmsg) {
    if (tl_queue) return tl_queue->handle;
    auto [h, q] = state().queues.create();
    if (!q) return 0;
    q->handle = h;
    q->hab = hab;
    q->thread = std::this_thread::get_id();
    q->capacity = cmsg > 0 ? static_cast<size_t>(cmsg) : default_queue_capacity;
    q->drives_host = claim_host(*q);
    tl_queue = q;
    platform::clock().enter_thread();
    return h;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    Queue* q = find_queue(hmq);
    if (!q || q != tl_queue) return FALSE;
    destroy_windows_of(*q);
    q->destroyed = true;
    release_host(*q);
    tl_queue = nullptr;
    platform::clock().leave_thread();
    state().queues.destroy(hmq);
    return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!hwnd) {
        // A post without a window goes to the caller's own queue.
        if (!tl_queue) return FALSE;
        return WinPostQueueMsg(tl_queue->handle, msg, mp1, mp2);
    }
    QMSG m{hwnd, msg, mp1, mp2, static_cast<ULONG>(platform::clock().now()), {0, 0}, 0};
    bool posted = false;
    state().windows.with(hwnd, [&](Window& w) { posted = w.queue && post(*w.queue, m, msg != WM_QUIT, false); });
    if (posted) spy_record(hwnd, msg, mp1, mp2, Via::posted);
    return posted;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    QMSG m{0, msg, mp1, mp2, static_cast<ULONG>(platform::clock().now()), {0, 0}, 0};
    bool posted = false;
    state().queues.with(hmq, [&](Queue& q) { posted = post(q, m, msg != WM_QUIT, false); });
    if (posted) spy_record(0, msg, mp1, mp2, Via::posted);
    return posted;
}

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
    Queue* q = tl_queue;
    if (!q || !pqmsg) return FALSE;
    for (;;) {
        // While another thread streams posts in, the host is looked at (its
        // events read, changed surfaces shown) once a millisecond, or every
        // few while hundreds arrive between looks, not each time the queue
        // runs dry for a moment: reading the host's events costs system
        // calls, which a sender posting every microsecond would otherwise
        // make the window thread pay for every few messages. Input, paints
        // and timers wait that long at most, well inside a frame.
        if (take_posted(*q, *pqmsg, hwndFilter, first, last, true)) return pqmsg->msg != WM_QUIT;
        Millis interval = q->posted_since_look >= 256 ? 4 : 1;
        bool look = !q->drives_host || platform::clock().now() - q->host_looked_at >= interval;
        if (!look && nap_for_post(*q)) continue;
        flush_surfaces(*q);
        if (take_message(*q, *pqmsg, hwndFilter, first, last, true)) return pqmsg->msg != WM_QUIT;
        flush_surfaces(*q);
        wait_for_work(*q);
    }
}

BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
    Queue* q = tl_queue;
    if (!q || !pqmsg) return FALSE;
    return take_message(*q, *pqmsg, hwndFilter, first, last, fl & PM_REMOVE);
}

MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg) {
    if (!pqmsg) return nullptr;
    Window* w = live_window(pqmsg->hwnd);
    if (!w || w->queue != tl_queue) return nullptr;
    spy_record(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2, Via::dispatched);
    return call_window_proc(*w, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = find_window(hwnd);
    // Sends go straight to the procedure, so only the window's own thread
    // may make them.
    if (!w || w->queue != tl_queue) return nullptr;
    spy_record(hwnd, msg, mp1, mp2, Via::sent);
    return call_window_proc(*w, msg, mp1, mp2);
}
