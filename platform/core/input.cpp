// Host input turned into window messages, and the focus, active window and
// capture that decide where it goes.
#include <algorithm>
#include <cstdlib>
#include <deque>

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

// The desktop-level window that owns this one, or nullptr.
Window* top_level_of_owner(const Window& w) {
    Window* o = find_window(w.owner);
    return o ? top_level_of(*o) : nullptr;
}

bool owned_by(const Window& o, const Window& top) {
    return o.owner && (o.owner == top.handle || WinIsChild(o.owner, top.handle));
}

// The modal window that holds the input a disabled window would have had:
// the innermost one open for it (through the windows owned in turn), or
// the innermost one of all, as a system-modal box is for every window.
Window* blocker_of(const Window& top) {
    const std::vector<HWND>& modal = state().modal_windows;
    Window* any = nullptr;
    for (auto it = modal.rbegin(); it != modal.rend(); ++it) {
        Window* m = find_window(*it);
        if (!m || !m->visible() || !m->enabled() || m->queue != top.queue) continue;
        if (!any) any = m;
        Window* o = m;
        for (int depth = 0; o && depth < 16; ++depth, o = top_level_of_owner(*o))
            if (owned_by(*o, top)) return m;
    }
    return any;
}

// A pull-down menu is never active: the keys stay with the menu that
// opened it, in its frame.
bool is_popup(const Window& top) { return top.top && top.top->kind == SurfaceKind::popup; }

// The host gave a window the keyboard, or the user clicked it. A window a
// modal one disables is not activated: the modal window comes forward
// instead, with its focus where it was.
void activate_from_host(Window& top) {
    if (is_popup(top)) return;
    if (top.enabled()) {
        if (state().active != top.handle) WinSetActiveWindow(HWND_DESKTOP, top.handle);
        return;
    }
    if (Window* m = blocker_of(top)) WinSetWindowPos(m->handle, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
}

bool chain_enabled(const Window& w) {
    for (const Window* p = &w; p; p = find_window(p->parent))
        if (!p->enabled()) return false;
    return true;
}

// Makes a desktop-level window the active one. The one that stops being
// active keeps in mind where its focus was (`old_focus`, the focus before
// the change).
void set_active(Window& top, HWND old_focus) {
    State& s = state();
    if (s.active == top.handle) return;
    HWND was = s.active;
    if (Window* w = find_window(was); w && w->top && old_focus && (old_focus == was || WinIsChild(old_focus, was)))
        w->top->focus_save = old_focus;
    s.active = top.handle;
    if (find_window(was)) WinSendMsg(was, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(was));
    WinSendMsg(top.handle, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(top.handle));
}

ULONG key_flags(uint32_t mods) {
    ULONG f = 0;
    if (mods & mod_shift) f |= KC_SHIFT;
    if (mods & mod_ctrl) f |= KC_CTRL;
    if (mods & mod_alt) f |= KC_ALT;
    return f;
}

// A modifier whose release went to another program is not held any more
// once an event comes without it.
void forget_modifiers_let_go(uint32_t mods, uint32_t except = 0) {
    static constexpr std::pair<uint32_t, uint32_t> modifiers[] = {
        {VK_ALT, mod_alt}, {VK_CTRL, mod_ctrl}, {VK_SHIFT, mod_shift}};
    std::vector<uint32_t>& held = state().keys_down;
    for (auto [vk, bit] : modifiers)
        if (vk != except && !(mods & bit)) std::erase(held, vk);
}

// Whether a release ends a press with no other key pressed in between
// (Alt alone enters the menu; Alt after Alt+letter does not). A press of a
// key already down, or one the host marks as such, is a repeat, or the
// host telling again of a key held while the keyboard moved between
// windows: it starts nothing. Nor does a release the host tells as the
// keyboard leaves a window.
bool lone_release(const HostEvent& e) {
    State& s = state();
    uint32_t key = e.vk ? e.vk : 0x10000 + e.ch;
    forget_modifiers_let_go(e.mods, key);
    auto held = std::find(s.keys_down.begin(), s.keys_down.end(), key);
    if (!e.down) {
        bool lone = held != s.keys_down.end() && s.lone_key == key && !e.repeat;
        if (held != s.keys_down.end()) s.keys_down.erase(held);
        s.lone_key = 0;
        return lone;
    }
    bool fresh = held == s.keys_down.end() && !e.repeat;
    if (held == s.keys_down.end()) s.keys_down.push_back(key);
    if (fresh)
        s.lone_key = key;
    else if (s.lone_key != key)
        s.lone_key = 0;
    return false;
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
    forget_modifiers_let_go(e.mods);
    Point desk{top.rect.x0 + e.x, top.rect.y0 + e.y};
    Window* target = find_window(state().capture);
    if (!target) {
        if (e.type == HostEvent::mouse_button && e.down && !top.enabled()) {
            activate_from_host(top);
            return;
        }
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
    if (e.down) {
        state().lone_key = 0;
        activate_from_host(top);
    }
    ULONG msg = !e.down ? ups[b] : is_double_click(target->handle, b + 1, desk) ? doubles[b] : downs[b];
    queue_mouse(q, *target, msg, desk, e.mods);
}

// Keys go to the focus window, whichever of the program's surfaces the
// host gave them to: a window manager may hand the keyboard to the owner
// of a box that has just closed, or to a window a modal one disables.
void handle_key(Queue& q, Window& top, const HostEvent& e) {
    bool lone = lone_release(e);
    if (!top.enabled()) activate_from_host(top);
    Window* target = find_window(state().focus);
    Window* focus_top = target ? top_level_of(*target) : nullptr;
    if (!focus_top || focus_top->queue != &q || !focus_top->enabled()) target = top.enabled() ? &top : nullptr;
    if (!target) return;
    ULONG flags = key_flags(e.mods);
    if (e.ch) flags |= KC_CHAR;
    if (e.vk) flags |= KC_VIRTUALKEY;
    if (!e.down) flags |= KC_KEYUP;
    if (e.repeat && e.down) flags |= KC_PREVDOWN;
    if (lone) flags |= KC_LONEKEY;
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
        if (!top->enabled()) {
            activate_from_host(*top);
            break;
        }
        push_input(q, QMSG{top->handle, WM_CLOSE, nullptr, nullptr, static_cast<ULONG>(clock().now()), {0, 0}, 0});
        break;
    case HostEvent::destroyed:
        // Closed even under a modal box, as a signal closes the main frame:
        // the window can never be shown again.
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
        present_whole(*top->top);
        break;
    case HostEvent::focus:
        state().lone_key = 0;
        if (e.down) activate_from_host(*top);
        break;
    case HostEvent::none:
        break;
    }
}

}  // namespace

ModalWindow::ModalWindow(HWND hwnd) : hwnd_(hwnd) { state().modal_windows.push_back(hwnd); }
ModalWindow::~ModalWindow() { std::erase(state().modal_windows, hwnd_); }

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
    while (d->poll_event(e)) q.host_events.push_back(e);
}

void take_host_geometry() {
    Queue* q = current_queue();
    if (!q || !q->drives_host) return;
    pump_host_events(*q);
    auto geometry = [](const HostEvent& e) {
        return e.type == HostEvent::moved || e.type == HostEvent::resized || e.type == HostEvent::state;
    };
    std::deque<HostEvent> told, rest;
    told.swap(q->host_events);
    for (const HostEvent& e : told) {
        if (geometry(e))
            handle_event(*q, e);
        else
            rest.push_back(e);
    }
    q->host_events.insert(q->host_events.begin(), rest.begin(), rest.end());
}

// One event at a time, as before each the program has handled what came
// before it: the driver makes the next of the host's events with what the
// platform has since told it (a state it set, the text input it turned on).
bool take_host_event(Queue& q) {
    HostEvent e;
    if (!q.host_events.empty()) {
        e = q.host_events.front();
        q.host_events.pop_front();
    } else if (Driver* d = driver(); !q.drives_host || !d || !d->poll_event(e)) {
        return false;
    }
    handle_event(q, e);
    return true;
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
        if (Window* top = top_level_of(*w)) set_active(*top, old);
        if (find_window(hwndSetFocus)) WinSendMsg(hwndSetFocus, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
    }
    return TRUE;
}

HWND WinQueryFocus(HWND) { return find_window(state().focus) ? state().focus : 0; }

// Activating a desktop-level window gives the focus back to the window in
// it that had it last, unless the focus is already inside.
BOOL WinSetActiveWindow(HWND, HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w) return FALSE;
    Window* top = top_level_of(*w);
    if (!top) return FALSE;
    Window* f = find_window(state().focus);
    if (f && top_level_of(*f) == top) {
        set_active(*top, f->handle);
        return TRUE;
    }
    HWND back = top->top ? top->top->focus_save : 0;
    Window* b = find_window(back);
    if (!b || top_level_of(*b) != top || !is_showing(*b) || !chain_enabled(*b)) back = top->handle;
    return WinSetFocus(HWND_DESKTOP, back);
}

HWND WinQueryActiveWindow(HWND) { return find_window(state().active) ? state().active : 0; }

BOOL WinSetCapture(HWND, HWND hwnd) {
    if (hwnd && !find_window(hwnd)) return FALSE;
    state().capture = hwnd;
    return TRUE;
}

HWND WinQueryCapture(HWND) { return find_window(state().capture) ? state().capture : 0; }
