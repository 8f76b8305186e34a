/*
 * Supplies the time and the blocking waits, either from the steady clock or from a counter that
 * moves on request. A real wait sleeps on the signal's own condition variable, while virtual waits
 * share one mutex and one condition variable and list themselves as waiters. Each virtual
 * operation that may leave all participants blocked checks again whether time can jump. In both, a
 * raised signal stays set until a wait consumes it, so a wake sent early is not lost.
 */
#include "core/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

namespace {

thread_local bool tl_participant = false;

class RealClock : public Clock {
public:
    Millis now() const override {
        auto d = std::chrono::steady_clock::now() - start_;
        return static_cast<Millis>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }

    bool wait_until(Millis deadline, WakeSignal* signal) override {
        // The value of forever does not fit the signed millisecond count; 0 stands in, and no
        // branch below uses it.
        auto until = start_ + std::chrono::milliseconds(deadline == forever ? 0 : deadline);
        if (!signal) {
            if (deadline == forever) {
                for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
            }
            std::this_thread::sleep_until(until);
            return false;
        }
        std::unique_lock lock(signal->mutex);
        auto raised = [&] { return signal->raised.load(std::memory_order_acquire); };
        if (deadline == forever)
            signal->cv.wait(lock, raised);
        else
            signal->cv.wait_until(lock, until, raised);
        // Reads and clears in one step, so a wake that arrives right at the deadline still returns
        // true.
        return signal->raised.exchange(false, std::memory_order_acq_rel);
    }

    void wake(WakeSignal& signal) override {
        {
            // Without the lock, a wake could fall between a waiter's test of the flag and its
            // sleep, and be missed.
            std::lock_guard lock(signal.mutex);
            signal.raised.store(true, std::memory_order_release);
        }
        signal.cv.notify_one();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Never destroyed: detached workers (a probe of a drive that hangs) may
// still read the time while exit() runs the destructors.
std::unique_ptr<Clock>& current() {
    static auto* c = new std::unique_ptr<Clock>(make_real_clock());
    return *c;
}

}  // namespace

std::unique_ptr<Clock> make_real_clock() { return std::make_unique<RealClock>(); }

Clock& clock() { return *current(); }
// Destroys the previous clock, so no thread may still be waiting on it or hold a reference to it.
void set_clock(std::unique_ptr<Clock> c) { current() = std::move(c); }

Millis VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool VirtualClock::wait_until(Millis deadline, WakeSignal* signal) {
    std::unique_lock lock(mutex_);
    if (signal && signal->raised.exchange(false)) return true;
    if (now_ >= deadline) return false;
    // Lives on this thread's stack, so its pointer must leave waiters_ before the function
    // returns.
    Waiter self{deadline, signal, tl_participant};
    waiters_.push_back(&self);
    // This thread may be the last to block; the jump can reach its own deadline, which the loop
    // tests before sleeping.
    maybe_run_ahead_locked();
    bool woken = false;
    for (;;) {
        if (signal && signal->raised.exchange(false)) {
            woken = true;
            break;
        }
        if (now_ >= deadline) break;
        cv_.wait(lock);
    }
    std::erase(waiters_, &self);
    return woken;
}

void VirtualClock::wake(WakeSignal& signal) {
    std::lock_guard lock(mutex_);
    signal.raised.store(true);
    // All waiters share cv_, so waking just one could pick a thread this signal is not for.
    cv_.notify_all();
}

void VirtualClock::add_participant() {
    std::lock_guard lock(mutex_);
    ++participants_;
}

void VirtualClock::adopt_participant() { tl_participant = true; }

void VirtualClock::leave_thread() {
    std::lock_guard lock(mutex_);
    if (tl_participant) {
        tl_participant = false;
        --participants_;
    }
    // One participant fewer can mean that all the others are now blocked.
    maybe_run_ahead_locked();
}

void VirtualClock::advance(Millis ms) {
    std::lock_guard lock(mutex_);
    now_ += ms;
    cv_.notify_all();
}

void VirtualClock::set_run_ahead(bool on) {
    std::lock_guard lock(mutex_);
    run_ahead_ = on;
    maybe_run_ahead_locked();
}

void VirtualClock::set_stuck(int threads) {
    std::lock_guard lock(mutex_);
    stuck_ = threads;
    maybe_run_ahead_locked();
}

bool VirtualClock::all_idle() const {
    std::lock_guard lock(mutex_);
    int blocked = 0;
    for (const Waiter* w : waiters_) {
        if (w->signal && w->signal->raised.load()) return false;
        if (w->deadline != forever) return false;
        if (w->participant) ++blocked;
    }
    return blocked >= participants_;
}

// Jumps to the earliest deadline once every participant is blocked and none
// of them has been woken; a woken waiter is about to run and may post or
// start a timer that changes what the next deadline is.
void VirtualClock::maybe_run_ahead_locked() {
    if (!run_ahead_ || participants_ == 0) return;
    int blocked = 0;
    Millis earliest = forever;
    for (const Waiter* w : waiters_) {
        if (w->signal && w->signal->raised.load()) return;
        if (w->participant) ++blocked;
        earliest = std::min(earliest, w->deadline);
    }
    // With 3 participants, 1 stuck and 2 blocked until 500 and 800, time 200 becomes 500. A
    // deadline already reached holds the clock until its waiter has run and left the list.
    if (blocked + stuck_ < participants_ || earliest == forever || earliest <= now_) return;
    now_ = earliest;
    cv_.notify_all();
}

}  // namespace platform
