#include "controls/close_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace platform::controls {

namespace {

std::atomic<HWND> main_frame{0};
int wake_pipe[2] = {-1, -1};

// Only a write(), which is safe in a signal handler; the work is done by
// the watcher thread.
void on_signal(int sig) {
    unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = write(wake_pipe[1], &b, 1);
}

void die_by(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
}

void watch() {
    unsigned char sig;
    while (read(wake_pipe[0], &sig, 1) == 1) {
        HWND frame = main_frame.load();
        // The next one is not caught: a program that does not close still ends.
        signal(sig, SIG_DFL);
        if (!frame || !WinPostMsg(frame, WM_CLOSE, nullptr, nullptr)) die_by(sig);
    }
}

void install() {
    if (pipe(wake_pipe) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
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

}  // namespace platform::controls
