// Host input turned into window messages, and the focus, active window and
// capture that decide where it goes.
#include <algorithm>
#include <cstdlib>

#include "core/driver.h"
#include "core/state.h"
#include "core/window_internal.h"

namespace platform::core {

namespace {

std::atomic<Queue*> host_queue{nullptr};

Window* top_for_surface(SurfaceId id) {
    for (HWND h : state().desktop_children)
        if (Window* w = find_window(h); w && w->top && w->top->surface_id == id) return w;
    return nullptr;
}

// Input to a window that a modal window disabled is dropped; the window
// that holds the input instead is brought forward.
bool refuse_if_disabled(Window& top) {
    if (top.enabled()) return false;
    for (HWND h : state().desktop_children) {
        Window* o = find_window(h);
        if (o && o->enabled() && o->visible() && o->owner &&
            (o->owner == top.handle || WinIsChild(o->owner, top.handle))) {
            WinSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
            break;
        }
    }
    return true;
}

bool chain_enabled(const Window& w) {
    for (const Window* p = &w; p; p = find_window(p->parent))
        if (!p->enabled()) return false;
    return true;
}

ULONG key_flags(uint32_t mods) {
    ULONG f = 0;
    if (mods & mod_shift) f |= KC_SHIFT;
    if (mods & mod_ctrl) f |= KC_CTRL;
    if (mods & mod_alt) f |= KC_ALT;
    return f;
}

void queue_mouse(Queue& q, Window& target, ULONG msg, Point desktop_pt, uint32_t mods) {
    Rect r = desktop_rect(target);
    QMSG m{target.handle,
           msg,
           MPFROM2SHORT(static_cast<USHORT>(desktop_pt.x - r.x0), static_cast<USHORT>(desktop_pt.y - r.y0)),
           MPFROM2SHORT(0, static_cast<USHORT>(key_flags(mods))),
           static_cast<ULONG>(clock().now()),
           {desktop_pt.x, desktop_pt.y},
           0};
    push_input(q, m);
}

HWND deepest_at(Window& w, Point p) {
    for (HWND c : w.children) {
        Window* cw = find_window(c);
        if (cw && cw->visible() && cw->rect.contains(p.x, p.y))
            return deepest_at(*cw, {p.x - cw->rect.x0, p.y - cw->rect.y0});
    }
    return w.handle;
}

// The second press of a double-click comes as WM_BUTTONnDBLCLK; a third
// starts over.
bool is_double_click(HWND target, int button, Point desk) {
    State::Press& last = state().last_press;
    Millis now = clock().now();
    bool twice = last.window == target && last.button == button && now - last.at <= double_click_ms &&
                 std::abs(desk.x - last.where.x) <= double_click_distance &&
                 std::abs(desk.y - last.where.y) <= double_click_distance;
    last = twice ? State::Press{} : State::Press{target, button, now, desk};
    return twice;
}

void handle_mouse(Queue& q, Window& top, const HostEvent& e) {
    Point desk{top.rect.x0 + e.x, top.rect.y0 + e.y};
    Window* target = find_window(state().capture);
    if (!target) {
        if (e.type == HostEvent::mouse_button && e.down && refuse_if_disabled(top)) return;
        target = find_window(deepest_at(top, {e.x, e.y}));
    }
    if (!target) return;
    if (e.type == HostEvent::mouse_move) {
        queue_mouse(q, *target, WM_MOUSEMOVE, desk, e.mods);
        return;
    }
    if (e.type == HostEvent::mouse_wheel) {
        queue_mouse(q, *target, WM_MOUSEWHEEL, desk, e.mods);
        q.input.back().mp2 = MPFROM2SHORT(static_cast<USHORT>(static_cast<SHORT>(e.wheel)),
                                          static_cast<USHORT>(key_flags(e.mods)));
        return;
    }
    if (!chain_enabled(*target) && !state().capture) return;
    static const ULONG downs[] = {WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN};
    static const ULONG ups[] = {WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP};
    static const ULONG doubles[] = {WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK, WM_BUTTON3DBLCLK};
    int b = std::clamp(e.button, 1, 3) - 1;
    if (e.down && state().active != top.handle) WinSetActiveWindow(HWND_DESKTOP, top.handle);
    ULONG msg = !e.down ? ups[b] : is_double_click(target->handle, b + 1, desk) ? doubles[b] : downs[b];
    queue_mouse(q, *target, msg, desk, e.mods);
}

void handle_key(Queue& q, Window& top, const HostEvent& e) {
    if (refuse_if_disabled(top)) return;
    Window* target = find_window(state().focus);
    if (!target || top_level_of(*target) != &top) target = &top;
    ULONG flags = key_flags(e.mods);
    if (e.ch) flags |= KC_CHAR;
    if (e.vk) flags |= KC_VIRTUALKEY;
    if (!e.down) flags |= KC_KEYUP;
    if (e.repeat) flags |= KC_PREVDOWN;
    QMSG m{target->handle, WM_CHAR, MPFROMSH2CH(static_cast<USHORT>(flags), 1, 0),
           MPFROM2SHORT(e.ch, static_cast<USHORT>(e.vk)), static_cast<ULONG>(clock().now()), {0, 0}, 0};
    push_input(q, m);
}

void handle_event(Queue& q, const HostEvent& e) {
    Window* top = top_for_surface(e.surface);
    if (!top || top->queue != &q) return;
    switch (e.type) {
    case HostEvent::mouse_button:
    case HostEvent::mouse_move:
    case HostEvent::mouse_wheel:
        handle_mouse(q, *top, e);
        break;
    case HostEvent::key:
        handle_key(q, *top, e);
        break;
    case HostEvent::close:
        if (refuse_if_disabled(*top)) break;
        push_input(q, QMSG{top->handle, WM_CLOSE, nullptr, nullptr, static_cast<ULONG>(clock().now()), {0, 0}, 0});
        break;
    case HostEvent::moved:
        set_window_pos(*top, 0, Rect{e.x, e.y, e.x, e.y}, SWP_MOVE, true);
        break;
    case HostEvent::resized:
        set_window_pos(*top, 0, Rect{0, 0, e.width, e.height}, SWP_SIZE, true);
        break;
    case HostEvent::state: {
        ULONG fl = e.new_state == SurfaceState::minimized   ? SWP_MINIMIZE
                   : e.new_state == SurfaceState::maximized ? SWP_MAXIMIZE
                                                            : SWP_RESTORE;
        if (top->top->state != e.new_state) set_window_pos(*top, 0, {}, fl, true);
        break;
    }
    case HostEvent::expose:
        top->top->changed.add(top->top->surface.bounds());
        break;
    case HostEvent::focus:
        if (e.down && state().active != top->handle) WinSetActiveWindow(HWND_DESKTOP, top->handle);
        break;
    case HostEvent::none:
        break;
    }
}

}  // namespace

bool claim_host(Queue& q) {
    Queue* none = nullptr;
    return host_queue.compare_exchange_strong(none, &q);
}

void release_host(Queue& q) {
    Queue* mine = &q;
    host_queue.compare_exchange_strong(mine, nullptr);
}

void pump_host_events(Queue& q) {
    Driver* d = driver();
    if (!d) return;
    HostEvent e;
    while (d->poll_event(e)) handle_event(q, e);
}

void forget_focus_of(HWND hwnd) {
    State& s = state();
    if (s.focus == hwnd) s.focus = 0;
    if (s.active == hwnd) s.active = 0;
    if (s.capture == hwnd) s.capture = 0;
    if (s.last_press.window == hwnd) s.last_press = {};
}

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

BOOL WinSetFocus(HWND, HWND hwndSetFocus) {
    State& s = state();
    Window* w = find_window(hwndSetFocus);
    if (hwndSetFocus && !w) return FALSE;
    HWND old = s.focus;
    if (old == hwndSetFocus) return TRUE;
    s.focus = hwndSetFocus;
    if (find_window(old)) WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwndSetFocus), MPFROMLONG(FALSE));
    if (w) {
        Window* top = top_level_of(*w);
        if (top && s.active != top->handle) {
            HWND was = s.active;
            s.active = top->handle;
            if (find_window(was)) WinSendMsg(was, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(was));
            WinSendMsg(top->handle, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(top->handle));
        }
        if (find_window(hwndSetFocus)) WinSendMsg(hwndSetFocus, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
    }
    return TRUE;
}

HWND WinQueryFocus(HWND) { return find_window(state().focus) ? state().focus : 0; }

// Activating a desktop-level window gives it the focus unless the focus is
// already inside it.
BOOL WinSetActiveWindow(HWND, HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w) return FALSE;
    Window* top = top_level_of(*w);
    if (!top) return FALSE;
    Window* f = find_window(state().focus);
    if (f && top_level_of(*f) == top) {
        state().active = top->handle;
        return TRUE;
    }
    return WinSetFocus(HWND_DESKTOP, top->handle);
}

HWND WinQueryActiveWindow(HWND) { return find_window(state().active) ? state().active : 0; }

BOOL WinSetCapture(HWND, HWND hwnd) {
    if (hwnd && !find_window(hwnd)) return FALSE;
    state().capture = hwnd;
    return TRUE;
}

HWND WinQueryCapture(HWND) { return find_window(state().capture) ? state().capture : 0; }

HWND WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren) {
    if (!pptl) return 0;
    Point p{pptl->x, pptl->y};
    const std::vector<HWND>* list = nullptr;
    if (hwndParent == HWND_DESKTOP) {
        list = &state().desktop_children;
    } else if (Window* w = find_window(hwndParent)) {
        if (!w->rect.offset(-w->rect.x0, -w->rect.y0).contains(p.x, p.y)) return 0;
        list = &w->children;
    } else {
        return 0;
    }
    for (HWND c : *list) {
        Window* cw = find_window(c);
        if (!cw || !cw->visible() || !cw->rect.contains(p.x, p.y)) continue;
        if (!fChildren) return c;
        return deepest_at(*cw, {p.x - cw->rect.x0, p.y - cw->rect.y0});
    }
    return hwndParent == HWND_DESKTOP ? HWND_DESKTOP : hwndParent;
}
