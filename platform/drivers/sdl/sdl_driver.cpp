// The SDL driver's life (start-up, with the hints that matter, and
// shutdown) and the desktop it shows windows on.
#include "drivers/sdl/sdl_driver.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "drivers/sdl/sdl_host.h"
#include "drivers/desktop_scale.h"
#include "drivers/sdl/x11_host.h"
#include "drivers/sound/sound.h"
#include "host/closing_signals.h"
#include "host/printable.h"

namespace platform {

std::unique_ptr<Driver> make_sdl_driver(std::string& error) {
    auto d = std::make_unique<sdl::SdlDriver>();
    if (!d->open(error)) return nullptr;
    return d;
}

}  // namespace platform

namespace platform::sdl {

namespace {
bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Xlib's handler runs on any thread, also while the driver is being
// destroyed, so what it needs lives outside the driver.
std::atomic<bool> display_lost{false};
std::atomic<int> lost_wake_fd{-1};
std::atomic<std::thread::id> host_thread;

// True for the one that found out first.
bool lose_display() {
    if (display_lost.exchange(true)) return false;
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "%s: lost the connection to the display %s; closing\n",
                 host::printable_program_name().c_str(), host::printable(name ? name : "").c_str());
    // The thread that drives the host may be waiting on the dead connection.
    if (int fd = lost_wake_fd.load(); fd >= 0) eventfd_write(fd, 1);
    return true;
}

// Called by Xlib, which must not be returned to.
[[noreturn]] void connection_broken() {
    bool first = lose_display();
    if (std::this_thread::get_id() == host_thread.load()) host_lost_here();
    if (first) host_lost();
    // The thread that drives the host ends the process.
    for (;;) pause();
}
}  // namespace

bool SdlDriver::open(std::string& error) {
    // Without a desktop SDL would try the console, or fail obscurely; an
    // explicit SDL_VIDEODRIVER (dummy, kmsdrm) still has its way.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    // Without this the window surface becomes an OpenGL texture: the X
    // window is made again (losing modal-for links), at many times the cost.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Ctrl+C in a terminal ends the program, as it would without SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates a window also reaches it, as on the platform.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    host_thread.store(std::this_thread::get_id());
    if (set("DISPLAY")) {
        x11_on_broken_connection(connection_broken);
        x11_survive_window_errors();
    }
    // Any thread SDL starts leaves the closing signals to ours.
    host::ClosingSignalsBlocked not_for_sdl;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        SDL_Quit();
        return false;
    }
    video_ready_ = true;
    // Text input starts on; only entry fields want it.
    SDL_StopTextInput();
    wake_event_ = SDL_RegisterEvents(1);
    if (wake_event_ == static_cast<Uint32>(-1)) wake_event_ = SDL_USEREVENT;
    keeper_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
    const char* video = SDL_GetCurrentVideoDriver();
    bool on_x = video && std::strcmp(video, "x11") == 0;
    if (on_x && (x_fd_ = x11_connection_fd(keeper_)) >= 0) {
        wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_fd_ < 0) x_fd_ = -1;
        lost_wake_fd.store(wake_fd_);
    }
    if (on_x) {
        x11_own_window(keeper_);
        // For the DestroyNotify of a window another program destroys, which
        // SDL passes on only this way.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        server_events_ = true;
    }

    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        push_interval_ms_ = std::clamp(1000 / mode.refresh_rate, 8, 16);

    double xft = on_x ? x11_xft_dpi() : 0;
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) != 0) hdpi = 0;
    scale_ = choose_scale(std::getenv("GDK_SCALE"), xft, hdpi);
    return true;
}

// Usually run by exit(), after the program has ended.
SdlDriver::~SdlDriver() {
    // SDL is the process's: a driver of a benchmark's own may have ended it.
    if (!video_ready_ || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    // SDL would wait for the server to unmap our windows, for ever. The
    // server threw them away with the connection.
    if (gone()) return;
    for (auto& [id, w] : windows_) release(*w);
    windows_.clear();
    if (keeper_) SDL_DestroyWindow(keeper_);
    // SDL_Quit would destroy what release() left alone, and wait.
    if (!windows_left_) SDL_Quit();
}

// SDL hides a window before it destroys it, and then waits for the server
// to say it was unmapped; of a window destroyed by another program that
// never comes. SDL has seen the unmap before the DestroyNotify, unless the
// window was never shown: what SDL still believes shown is left alone.
void SdlDriver::release(HostWindow& w) {
    if (!w.window) return;
    if (w.destroyed && (SDL_GetWindowFlags(w.window) & SDL_WINDOW_SHOWN))
        windows_left_ = true;
    else
        SDL_DestroyWindow(w.window);
}

bool SdlDriver::gone() {
    if (display_lost.load(std::memory_order_relaxed)) return true;
    if (x_fd_ < 0) return false;
    pollfd p{x_fd_, POLLRDHUP, 0};
    if (poll(&p, 1, 0) != 1 || !(p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL))) return false;
    if (lose_display()) host_lost();
    return true;
}

HostWindow* SdlDriver::find(SurfaceId id) {
    if (gone()) return nullptr;
    auto it = windows_.find(id);
    return it == windows_.end() || it->second->destroyed ? nullptr : it->second.get();
}

HostWindow* SdlDriver::find_x(unsigned long xid) {
    if (!xid) return nullptr;
    for (auto& [id, w] : windows_)
        if (w->xid == xid && !w->destroyed) return w.get();
    return nullptr;
}

// Nothing more is asked of the window: SDL could wait for ever on it. The
// platform closes it as a signal closes the main frame.
void SdlDriver::destroyed_by_host(unsigned long xid) {
    if (!xid) return;
    for (auto& [id, w] : windows_) {
        // Its frame gone and the window not: a window manager that ended
        // has put it back on the root, and SDL swallows that reparenting.
        if (w->parent == xid) w->parent_placed = false;
        if (w->xid != xid || w->destroyed) continue;
        // Sized or moved in the same breath: the close that follows saves
        // where the host's events put it last.
        report_geometry();
        w->destroyed = true;
        std::fprintf(stderr, "%s: another program destroyed one of its windows; closing it\n",
                     host::printable_program_name().c_str());
        if (last_focus_ == id) last_focus_ = 0;
        w->unpushed.clear();
        HostEvent e;
        e.type = HostEvent::destroyed;
        e.surface = id;
        emit(e);
    }
}

// Every X event that places one of the windows or the frame it is in, in
// the order the server sent them.
void SdlDriver::follow(const XPlacement& p) {
    if (p.kind == XPlacement::none) return;
    for (auto& [id, wp] : windows_) {
        HostWindow& w = *wp;
        if (w.destroyed || !p.window) continue;
        if (p.window == w.xid && p.kind == XPlacement::reparented) {
            int x = 0, y = 0;
            bool placed = told_position(w, x, y);
            w.parent = p.to_root ? 0 : p.parent;
            w.in_parent = {p.x, p.y};
            w.parent_at = {0, 0};
            if (!p.to_root && !x11_follow_frame(w.window, p.parent, w.parent_at.x, w.parent_at.y)) {
                // A frame that cannot be followed (gone already, or inside
                // another window): the window is taken to be where it was
                // until the window manager says where it is.
                w.parent_at = {x - p.x, y - p.y};
                w.parent_placed = placed;
            } else {
                w.parent_placed = true;
            }
        } else if (p.window == w.xid && p.synthetic) {
            // The window manager's word on where the window is on the root.
            w.parent_at = {p.x + p.border - w.in_parent.x, p.y + p.border - w.in_parent.y};
            w.parent_placed = true;
        } else if (p.window == w.xid) {
            w.in_parent = {p.x + p.border, p.y + p.border};
        } else if (w.parent && p.window == w.parent) {
            w.parent_at = {p.x + p.border, p.y + p.border};
        } else {
            continue;
        }
        w.geometry_dirty = true;
    }
}

bool SdlDriver::told_position(const HostWindow& w, int& x, int& y) const {
    if (!w.xid || !w.parent_placed) return false;
    x = w.parent_at.x + w.in_parent.x;
    y = w.parent_at.y + w.in_parent.y;
    return true;
}

HostWindow* SdlDriver::find_sdl(Uint32 window_id) {
    auto it = by_sdl_id_.find(window_id);
    return it == by_sdl_id_.end() ? nullptr : find(it->second);
}

SDL_Rect SdlDriver::screen_bounds() const {
    SDL_Rect all{0, 0, 0, 0};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) != 0) continue;
        if (all.w == 0)
            all = b;
        else
            SDL_UnionRect(&all, &b, &all);
    }
    if (all.w == 0) all = {0, 0, 1024, 768};
    return all;
}

Rect SdlDriver::desktop() const {
    SDL_Rect s = screen_bounds();
    return {0, 0, s.w, s.h};
}

// The host counts y down from the top of the screen to the window's top
// edge; the platform counts up from the bottom to the window's bottom edge.
SDL_Rect SdlDriver::to_host(const Rect& r) const {
    SDL_Rect s = screen_bounds();
    return {s.x + r.x0, s.y + s.h - r.y1, std::max(1, r.width()), std::max(1, r.height())};
}

Rect SdlDriver::from_host(int x, int y, int w, int h) const {
    SDL_Rect s = screen_bounds();
    int x0 = x - s.x, y0 = s.h - (y - s.y) - h;
    return {x0, y0, x0 + w, y0 + h};
}

void SdlDriver::beep(unsigned hz, unsigned ms) {
    if (sound::play_tone(hz, ms) || x11_bell(hz, ms)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SdlDriver::alarm(AlarmKind kind) {
    for (const sound::Tone& t : sound::alarm_tones(kind)) beep(t.hz, t.ms);
}

void SdlDriver::set_text_input(bool on) {
    if (on == text_input_ || gone()) return;
    text_input_ = on;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

}  // namespace platform::sdl
