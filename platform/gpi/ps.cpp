#include "gpi/ps.h"

#include "core/handles.h"
#include "pmwin.h"

namespace platform::gpi {

namespace {
HandleTable<PresentationSpace, HandleKind::presentation_space>& table() {
    static HandleTable<PresentationSpace, HandleKind::presentation_space> t;
    return t;
}

}  // namespace

size_t live_presentation_spaces() { return table().live(); }

namespace {

HPS create_ps(HWND hwnd) {
    auto [h, ps] = table().create();
    if (!ps) return 0;
    ps->handle = h;
    ps->hwnd = hwnd;
    return h;
}

// a ∩ b as a - (bounds(a) - b): subtracting is exact and keeps a's
// rectangles apart, where adding the overlapping rectangles of an update
// region would not.
Region intersection(const Region& a, const Region& b) {
    Region outside(a.bounds());
    for (const Rect& r : b.rects()) outside.subtract(r);
    Region out = a;
    for (const Rect& r : outside.rects()) out.subtract(r);
    return out;
}
}  // namespace

PresentationSpace* find_ps(HPS hps) { return table().find(hps); }

bool ps_target(const PresentationSpace& ps, core::PaintTarget& out) {
    if (!core::paint_target(ps.hwnd, out)) return false;
    if (ps.paint_clip) {
        Region paint = *ps.paint_clip;
        paint.offset(out.origin.x, out.origin.y);
        out.clip = intersection(out.clip, paint);
    }
    return true;
}

}  // namespace platform::gpi

using namespace platform;

HPS WinGetPS(HWND hwnd) {
    if (!core::find_window(hwnd)) return 0;
    return gpi::create_ps(hwnd);
}

BOOL WinReleasePS(HPS hps) {
    gpi::PresentationSpace* ps = gpi::find_ps(hps);
    if (!ps || ps->from_begin_paint) return FALSE;
    return gpi::table().destroy(hps);
}

// The update region is taken (and so validated) at the start of the paint:
// whatever is invalidated while painting asks for another WM_PAINT.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
    core::Window* w = core::find_window(hwnd);
    if (!w) return 0;
    Region update = core::take_update_region(hwnd);
    if (prclPaint) {
        Rect b = update.bounds();
        *prclPaint = RECTL{b.x0, b.y0, b.x1, b.y1};
    }
    gpi::PresentationSpace* ps = hps ? gpi::find_ps(hps) : nullptr;
    if (!ps) {
        hps = gpi::create_ps(hwnd);
        ps = gpi::find_ps(hps);
        if (!ps) return 0;
        ps->from_begin_paint = true;
    }
    ps->paint_clip = update;
    return hps;
}

BOOL WinEndPaint(HPS hps) {
    gpi::PresentationSpace* ps = gpi::find_ps(hps);
    if (!ps) return FALSE;
    if (ps->from_begin_paint) return gpi::table().destroy(hps);
    ps->paint_clip.reset();
    return TRUE;
}
