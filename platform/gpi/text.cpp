/*
 * Draws strings glyph by glyph and answers the Gpi text calls with that. draw_string fills the
 * cells, measures the ink, and then writes straight into the surface when all the ink is visible,
 * or goes through the canvas run by run when it is not. GpiCharStringAt leaves the end of the text
 * as the position of the presentation space and GpiCharString starts there, so one call continues
 * where the last one stopped.
 */
#include "gpi/text.h"

#include <algorithm>
#include <cstring>

namespace platform::gpi {

const Font& ps_font(const PresentationSpace& ps) { return ps.font ? *ps.font : window_font(ps.hwnd); }

void draw_glyph(Canvas& c, const Glyph& g, Point pen, Pixel color, Mix mix) {
    for (const GlyphRun& r : g.runs) c.span(pen.x + r.x0, pen.x + r.x1, pen.y + r.y, color, mix);
}

namespace {

// Text wholly visible, as nearly all is: runs go straight to the buffer,
// with no clipping per run.
void draw_unclipped(Canvas& c, const Font& font, Point at, std::string_view text, Pixel color, Mix mix) {
    // Nothing below checks bounds: call this only after Canvas::unclipped has accepted the ink of
    // the whole text.
    Surface& s = c.surface();
    Point o = c.origin();
    int x = at.x + o.x, y = at.y + o.y;
    // Unsigned, so that codes from 128 up index the glyph table instead of turning negative.
    for (unsigned char ch : text) {
        const Glyph& g = font.glyphs[ch];
        for (const GlyphRun& r : g.runs) {
            Pixel* row = s.row(y + r.y);
            if (mix == Mix::overpaint) {
                fill_pels(row + x + r.x0, row + x + r.x1, color);
            } else {
                for (int px = x + r.x0; px < x + r.x1; ++px) row[px] = mixed(row[px], color, mix);
            }
        }
        x += g.advance;
    }
}

}  // namespace

Point draw_string(Canvas& c, const Font& font, Point at, std::string_view text, Pixel color, Mix mix,
                  std::optional<Pixel> cell) {
    int width = text_width(font, text);
    // One fill for all the cells, then the glyphs, so that a glyph that
    // reaches into the next cell is not cut off by that cell's fill.
    if (cell) c.fill({at.x, at.y - font.descender(), at.x + width, at.y + font.ascender()}, *cell);
    // The ink decides about clipping, not the cells, because a glyph may reach outside its own
    // cell.
    Rect ink;
    for (int x = at.x; unsigned char ch : text) {
        ink = ink.unite(font.glyphs[ch].ink.offset(x, at.y));
        x += font.glyphs[ch].advance;
    }
    Point end{at.x + width, at.y};
    // The cells are already filled here and the pen still moves; only the glyphs are left out.
    if (mix == Mix::leave_alone) return end;
    if (c.unclipped(ink)) {
        draw_unclipped(c, font, at, text, color, mix);
        // draw_unclipped goes past the canvas, so the changed area has to be reported by hand or
        // draw_in would not pass it on.
        c.add_changed(ink);
        return end;
    }
    for (int x = at.x; unsigned char ch : text) {
        draw_glyph(c, font.glyphs[ch], {x, at.y}, color, mix);
        x += font.glyphs[ch].advance;
    }
    return end;
}

}  // namespace platform::gpi

using namespace platform;
using namespace platform::gpi;

LONG GpiCharStringAt(HPS hps, const POINTL* pptlStart, LONG lCount, PCCH pchString) {
    if (!pptlStart || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
    bool ok = draw_in(hps, [&](PresentationSpace& ps, Canvas& c) {
        std::optional<Pixel> cell;
        if (ps.back_mix == BM_OVERPAINT) cell = ps_back_color(ps);
        Point at{clamp_coord(pptlStart->x), clamp_coord(pptlStart->y)};
        Point end = draw_string(c, ps_font(ps), at, {pchString, size_t(lCount)}, ps_color(ps), ps_mix(ps), cell);
        ps.position = end;
    });
    return ok ? GPI_OK : GPI_ERROR;
}

LONG GpiCharString(HPS hps, LONG lCount, PCCH pchString) {
    PresentationSpace* ps = find_ps(hps);
    if (!ps) return GPI_ERROR;
    // A copy, since GpiCharStringAt moves the position itself.
    POINTL at{ps->position.x, ps->position.y};
    return GpiCharStringAt(hps, &at, lCount, pchString);
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
    PresentationSpace* ps = find_ps(hps);
    if (!ps || !pfmMetrics || lMetricsLength < 0) return FALSE;
    const FONTMETRICS& m = ps_font(*ps).metrics;
    // A shorter buffer gets the leading bytes of the metrics; in a longer one the rest stays
    // untouched.
    std::memcpy(pfmMetrics, &m, std::min<size_t>(lMetricsLength, sizeof m));
    return TRUE;
}

BOOL GpiQueryWidthTable(HPS hps, LONG lFirstChar, LONG lCount, PLONG alData) {
    PresentationSpace* ps = find_ps(hps);
    if (!ps || lFirstChar < 0 || lCount < 0 || (lCount > 0 && !alData)) return FALSE;
    const Font& f = ps_font(*ps);
    for (LONG i = 0; i < lCount; ++i) {
        // Added in 64 bits, as a large lFirstChar plus i could overflow a LONG. Codes past 255
        // have no glyph and get width 0.
        int64_t code = int64_t(lFirstChar) + i;
        alData[i] = code < 256 ? f.width(static_cast<unsigned char>(code)) : 0;
    }
    return TRUE;
}
