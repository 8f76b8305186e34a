// Presentation spaces: the drawing state of one WinGetPS or WinBeginPaint.
#pragma once

#include <optional>

#include "core/geometry.h"
#include "core/window.h"
#include "pmtypes.h"

namespace platform::gpi {

struct Font;

struct PresentationSpace {
    HPS handle = 0;
    HWND hwnd = 0;
    bool from_begin_paint = false;
    // Inside WinBeginPaint drawing is also clipped to what needed painting
    // (window coordinates).
    std::optional<Region> paint_clip;

    LONG color = -3;        // CLR_DEFAULT
    LONG back_color = -5;   // CLR_BACKGROUND
    LONG mix = 0;           // FM_DEFAULT
    LONG back_mix = 0;      // BM_DEFAULT (leave alone)
    Point position;
    const Font* font = nullptr;  // nullptr: the window's font
};

PresentationSpace* find_ps(HPS hps);

// Where the PS draws now: recomputed for every call because windows move.
// The clip is in buffer pels, the origin is the window's lower left corner.
bool ps_target(const PresentationSpace& ps, core::PaintTarget& out);

}  // namespace platform::gpi
