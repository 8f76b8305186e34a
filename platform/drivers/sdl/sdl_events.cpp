// Host events into the platform's HostEvents, waiting for them, and waking
// the wait from other threads.
#include <sys/eventfd.h>

#include <algorithm>
#include <climits>

#include "drivers/host_wait.h"
#include "drivers/sdl/sdl_host.h"
#include "drivers/sdl/sdl_keys.h"
#include "drivers/sdl/x11_host.h"

namespace platform::sdl {

void SdlDriver::wake() {
    // One wake-up pending is enough however many threads post.
    if (wake_pending_.exchange(true)) return;
    if (wake_fd_ >= 0) {
        eventfd_write(wake_fd_, 1);
        return;
    }
    SDL_Event e{};
    e.type = wake_event_;
    if (SDL_PushEvent(&e) != 1) wake_pending_.store(false);
}

bool SdlDriver::poll_event(HostEvent& e) {
    if (events_.empty()) pump();
    push_due();
    if (events_.empty()) return false;
    e = events_.front();
    events_.pop_front();
    return true;
}

// Presents still waiting for their turn bound the sleep, so nothing drawn
// stays unseen for longer than a refresh. On X the connection and the wake
// descriptor are waited on together, and a connection the server closed
// is seen here, before SDL would read from it.
void SdlDriver::wait(Clock& clock, Millis deadline) {
    push_due();
    if (!events_.empty()) return;
    if (x_fd_ < 0) {
        wait_in_sdl(clock, deadline);
        return;
    }
    for (;;) {
        bool lost = gone();
        // Events SDL or Xlib already hold would not wake the poll.
        if (!lost && (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x11_events_queued(keeper_))) {
            pump();
            return;
        }
        Millis now = clock.now();
        if (deadline != forever && now >= deadline) return;
        int timeout = host_wait_timeout(now, deadline, lost ? -1 : ms_to_next_push());
        HostWait woke = wait_on_host(wake_fd_, wake_pending_, lost ? -1 : x_fd_, timeout);
        if (woke == HostWait::woken || woke == HostWait::failed) return;
        if (woke == HostWait::host) {
            if (gone()) return;
            pump();
            push_due();
            if (!events_.empty()) return;
            continue;
        }
        push_due();
    }
}

void SdlDriver::wait_in_sdl(Clock& clock, Millis deadline) {
    for (;;) {
        Millis now = clock.now();
        if (deadline != forever && now >= deadline) return;
        long long timeout = deadline == forever ? -1 : static_cast<long long>(std::min<Millis>(deadline - now, INT_MAX));
        int push_in = ms_to_next_push();
        if (push_in >= 0 && (timeout < 0 || push_in < timeout)) timeout = push_in;
        SDL_Event ev;
        int got = timeout < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, static_cast<int>(timeout));
        if (got) {
            translate(ev);
            pump();
            push_due();
            return;
        }
        push_due();
    }
}

void SdlDriver::pump() {
    if (gone()) return;
    SDL_PumpEvents();
    see_destroys_ahead();
    SDL_Event batch[32];
    int n;
    while ((n = SDL_PeepEvents(batch, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        for (int i = 0; i < n; ++i) translate(batch[i]);
    flush_held_key();
    report_geometry();
}

// SDL has read every X event before the first is translated, and a window
// another program destroyed is gone from the server by then: asked for
// anything on behalf of the events before its DestroyNotify (a new surface
// for an expose), it would answer with errors. The platform still hears of
// the destroy in its turn.
void SdlDriver::see_destroys_ahead() {
    int n = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
    if (n <= 0) return;
    std::vector<SDL_Event> ahead(static_cast<size_t>(n));
    n = SDL_PeepEvents(ahead.data(), n, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
    for (int i = 0; i < n; ++i)
        if (HostWindow* w = find_x(x11_destroyed_window(ahead[i].syswm.msg))) w->server_lost = true;
}

void SdlDriver::translate(const SDL_Event& ev) {
    // One comes before what SDL makes of each X event, so it must not count
    // as something in between (a key press and its text, a focus and the
    // keys told with it).
    if (ev.type == SDL_SYSWMEVENT) {
        follow(x11_placement(ev.syswm.msg));
        destroyed_by_host(x11_destroyed_window(ev.syswm.msg));
        unsigned long keys_to = x11_key_window(ev.syswm.msg);
        server_key_ = keys_to != 0;
        if (keys_to) key_xid_ = keys_to;
        wm_state_set(x11_wm_state_window(ev.syswm.msg));
        return;
    }
    if (ev.type == SDL_TEXTINPUT) {
        text_event(ev.text);
        return;
    }
    flush_held_key();
    // SDL tells of keys by itself too: as the keyboard leaves a window it
    // lets go of every key held, and as it arrives presses those still
    // held. Those keys are not pressed or let go now, however soon they
    // come after a real one (typed ahead, or a box opened by a key).
    bool pressed_now = !server_events_ || server_key_;
    server_key_ = false;
    if (ev.type == wake_event_) {
        wake_pending_.store(false);
        return;
    }
    switch (ev.type) {
    case SDL_WINDOWEVENT:
        if (HostWindow* w = find_sdl(ev.window.windowID)) window_event(*w, ev.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
        mouse_event(ev);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key_event(ev.key, pressed_now);
        break;
    default:
        break;
    }
}

void SdlDriver::emit_state(HostWindow& w, SurfaceState s) {
    HostEvent e;
    e.type = HostEvent::state;
    e.surface = w.id;
    e.new_state = s;
    emit(e);
    // The platform now places the window where it thinks that state puts
    // it; the host's placement follows, and wins.
    w.known_valid = false;
    w.geometry_dirty = true;
}

void SdlDriver::minimized_by_host(HostWindow& w) {
    w.minimize_pending = false;
    w.before_minimized = w.state;
    w.state = SurfaceState::minimized;
    emit_state(w, w.state);
}

void SdlDriver::wm_state_set(unsigned long xid) {
    HostWindow* w = find_x(xid);
    if (!w || !w->minimize_pending) return;
    w->minimize_pending = false;
    if (w->visible && w->state != SurfaceState::minimized && x11_iconic(w->window)) minimized_by_host(*w);
}

void SdlDriver::window_event(HostWindow& w, const SDL_WindowEvent& ev) {
    HostEvent e;
    e.surface = w.id;
    switch (ev.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        // An expose carries no rectangle: show everything again.
        if (fresh_surface(w) && w.pixels) {
            w.unpushed.assign(1, SDL_Rect{0, 0, w.pixels->w, w.pixels->h});
            push(w);
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        w.surface_stale = true;
        w.geometry_dirty = true;
        break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
        w.geometry_dirty = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // SDL reports every unmap as a minimise; only one the window
        // manager calls iconic is, now or once it says so.
        if (w.ignore_minimize) {
            w.ignore_minimize = false;
        } else if (w.visible && w.state != SurfaceState::minimized) {
            w.minimize_pending = !x11_iconic(w.window);
            if (!w.minimize_pending) minimized_by_host(w);
        }
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        w.wm_maximized = true;
        if (w.state != SurfaceState::maximized) {
            w.state = SurfaceState::maximized;
            emit_state(w, w.state);
        }
        break;
    case SDL_WINDOWEVENT_SHOWN:
        w.minimize_pending = false;
        // On X a window the user brings back from the task list is only
        // shown again: SDL reports no restore.
        if (w.ignore_shown) {
            w.ignore_shown = false;
        } else if (w.state == SurfaceState::minimized && w.visible) {
            w.state = w.before_minimized;
            emit_state(w, w.state);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (w.state == SurfaceState::minimized && w.visible) {
            w.state = w.before_minimized;
            emit_state(w, w.state);
        } else if (w.wm_maximized) {
            w.wm_maximized = false;
            if (w.state == SurfaceState::maximized) {
                w.state = SurfaceState::normal;
                emit_state(w, w.state);
            }
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // A move or size the host made just before is told first, so that
        // what the close saves is where the window is.
        report_geometry();
        e.type = HostEvent::close;
        emit(e);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        e.type = HostEvent::focus;
        e.down = ev.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        if (e.down) last_focus_ = w.id;
        emit(e);
        break;
    default:
        break;
    }
}

// Many host moves and sizes (a drag, a configure burst) come out as one
// move and one size, of where the window ended up.
void SdlDriver::report_geometry() {
    for (auto& [id, wp] : windows_) {
        HostWindow& w = *wp;
        if (!w.geometry_dirty || w.destroyed) continue;
        w.geometry_dirty = false;
        int x = 0, y = 0, width = 0, height = 0;
        host_position(w, x, y);
        SDL_GetWindowSize(w.window, &width, &height);
        SDL_Rect expect = to_host(w.known);
        if (w.known_valid && x == expect.x && y == expect.y && width == expect.w && height == expect.h) continue;
        // Compared in the platform's terms: a host window that grows down
        // keeps its top, but its bottom edge moves.
        Rect now = from_host(x, y, width, height);
        bool sized = !w.known_valid || width != expect.w || height != expect.h;
        bool moved = !w.known_valid || now.x0 != w.known.x0 || now.y0 != w.known.y0;
        HostEvent e;
        e.surface = id;
        if (sized) {
            e.type = HostEvent::resized;
            e.width = width;
            e.height = height;
            emit(e);
        }
        if (moved) {
            e.type = HostEvent::moved;
            e.x = now.x0;
            e.y = now.y0;
            emit(e);
        }
        w.known = now;
        w.known_valid = true;
    }
}

// Keys go where SDL has its keyboard focus. Before SDL has taken the focus
// in (it can be late to, and tells the keys of that moment with no
// window), they go to the window of ours the server sent them to, then to
// the last one that had the keyboard: typed ahead, none is lost.
SurfaceId SdlDriver::surface_for(Uint32 window_id) {
    if (HostWindow* w = find_sdl(window_id)) return w->id;
    if (HostWindow* w = find_x(key_xid_)) return w->id;
    return find(last_focus_) ? last_focus_ : 0;
}

void SdlDriver::mouse_event(const SDL_Event& ev) {
    Uint32 window_id = ev.type == SDL_MOUSEMOTION ? ev.motion.windowID
                       : ev.type == SDL_MOUSEWHEEL ? ev.wheel.windowID
                                                   : ev.button.windowID;
    HostWindow* w = find_sdl(window_id);
    if (!w) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(w->window, &width, &height);
    HostEvent e;
    e.surface = w->id;
    e.mods = platform_mods(static_cast<uint16_t>(SDL_GetModState()));
    auto at = [&](int x, int y) {
        e.x = x;
        e.y = height - 1 - y;
    };
    switch (ev.type) {
    case SDL_MOUSEMOTION:
        e.type = HostEvent::mouse_move;
        at(ev.motion.x, ev.motion.y);
        // Only the latest position of a run of moves matters.
        if (!events_.empty() && events_.back().type == HostEvent::mouse_move && events_.back().surface == e.surface)
            events_.back() = e;
        else
            emit(e);
        return;
    case SDL_MOUSEWHEEL: {
        int amount = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        if (amount == 0) return;
        e.type = HostEvent::mouse_wheel;
        e.wheel = amount;
        at(ev.wheel.mouseX, ev.wheel.mouseY);
        emit(e);
        return;
    }
    default:
        break;
    }
    // Left, right, middle are the platform's buttons 1, 2, 3.
    int button = ev.button.button == SDL_BUTTON_LEFT    ? 1
                 : ev.button.button == SDL_BUTTON_RIGHT ? 2
                 : ev.button.button == SDL_BUTTON_MIDDLE ? 3
                                                        : 0;
    if (!button) return;
    e.type = HostEvent::mouse_button;
    e.button = button;
    e.down = ev.type == SDL_MOUSEBUTTONDOWN;
    at(ev.button.x, ev.button.y);
    // While a button is down the window keeps the mouse, outside it too.
    uint32_t bit = 1u << button;
    if (e.down) {
        if (button == 1) press_at_ = {ev.button.x, ev.button.y};
        if (!buttons_down_) SDL_CaptureMouse(SDL_TRUE);
        buttons_down_ |= bit;
    } else if (buttons_down_ & bit) {
        buttons_down_ &= ~bit;
        if (!buttons_down_) SDL_CaptureMouse(SDL_FALSE);
    }
    emit(e);
}

}  // namespace platform::sdl
