// Presentation spaces: the drawing state of one WinGetPS or WinBeginPaint.
#pragma once

#include <optional>

#include "core/geometry.h"
#include "core/window.h"
#include "gpi/canvas.h"
#include "pmgpi.h"

namespace platform::gpi {

struct Font;

struct PresentationSpace {
    HPS handle = 0;
    HWND hwnd = 0;
    bool from_begin_paint = false;
    // Inside WinBeginPaint drawing is also clipped to what needed painting
    // (window coordinates).
    std::optional<Region> paint_clip;

    LONG color = CLR_DEFAULT;
    LONG back_color = CLR_DEFAULT;
    LONG mix = FM_DEFAULT;
    LONG back_mix = BM_DEFAULT;
    Point position;
    const Font* font = nullptr;  // nullptr: the window's font
};

PresentationSpace* find_ps(HPS hps);
// Tests only: how many presentation spaces are open, so a long run can show
// that none is left behind.
size_t live_presentation_spaces();

// Where the PS draws now: recomputed for every call because windows move.
// The clip is in buffer pels and its rectangles never overlap; the origin
// is the window's lower left corner.
bool ps_target(const PresentationSpace& ps, core::PaintTarget& out);

// Runs draw(ps, canvas) on the window of hps and reports the pels it
// changed to the window's desktop-level surface. False for a bad handle.
template <typename F>
bool draw_in(HPS hps, F&& draw) {
    PresentationSpace* ps = find_ps(hps);
    if (!ps) return false;
    core::PaintTarget t;
    if (!ps_target(*ps, t)) return false;
    Canvas canvas(*t.surface, t.clip.rects(), t.origin);
    draw(*ps, canvas);
    if (!canvas.changed().empty()) core::surface_changed(*t.top, canvas.changed());
    return true;
}

// The PS's colours and mix as pixels; the foreground colour of a PS whose
// colour is no longer valid cannot happen, since setting one is checked.
Pixel ps_color(const PresentationSpace& ps);
Pixel ps_back_color(const PresentationSpace& ps);
Mix ps_mix(const PresentationSpace& ps);

}  // namespace platform::gpi
