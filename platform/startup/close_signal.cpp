#include "startup/close_signal.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/clock.h"
#include "core/driver.h"
#include "core/queue.h"
#include "core/state.h"
#include "host/closing_signals.h"
#include "host/printable.h"

namespace platform::startup {

namespace {

std::atomic<HWND> main_frame{0};
int wake_pipe[2] = {-1, -1};

// Closes are posted under this lock, and none once `exiting` is set: exit()
// sets it before it destroys what a post uses (the window table, the clock,
// the driver), since those were all made before it was asked to.
std::mutex posting;
bool exiting = false;
bool host_gone = false;

// A program whose display is gone can show nothing and ask nothing: if its
// close has not ended it by then (a box asking whether to save, say), the
// process ends anyway.
constexpr Millis grace_ms = 3000;

// Only a write(), which is safe in a signal handler; the work is done by
// the watcher thread.
void on_signal(int sig) {
    int saved = errno;
    unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = write(wake_pipe[1], &b, 1);
    errno = saved;
}

// Called on the watcher, which blocks the signal.
void die_by(int sig) {
    signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
}

void watch() {
    unsigned char sig;
    while (read(wake_pipe[0], &sig, 1) == 1) {
        // The next one of this kind is not caught: a program that does not
        // close still ends.
        signal(sig, SIG_DFL);
        std::lock_guard lock(posting);
        if (exiting) return;
        HWND frame = main_frame.load();
        // A main frame that is gone has been closed already: the program is
        // on its way out. One that lives but cannot take the close has a
        // queue too full to ever get to it.
        if (frame && !WinPostMsg(frame, WM_CLOSE, nullptr, nullptr) && WinIsWindow(0, frame)) die_by(sig);
    }
}

void stop_posting() {
    std::lock_guard lock(posting);
    exiting = true;
}

[[noreturn]] void end_lost() {
    std::fflush(nullptr);
    _exit(1);
}

void end_lost_at_exit() { end_lost(); }

void on_host_lost(bool can_return) {
    bool closing = false;
    {
        std::lock_guard lock(posting);
        // What the program would finish with is already being destroyed.
        if (exiting) end_lost();
        if (!host_gone) {
            host_gone = true;
            // Runs first in exit() (and quick_exit(), for a program that must
            // not destroy what a thread still uses): the program's own status
            // cannot tell that the display went, and no destructor may touch
            // the dead display.
            std::atexit(end_lost_at_exit);
            std::at_quick_exit(end_lost_at_exit);
            std::thread([] {
                platform::clock().sleep(grace_ms);
                dprintf(STDERR_FILENO, "%s: did not finish closing; ending\n",
                        host::printable_program_name().c_str());
                _exit(1);
            }).detach();
        }
        // Without its main frame the program is already closing.
        HWND frame = main_frame.load();
        closing = frame && WinPostMsg(frame, WM_CLOSE, nullptr, nullptr);
    }
    // Inside a host call that must not be returned to: the close runs as
    // far as it gets without waiting for anything, and the process ends
    // once the program's last words are said.
    if (!can_return && closing) core::dispatch_ready(0);
}

void install() {
    // Made now if they were not yet, so that they outlive stop_posting.
    platform::clock();
    core::state();
    driver();
    std::atexit(stop_posting);
    set_host_lost_handler(on_host_lost);
    if (pipe(wake_pipe) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : host::closing_signals) {
        // Ignored by whoever started us (nohup, a background job): stays so.
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
    // The watcher waits in read() for what the handler writes, so the
    // handler must never run on it: under the thread sanitizer a handler
    // for a thread inside read() waits until read() returns.
    host::ClosingSignalsBlocked not_for_the_watcher;
    std::thread(watch).detach();
}

}  // namespace

void close_main_frame_on_signal(HWND frame) {
    static std::once_flag once;
    HWND none = 0;
    if (!WinIsWindow(0, main_frame.load())) main_frame.store(0);
    main_frame.compare_exchange_strong(none, frame);
    std::call_once(once, install);
}

}  // namespace platform::startup
