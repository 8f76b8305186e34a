// Positions, boxes, lines and plain fills.
#include <algorithm>

#include "gpi/colors.h"
#include "gpi/ps.h"
#include "gpi/shapes.h"

using namespace platform;
using namespace platform::gpi;

// The position is clamped when stored, so GpiBox can add 1 to it without overflow.
BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptl) {
    PresentationSpace* ps = find_ps(hps);
    if (!ps || !pptl) return FALSE;
    ps->position = {clamp_coord(pptl->x), clamp_coord(pptl->y)};
    return TRUE;
}

BOOL GpiMove(HPS hps, const POINTL* pptl) { return GpiSetCurrentPosition(hps, pptl); }

BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptl) {
    PresentationSpace* ps = find_ps(hps);
    if (!ps || !pptl) return FALSE;
    *pptl = {ps->position.x, ps->position.y};
    return TRUE;
}

LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptl, LONG lHRound, LONG lVRound) {
    if (!pptl || lControl < DRO_OUTLINE || lControl > DRO_OUTLINEFILL) return GPI_ERROR;
    bool ok = draw_in(hps, [&](PresentationSpace& ps, Canvas& c) {
        Point a = ps.position, b{clamp_coord(pptl->x), clamp_coord(pptl->y)};
        // Both corners belong to the box, hence the + 1 for the exclusive edges: (10,5) and (4,8)
        // give {4, 5, 11, 9}.
        Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
        // The arguments are full axis lengths, halved to radii; unless both are positive the
        // corners stay square.
        double rx = lHRound > 0 && lVRound > 0 ? lHRound / 2.0 : 0;
        double ry = lHRound > 0 && lVRound > 0 ? lVRound / 2.0 : 0;
        // Outline and interior share the colour, so both is a fill: drawing
        // the edge twice would undo it under a xor mix.
        if (lControl == DRO_OUTLINE) outline_box(c, box, rx, ry, ps_color(ps), ps_mix(ps));
        else fill_box(c, box, rx, ry, ps_color(ps), ps_mix(ps));
    });
    return ok ? GPI_OK : GPI_ERROR;
}

LONG GpiLine(HPS hps, const POINTL* pptl) {
    if (!pptl) return GPI_ERROR;
    bool ok = draw_in(hps, [&](PresentationSpace& ps, Canvas& c) {
        Point end{clamp_coord(pptl->x), clamp_coord(pptl->y)};
        draw_line(c, ps.position, end, ps_color(ps), ps_mix(ps));
        // Moved only after draw_line has used the old position as its start, so the next GpiLine
        // continues from this end.
        ps.position = end;
    });
    return ok ? GPI_OK : GPI_ERROR;
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
    // Looked up as a background, so CLR_DEFAULT fills white. The fill overpaints whatever mix the
    // presentation space has set.
    std::optional<Pixel> color = color_pixel(lColor, true);
    if (!prcl || !color) return FALSE;
    return draw_in(hps, [&](PresentationSpace&, Canvas& c) {
        c.fill(clamp_rect(*prcl), *color);
    });
}

BOOL GpiErase(HPS hps) {
    // visible() keeps the fill to the bounds of the clip. color_pixel has a case for
    // CLR_BACKGROUND, so the dereference always finds a pixel.
    return draw_in(hps, [&](PresentationSpace&, Canvas& c) { c.fill(c.visible(), *color_pixel(CLR_BACKGROUND)); });
}
