// Position, size, z-order, visibility and the enabled state of windows.
#include <algorithm>
#include <cstdint>

#include "core/driver.h"
#include "core/state.h"
#include "core/window_internal.h"

namespace platform::core {

namespace {
// Moves the window within its sibling list, whose front is the topmost window. With A, B, C in the
// list, placing C behind A gives A, C, B. A sibling that is not in the list leaves the insertion
// point at the front.
void restack(Window& w, HWND behind) {
    std::vector<HWND>* list = sibling_list(w.parent);
    if (!list) return;
    // Must come before any iterator is taken, since erasing would invalidate it.
    std::erase(*list, w.handle);
    auto at = list->begin();
    if (behind == HWND_BOTTOM) {
        at = list->end();
    } else if (behind != HWND_TOP) {
        auto it = std::find(list->begin(), list->end(), behind);
        if (it != list->end()) at = it + 1;
    }
    list->insert(at, w.handle);
    // The host is told only when a top-level window ends up in front; other changes of order stay
    // in the list.
    if (w.top && list->front() == w.handle)
        if (Driver* d = driver()) d->raise(w.top->surface_id);
}

// What a child uncovered or covered in its parent must be drawn again.
void expose_in_parent(const Window& w, const Rect& r) {
    // A desktop-level window has no parent window here whose contents need repainting.
    if (is_desktop_level(w)) return;
    if (Window* p = find_window(w.parent)) {
        RECTL rl{r.x0, r.y0, r.x1, r.y1};
        WinInvalidateRect(p->handle, &rl, TRUE);
    }
}
}  // namespace

// shown_on_host holds what the driver was last told, so repeated calls do nothing. Without a
// driver the flag stays untouched, and a later call can still show the surface.
void sync_surface_visibility(Window& w) {
    if (!w.top) return;
    Driver* d = driver();
    if (!d) return;
    bool show = w.visible();
    if (show == w.top->shown_on_host) return;
    w.top->shown_on_host = show;
    d->show_surface(w.top->surface_id, show);
    if (show) present_whole(*w.top);
}

namespace {

// The largest buffer a desktop-level window gets: an X window's sides stop
// at 32767, and no stored or asked-for size may cost more memory than a few
// large screens.
constexpr int largest_side = 32767;
constexpr long long most_pels = 64ll << 20;

Rect within_surface_limits(Rect r) {
    int cx = std::clamp(r.width(), 0, largest_side), cy = std::clamp(r.height(), 0, largest_side);
    if (static_cast<long long>(cx) * cy > most_pels) cy = static_cast<int>(most_pels / cx);
    return Rect{r.x0, r.y0, r.x0 + cx, r.y0 + cy};
}

// A desktop-level window may change a placement before it is made
// (WM_ADJUSTWINDOWPOS; a frame keeps its minimum size and its title bar on
// the screen). False when the window went meanwhile.
bool adjust_placement(HWND h, Window& w, Rect& wanted, ULONG& fl, bool from_host) {
    if (!w.top || (fl & SWP_NOADJUST) || !(fl & (SWP_MOVE | SWP_SIZE))) return true;
    LONG x = (fl & SWP_MOVE) ? wanted.x0 : w.rect.x0, y = (fl & SWP_MOVE) ? wanted.y0 : w.rect.y0;
    LONG cx = (fl & SWP_SIZE) ? wanted.width() : w.width(), cy = (fl & SWP_SIZE) ? wanted.height() : w.height();
    SWP swp{fl, cy, cx, y, x, 0, h, 0, 0};
    WinSendMsg(h, WM_ADJUSTWINDOWPOS, &swp, MPFROMLONG(from_host ? 1 : 0));
    if (!find_window(h)) return false;
    if (swp.x != x || swp.y != y) fl |= SWP_MOVE;
    if (swp.cx != cx || swp.cy != cy) fl |= SWP_SIZE;
    auto edge = [](LONG from, LONG size) {
        return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(from) + std::max(0, size), INT32_MIN, INT32_MAX));
    };
    wanted = Rect{swp.x, swp.y, edge(swp.x, swp.cx), edge(swp.y, swp.cy)};
    return true;
}

}  // namespace

// The one place a window's placement changes, whether the program or the
// host's window manager asked for it.
bool set_window_pos(Window& w, HWND behind, Rect wanted, ULONG fl, bool from_host) {
    HWND h = w.handle;
    Rect old = w.rect;
    bool was_visible = w.visible();
    Driver* d = driver();
    ULONG state_change = 0;  // the SWP_MINIMIZE, SWP_MAXIMIZE or SWP_RESTORE made

    if (w.top && (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))) {
        TopLevel& t = *w.top;
        SurfaceState was = t.state;
        if (t.state == SurfaceState::normal) t.restore = w.rect;
        if (fl & SWP_MINIMIZE) {
            t.state = SurfaceState::minimized;
            w.style = (w.style | WS_MINIMIZED) & ~WS_MAXIMIZED;
        } else if (fl & SWP_MAXIMIZE) {
            t.state = SurfaceState::maximized;
            w.style = (w.style | WS_MAXIMIZED) & ~WS_MINIMIZED;
            wanted = d ? d->desktop() : Rect{0, 0, 1024, 768};
            fl |= SWP_MOVE | SWP_SIZE;
        } else {
            t.state = SurfaceState::normal;
            w.style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
            wanted = t.restore;
            fl |= SWP_MOVE | SWP_SIZE;
        }
        if (t.state != was)
            state_change = t.state == SurfaceState::minimized   ? SWP_MINIMIZE
                           : t.state == SurfaceState::maximized ? SWP_MAXIMIZE
                                                                : SWP_RESTORE;
        if (d && !from_host) d->set_state(t.surface_id, t.state);
    } else if (w.top && w.top->state != SurfaceState::normal && !from_host) {
        // Placing a minimised or maximised window sets where it will be
        // once restored.
        Rect& r = w.top->restore;
        if (fl & SWP_MOVE) r = Rect{wanted.x0, wanted.y0, wanted.x0 + r.width(), wanted.y0 + r.height()};
        if (fl & SWP_SIZE) r.x1 = r.x0 + wanted.width(), r.y1 = r.y0 + wanted.height();
        fl &= ~(SWP_MOVE | SWP_SIZE);
    }

    ULONG asked = fl;
    Rect asked_for = wanted;
    if (!adjust_placement(h, w, wanted, fl, from_host)) return true;
    // The host's own placement changed here is given back to it.
    bool tell_host = !from_host || fl != asked || wanted != asked_for;
    if (w.top && (fl & SWP_SIZE)) wanted = within_surface_limits(wanted);

    Rect next = w.rect;
    if (fl & SWP_MOVE) next = next.offset(wanted.x0 - next.x0, wanted.y0 - next.y0);
    if (fl & SWP_SIZE) next.x1 = next.x0 + std::max(0, wanted.width()), next.y1 = next.y0 + std::max(0, wanted.height());
    bool moved = next.x0 != old.x0 || next.y0 != old.y0;
    bool sized = next.width() != old.width() || next.height() != old.height();
    w.rect = next;

    if (fl & SWP_ZORDER) restack(w, behind);
    if (fl & SWP_SHOW) w.style |= WS_VISIBLE;
    if (fl & SWP_HIDE) w.style &= ~WS_VISIBLE;

    if ((moved || sized) && w.top) {
        if (w.top->surface.width != w.width() || w.top->surface.height != w.height())
            w.top->surface.resize(w.width(), w.height());
        if (d && tell_host) d->set_geometry(w.top->surface_id, w.rect);
    }
    sync_surface_visibility(w);

    if (sized) {
        WinSendMsg(h, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(old.width()), static_cast<USHORT>(old.height())),
                   MPFROM2SHORT(static_cast<USHORT>(next.width()), static_cast<USHORT>(next.height())));
    }
    Window* still = find_window(h);
    if (!still) return true;
    if (moved && (still->window_class->style & CS_MOVENOTIFY)) WinSendMsg(h, WM_MOVE, nullptr, nullptr);
    if (!(still = find_window(h))) return true;

    bool shown = still->visible() && !was_visible;
    if (sized && (still->window_class->style & CS_SIZEREDRAW))
        invalidate_all(*still);
    else if (still->top && sized)
        invalidate_all(*still);  // a new buffer starts blank
    else if (shown)
        invalidate_all(*still);
    else if (sized && next.width() > old.width())
        WinInvalidateRect(h, nullptr, FALSE);  // the uncovered strip at least
    if ((moved || sized || was_visible != still->visible()) && !is_desktop_level(*still)) {
        expose_in_parent(*still, old);
        if (still->visible()) expose_in_parent(*still, still->rect);
    }
    if (state_change) {
        // Whoever changed it, the program or the window manager: a state
        // the host changes may leave the size as it was (a maximised window
        // back from the task bar), so WM_SIZE alone would not tell a frame
        // which buttons to show.
        SWP now{state_change, still->height(), still->width(), still->rect.y0, still->rect.x0, 0, h, 0, 0};
        WinSendMsg(h, WM_MINMAXFRAME, &now, nullptr);
        if (!(still = find_window(h))) return true;
    }
    if (fl & SWP_ACTIVATE) WinSetActiveWindow(HWND_DESKTOP, h);
    if (was_visible != still->visible()) WinSendMsg(h, WM_SHOW, MPFROMLONG(still->visible()), nullptr);
    return true;
}

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Window* w = find_window(hwnd);
    if (!w || w->queue != current_queue()) return FALSE;
    // A stored placement may hold any numbers: the far edges stop where a
    // LONG does.
    auto edge = [](LONG from, LONG size) {
        return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(from) + size, INT32_MIN, INT32_MAX));
    };
    return set_window_pos(*w, hwndInsertBehind, Rect{x, y, edge(x, cx), edge(y, cy)}, fl, false);
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    Window* w = find_window(hwnd);
    if (!w || !pswp) return FALSE;
    ULONG fl = 0;
    // The flags tell the state, while the rectangle below is the current one, not the one kept for
    // restoring.
    if (w->top && w->top->state == SurfaceState::minimized) fl |= SWP_MINIMIZE;
    if (w->top && w->top->state == SurfaceState::maximized) fl |= SWP_MAXIMIZE;
    fl |= w->visible() ? SWP_SHOW : SWP_HIDE;
    *pswp = SWP{fl, w->height(), w->width(), w->rect.y0, w->rect.x0, 0, hwnd, 0, 0};
    return TRUE;
}

// The result is in the window's own coordinates, so its origin is always 0, 0.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
    if (!prclDest) return FALSE;
    if (hwnd == HWND_DESKTOP) {
        Rect d = driver() ? driver()->desktop() : Rect{0, 0, 1024, 768};
        *prclDest = RECTL{0, 0, d.width(), d.height()};
        return TRUE;
    }
    Window* w = find_window(hwnd);
    if (!w) return FALSE;
    *prclDest = RECTL{0, 0, w->width(), w->height()};
    return TRUE;
}

// Shifts each point by the difference of the two windows' desktop origins. From a window at (100,
// 50) to one at (30, 20), the point (5, 5) becomes (75, 35).
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
    auto origin = [](HWND h, Point& p) {
        if (h == HWND_DESKTOP || h == 0) return true;
        Window* w = find_window(h);
        if (!w) return false;
        Rect r = desktop_rect(*w);
        p = {r.x0, r.y0};
        return true;
    };
    Point from, to;
    // Both handles are resolved before a point is touched, so a failed call leaves the array
    // unchanged.
    if (!prgptl || !origin(hwndFrom, from) || !origin(hwndTo, to)) return FALSE;
    for (LONG i = 0; i < cwpt; ++i) {
        prgptl[i].x += from.x - to.x;
        prgptl[i].y += from.y - to.y;
    }
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    // The zeros are not read, because no move, size or z-order flag accompanies them.
    return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL WinIsWindowVisible(HWND hwnd) {
    Window* w = find_window(hwnd);
    // Asks is_showing, whereas WinQueryWindowPos reports the window's own visible().
    return w && is_showing(*w);
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window* w = find_window(hwnd);
    if (!w) return FALSE;
    // Taken before the style changes, so that enabling a window already enabled sends no message
    // but still returns TRUE.
    bool was = w->enabled();
    if (fEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // A window that looks different while disabled redraws itself on
    // WM_ENABLE; the rest are not repainted, so a dialog opening over a
    // window that draws on a timer does not make it draw again.
    if (was != w->enabled()) WinSendMsg(hwnd, WM_ENABLE, MPFROMLONG(fEnable ? 1 : 0), nullptr);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && w->enabled();
}
