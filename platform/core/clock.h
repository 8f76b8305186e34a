// The platform's one clock. Timers, DosSleep, the C-runtime sleep and the
// drive-query timeout all read and wait on it, so tests can swap in a virtual
// clock and a two-minute countdown takes no real time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Milliseconds since the clock started.
using Millis = uint64_t;
constexpr Millis forever = ~Millis{0};

// What a blocked thread waits for besides its deadline. Set from any thread
// with Clock::wake().
struct WakeSignal {
    std::atomic<bool> raised{false};
    std::mutex mutex;
    std::condition_variable cv;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual Millis now() const = 0;

    // Blocks until now() >= deadline or the signal is raised. Consumes the
    // signal and returns true when it was raised.
    virtual bool wait_until(Millis deadline, WakeSignal* signal) = 0;
    virtual void wake(WakeSignal& signal) = 0;

    void sleep(Millis ms) {
        Millis t = now();
        wait_until(ms >= forever - t ? forever : t + ms, nullptr);
    }

    // Threads whose waits decide when a virtual clock may run ahead: every
    // thread with a message queue and every thread the platform started.
    // A thread that starts another counts it in before it exists
    // (add_participant), so the clock cannot run ahead in the gap; the new
    // thread then adopts that count and leaves when it ends.
    virtual void add_participant() {}
    virtual void adopt_participant() {}
    virtual void leave_thread() {}
    void enter_thread() {
        add_participant();
        adopt_participant();
    }
};

std::unique_ptr<Clock> make_real_clock();

// A clock that only moves when told to, or, with run-ahead on, when every
// participating thread is blocked on it: then it jumps to the earliest
// deadline. A thread blocked with no deadline at all only counts as idle.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(bool run_ahead = true) : run_ahead_(run_ahead) {}

    Millis now() const override;
    bool wait_until(Millis deadline, WakeSignal* signal) override;
    void wake(WakeSignal& signal) override;
    void add_participant() override;
    void adopt_participant() override;
    void leave_thread() override;

    void advance(Millis ms);
    void set_run_ahead(bool on);
    // Participants a test knows to be stuck where the clock cannot see them
    // (a system call it made hang): run-ahead counts them as blocked.
    void set_stuck(int threads);
    // True when every participant is blocked, none has a deadline and none
    // has been woken: nothing will ever happen again by itself.
    bool all_idle() const;

private:
    void maybe_run_ahead_locked();

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    Millis now_ = 0;
    bool run_ahead_;
    int participants_ = 0;
    int stuck_ = 0;
    struct Waiter {
        Millis deadline;
        WakeSignal* signal;
        bool participant;
    };
    std::vector<Waiter*> waiters_;
};

// The clock the platform uses; real unless a test installed another.
Clock& clock();
void set_clock(std::unique_ptr<Clock> c);

// Registers the calling thread with the clock for its lifetime.
class ClockThread {
public:
    ClockThread() { clock().enter_thread(); }
    ~ClockThread() { clock().leave_thread(); }
    ClockThread(const ClockThread&) = delete;
    ClockThread& operator=(const ClockThread&) = delete;
};

}  // namespace platform
