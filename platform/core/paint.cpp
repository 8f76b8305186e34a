// Update regions, WM_PAINT and where drawing lands.
#include <algorithm>

#include "core/driver.h"
#include "core/state.h"
#include "core/window_internal.h"

namespace platform::core {

namespace {

// Gathers the damage of each window, sends WM_PAINT for it, works out where drawing lands and
// hands changed pels to the driver. Damage waits in a window's update region, in that window's own
// coordinates, until take_update_region empties it. paint_target maps a window to its
// desktop-level surface, with an origin and a clip; surface_changed records touched areas there,
// and flush_surfaces presents and forgets them. WinUpdateWindow runs painting and flushing in one
// go.
void add_update(Window& w, const Rect& r, bool children) {
    Rect clipped = r.intersect({0, 0, w.width(), w.height()});
    if (clipped.empty()) return;
    bool was_empty = w.update.empty();
    w.update.add(clipped);
    // Only the step from empty to non-empty tells the queue; later damage joins what is already
    // waiting.
    if (was_empty && w.queue) note_needs_paint(*w.queue, w.handle);
    // A parent that does not clip its children paints over them, so they
    // must paint again as well.
    if (children || !(w.style & WS_CLIPCHILDREN)) {
        for (HWND c : w.children) {
            Window* cw = find_window(c);
            // Into the child's coordinates: damage {10,10,50,50} over a child at {30,20,80,60}
            // becomes {-20,-10,20,30}, which the call clips to {0,0,20,30}.
            if (cw && cw->visible()) add_update(*cw, clipped.offset(-cw->rect.x0, -cw->rect.y0), children);
        }
    }
}

void subtract_visible(Region& clip, const std::vector<HWND>& windows, Point origin, HWND stop) {
    for (HWND h : windows) {
        // Only windows listed before `stop` are cut out, those in front of it; a `stop` of 0
        // matches none, so every visible one is.
        if (h == stop) break;
        Window* o = find_window(h);
        if (o && o->visible()) clip.subtract(o->rect.offset(origin.x, origin.y));
    }
}

void paint_tree(Window& w) {
    HWND h = w.handle;
    if (!w.update.empty() && is_showing(w)) WinSendMsg(h, WM_PAINT, nullptr, nullptr);
    // The WM_PAINT handler may have destroyed the window, so it is looked up again, and the child
    // list is copied because painting a child can change it.
    Window* still = find_window(h);
    if (!still) return;
    std::vector<HWND> children = still->children;
    for (HWND c : children)
        if (Window* cw = find_window(c)) paint_tree(*cw);
}

}  // namespace

void invalidate_all(Window& w) { add_update(w, {0, 0, w.width(), w.height()}, true); }

Region take_update_region(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w) return {};
    Region r;
    // The region is left empty, so damage that arrives during painting notes the queue afresh.
    std::swap(r, w->update);
    return r;
}

bool paint_target(HWND hwnd, PaintTarget& out) {
    Window* w = find_window(hwnd);
    if (!w) return false;
    // The chain from the window up to its desktop-level window.
    std::vector<Window*> chain;
    for (Window* p = w; p; p = find_window(p->parent)) {
        chain.push_back(p);
        if (is_desktop_level(*p)) break;
    }
    Window* top = chain.back();
    if (!is_desktop_level(*top) || !top->top) return false;

    out.top = top;
    out.surface = &top->top->surface;
    Region clip(out.surface->bounds());
    Point origin{0, 0};
    // Starts below the desktop-level window, whose corner is the surface's 0,0. A child at 10,20
    // holding one at 5,5 gives the inner origin 15,25.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        Window* parent = *(it - 1);
        Window* child = *it;
        Point parent_origin = origin;
        origin = {origin.x + child->rect.x0, origin.y + child->rect.y0};
        clip.intersect(child->rect.offset(parent_origin.x, parent_origin.y));
        if (child->style & WS_CLIPSIBLINGS) subtract_visible(clip, parent->children, parent_origin, child->handle);
    }
    if (w->style & WS_CLIPCHILDREN) subtract_visible(clip, w->children, origin, 0);
    out.origin = origin;
    out.clip = std::move(clip);
    return true;
}

void surface_changed(Window& top, const Rect& r) {
    if (!top.top) return;
    top.top->changed.add(r.intersect(top.top->surface.bounds()));
}

void present_whole(TopLevel& t) {
    // Stays set until a flush really presents the surface; the full bounds added next keep that
    // flush from skipping it as unchanged.
    t.host_lost = true;
    t.changed.add(t.surface.bounds());
}

void flush_surfaces(Queue& q) {
    Driver* d = driver();
    for (HWND h : state().desktop_children) {
        Window* w = find_window(h);
        if (!w || w->queue != &q || !w->top || w->top->changed.empty()) continue;
        if (d && w->top->shown_on_host) {
            d->present(w->top->surface_id, w->top->surface, w->top->changed.rects(), w->top->host_lost);
            w->top->host_lost = false;
        }
        w->top->changed.clear();
    }
}

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
    Window* w = find_window(hwnd);
    if (!w || w->queue != current_queue()) return FALSE;
    Rect r = prcl ? Rect{prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop} : Rect{0, 0, w->width(), w->height()};
    add_update(*w, r, fIncludeChildren);
    return TRUE;
}

// Only the whole window (NULLHANDLE) is supported: the programs build no
// regions of their own.
BOOL WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren) {
    if (hrgn) return FALSE;
    return WinInvalidateRect(hwnd, nullptr, fIncludeChildren);
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
    Window* w = find_window(hwnd);
    if (!w) return FALSE;
    Rect b = w->update.bounds();
    if (prcl) *prcl = RECTL{b.x0, b.y0, b.x1, b.y1};
    return !w->update.empty();
}

BOOL WinUpdateWindow(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w || w->queue != current_queue()) return FALSE;
    // Taken before painting, as a handler may destroy the window and leave `w` dangling.
    Queue* q = w->queue;
    // A parent that waits too paints first, as from the queue: painted
    // later, it would draw over what the window has just drawn.
    for (Window* p = find_window(w->parent); p; p = find_window(p->parent))
        if (!p->update.empty() && is_showing(*p)) w = p;
    // `w` is now the outermost waiting ancestor, if there is one, so its whole subtree paints.
    paint_tree(*w);
    flush_surfaces(*q);
    return TRUE;
}
