/*
 * Runs a program's windows on the calling thread against a virtual clock and a headless driver,
 * while a second thread watches for waits that never end. Input methods build a host event in the
 * coordinates of the window's surface and hand it to tell, which injects it and dispatches until
 * nothing is ready, so the program has normally reacted when they return. Time moves from timer to
 * timer in advance. The clock and driver are installed before the queue exists and replaced only
 * after it is gone.
 */
#include "testing/session.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/queue.h"
#include "core/window.h"
#include "testing/png.h"

namespace platform::testing {

HeadlessSession::HeadlessSession(SessionOptions options) : options_(options) {
    auto clock = std::make_unique<VirtualClock>(options.run_ahead);
    // set_clock takes over the clock, so the session keeps a plain pointer, as it does for the
    // driver below.
    clock_ = clock.get();
    set_clock(std::move(clock));
    auto driver = std::make_unique<HeadlessDriver>(options.screen_width, options.screen_height);
    driver_ = driver.get();
    set_driver(std::move(driver));
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, options.queue_capacity);
    // Started last, because watch reads the clock and the queue handle as soon as it runs.
    watchdog_ = std::thread([this] { watch(); });
}

// The watchdog must be joined before anything is torn down, since it uses both the clock and the
// queue.
HeadlessSession::~HeadlessSession() {
    {
        std::lock_guard lock(stop_mutex_);
        stop_ = true;
    }
    stop_cv_.notify_all();
    watchdog_.join();
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    set_driver(nullptr);
    set_clock(make_real_clock());
}

// Fails the test when every thread waits for something that cannot come (a
// modal box with nobody to answer it), or when the test runs far too long;
// then ends the wait with WM_QUIT so the test can finish and report.
void HeadlessSession::watch() {
    using namespace std::chrono;
    // Real time, as the virtual clock may stand still in just the waits this has to catch.
    auto start = steady_clock::now();
    int idle_checks = 0;
    for (;;) {
        {
            std::unique_lock lock(stop_mutex_);
            // Serves as the pause between checks and as the way out: the destructor's notify ends
            // it early, and the predicate also sees a stop set before the wait began.
            if (stop_cv_.wait_for(lock, milliseconds(20), [this] { return stop_; })) return;
        }
        // Counts idle checks in a row; a single busy one starts the count again. At 20 ms each,
        // 150 of them make the three seconds.
        idle_checks = clock_->all_idle() ? idle_checks + 1 : 0;
        // Three seconds of nothing at all: a loaded machine can keep a
        // thread the clock does not know of (a drive worker, the host) from
        // running for a good part of a second.
        bool stuck = idle_checks >= 150;
        bool slow = steady_clock::now() - start > seconds(options_.watchdog_seconds);
        if (!stuck && !slow) continue;
        watchdog_fired_ = true;
        ADD_FAILURE() << (stuck ? "the test waits for something that cannot happen (a modal window nobody answers?)"
                                : "the test ran longer than the watchdog allows");
        if (core::Queue* q = core::find_queue(hmq_))
            core::post_unlimited(*q, QMSG{0, WM_QUIT, nullptr, nullptr, 0, {0, 0}, 0}, true);
        // Both measures start afresh, so a later wait that also gets stuck is reported and ended
        // in its turn.
        idle_checks = 0;
        start = steady_clock::now();
    }
}

int HeadlessSession::run_until_idle() { return core::dispatch_ready(hab_); }

// From 100, advance(50) with a timer due at 120 stops at 120, dispatches, then goes on to 150 and
// dispatches again. The timers are read anew on each pass, because a handler may start or stop
// some.
void HeadlessSession::advance(Millis ms) {
    Millis end = clock_->now() + ms;
    run_until_idle();
    for (;;) {
        Millis now = clock_->now();
        Millis next = end;
        if (core::Queue* q = core::current_queue())
            for (const core::Timer& t : q->timers) next = std::min(next, std::max(t.due, now));
        // An overdue timer was raised to now above, so the clock never steps back; such a pass
        // only dispatches.
        if (next > now) clock_->advance(next - now);
        run_until_idle();
        if (clock_->now() >= end) break;
    }
}

void HeadlessSession::tell(const HostEvent& e) {
    driver_->inject(e);
    if (!typing_ahead_) run_until_idle();
}

// While the flag is set, tell only injects, so two keys pressed in `input` are both waiting before
// the single dispatch at the end.
void HeadlessSession::typed_ahead(const std::function<void()>& input) {
    typing_ahead_ = true;
    input();
    typing_ahead_ = false;
    run_until_idle();
}

// Gives the window's surface and the offset of its corner within it: a window at desktop 110, 220
// in a top-level window at 100, 200 gives 10 and 20. On failure it returns 0 and leaves dx and dy
// alone, so callers set them to 0 first.
SurfaceId HeadlessSession::surface_of(HWND hwnd, int& dx, int& dy) const {
    core::Window* w = core::find_window(hwnd);
    if (!w) return 0;
    core::Window* top = core::top_level_of(*w);
    if (!top || !top->top) return 0;
    Rect r = core::desktop_rect(*w);
    dx = r.x0 - top->rect.x0;
    dy = r.y0 - top->rect.y0;
    return top->top->surface_id;
}

HostEvent HeadlessSession::pointer_at(HWND hwnd, int x, int y, HostEvent::Type type) const {
    int dx = 0, dy = 0;
    HostEvent e;
    e.type = type;
    // Must come before x and y are set, as it fills in dx and dy.
    e.surface = surface_of(hwnd, dx, dy);
    e.x = x + dx;
    e.y = y + dy;
    return e;
}

void HeadlessSession::mouse_button(HWND hwnd, int x, int y, int button, uint32_t mods, bool down) {
    HostEvent e = pointer_at(hwnd, x, y, HostEvent::mouse_button);
    e.button = button;
    e.mods = mods;
    e.down = down;
    tell(e);
}

void HeadlessSession::mouse_down(HWND hwnd, int x, int y, int button, uint32_t mods) {
    mouse_button(hwnd, x, y, button, mods, true);
}

void HeadlessSession::mouse_up(HWND hwnd, int x, int y, int button, uint32_t mods) {
    mouse_button(hwnd, x, y, button, mods, false);
}

void HeadlessSession::mouse_move(HWND hwnd, int x, int y) { tell(pointer_at(hwnd, x, y, HostEvent::mouse_move)); }

void HeadlessSession::click(HWND hwnd, int x, int y, int button, uint32_t mods) {
    mouse_down(hwnd, x, y, button, mods);
    mouse_up(hwnd, x, y, button, mods);
}

// The virtual clock stands still between the two clicks.
void HeadlessSession::double_click(HWND hwnd, int x, int y) {
    click(hwnd, x, y);
    click(hwnd, x, y);
}

void HeadlessSession::key(HWND hwnd, uint32_t vk, uint8_t ch, uint32_t mods, bool down, bool repeat) {
    int dx = 0, dy = 0;
    HostEvent e;
    e.type = HostEvent::key;
    e.surface = surface_of(hwnd, dx, dy);
    e.vk = vk;
    e.ch = ch;
    e.mods = mods;
    e.down = down;
    e.repeat = repeat;
    tell(e);
}

void HeadlessSession::press(HWND hwnd, uint32_t vk, uint32_t mods) {
    key(hwnd, vk, 0, mods, true);
    key(hwnd, vk, 0, mods, false);
}

void HeadlessSession::chord(HWND hwnd, uint8_t ch, uint32_t mods) {
    key(hwnd, 0, ch, mods, true);
    key(hwnd, 0, ch, mods, false);
}

// Each byte is one key down and up with no modifiers, even for a capital letter.
void HeadlessSession::type(HWND hwnd, const std::string& text) {
    for (unsigned char c : text) {
        key(hwnd, 0, c, 0, true);
        key(hwnd, 0, c, 0, false);
    }
}

void HeadlessSession::host_focus(HWND hwnd, bool gained) {
    int dx = 0, dy = 0;
    HostEvent e;
    e.type = HostEvent::focus;
    e.surface = surface_of(hwnd, dx, dy);
    e.down = gained;
    tell(e);
}

void HeadlessSession::host_move(HWND hwnd, int x, int y) {
    int dx = 0, dy = 0;
    HostEvent e;
    e.type = HostEvent::moved;
    e.surface = surface_of(hwnd, dx, dy);
    // Passed on unchanged, since these are desktop coordinates and not the window's own.
    e.x = x;
    e.y = y;
    tell(e);
}

Surface HeadlessSession::capture(HWND hwnd) const {
    Surface out;
    core::Window* w = core::find_window(hwnd);
    if (!w) return out;
    core::Window* top = core::top_level_of(*w);
    if (!top || !top->top) return out;
    // Moves the desktop rectangle into the coordinates of the top-level window's buffer. Parts of
    // the window outside that buffer are not copied in the loop below.
    Rect r = core::desktop_rect(*w).offset(-top->rect.x0, -top->rect.y0);
    const Surface& s = top->top->surface;
    out.resize(r.width(), r.height(), 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            if (s.bounds().contains(r.x0 + x, r.y0 + y)) out.row(y)[x] = s.at(r.x0 + x, r.y0 + y);
    return out;
}

// A capture without width or height makes write_png return false before it opens the file.
bool HeadlessSession::screenshot(HWND hwnd, const std::string& path) const { return write_png(capture(hwnd), path); }
bool HeadlessSession::screenshot(const std::string& path) const { return write_png(screen(), path); }

}  // namespace platform::testing
