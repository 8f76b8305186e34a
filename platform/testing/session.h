// A headless session for tests: a virtual screen and clock, the calling
// thread's anchor block and queue, input injection, screenshots, and a
// watchdog that fails a test stuck where nothing can answer it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/clock.h"
#include "core/surface.h"
#include "drivers/headless/headless_driver.h"
#include "pmwin.h"

namespace platform::testing {

struct SessionOptions {
    int screen_width = 1024;
    int screen_height = 768;
    bool run_ahead = true;
    LONG queue_capacity = 0;  // 0: the platform's default
    // Real seconds a test may spend inside the session before the watchdog
    // fails it; it also fails it at once when nothing at all can happen.
    int watchdog_seconds = 60;
};

class HeadlessSession {
public:
    explicit HeadlessSession(SessionOptions options = {});
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    HAB hab() const { return hab_; }
    HMQ hmq() const { return hmq_; }
    VirtualClock& clock() { return *clock_; }
    HeadlessDriver& driver() { return *driver_; }

    // Dispatches until nothing is ready: no posted message, input, paint or
    // expired timer. Returns how many messages ran.
    int run_until_idle();
    // Moves the clock forward, running every timer that falls due on the way
    // at its own time.
    void advance(Millis ms);
    // Runs the message loop until `done` holds or WM_QUIT arrives.
    template <typename Done>
    bool run_until(Done done);

    // Input, at window coordinates of `hwnd`, through the driver.
    void mouse_down(HWND hwnd, int x, int y, int button = 1, uint32_t mods = 0);
    void mouse_up(HWND hwnd, int x, int y, int button = 1, uint32_t mods = 0);
    void mouse_move(HWND hwnd, int x, int y);
    void click(HWND hwnd, int x, int y, int button = 1, uint32_t mods = 0);
    void double_click(HWND hwnd, int x, int y);
    // repeat: a key already down (held, or told again by the host).
    void key(HWND hwnd, uint32_t vk, uint8_t ch = 0, uint32_t mods = 0, bool down = true, bool repeat = false);
    void press(HWND hwnd, uint32_t vk, uint32_t mods = 0);  // down and up
    // A character key with modifiers, down and up: Ctrl+C is chord(h, 'c', mod_ctrl).
    void chord(HWND hwnd, uint8_t ch, uint32_t mods);
    void type(HWND hwnd, const std::string& text);
    // What a host window manager does of its own: gives the keyboard to the
    // window's surface (or takes it away), moves it (desktop x, y of its
    // lower left corner).
    void host_focus(HWND hwnd, bool gained = true);
    void host_move(HWND hwnd, int x, int y);
    // Input told while the program is busy: what `input` tells the host
    // of is all there before the program reads any of it.
    void typed_ahead(const std::function<void()>& input);

    // The window's pixels, cut from its desktop-level window's buffer.
    Surface capture(HWND hwnd) const;
    Surface screen() const { return driver_->screen(); }
    bool screenshot(HWND hwnd, const std::string& path) const;
    bool screenshot(const std::string& path) const;

    // Set by the watchdog when it had to end a stuck wait.
    bool watchdog_fired() const { return watchdog_fired_; }

private:
    void watch();
    void tell(const HostEvent& e);
    SurfaceId surface_of(HWND hwnd, int& dx, int& dy) const;
    // An event of the pointer at window coordinates of `hwnd`.
    HostEvent pointer_at(HWND hwnd, int x, int y, HostEvent::Type type) const;
    void mouse_button(HWND hwnd, int x, int y, int button, uint32_t mods, bool down);

    VirtualClock* clock_;
    HeadlessDriver* driver_;
    HAB hab_ = 0;
    HMQ hmq_ = 0;
    SessionOptions options_;
    std::mutex stop_mutex_;
    std::condition_variable stop_cv_;
    bool stop_ = false;
    bool typing_ahead_ = false;
    std::atomic<bool> watchdog_fired_{false};
    std::thread watchdog_;
};

template <typename Done>
bool HeadlessSession::run_until(Done done) {
    QMSG m;
    while (!done()) {
        if (!WinGetMsg(hab_, &m, 0, 0, 0)) return false;
        WinDispatchMsg(hab_, &m);
    }
    return true;
}

}  // namespace platform::testing
