/*
 * Draws rectangles and single pels of one colour into a surface, combining them with what is there
 * by a mix. Coordinates come in relative to the canvas origin, which is added before they are
 * tested against clip rectangles held in surface coordinates. Construction and narrowing cut those
 * rectangles and work out the box around them, which turns away drawing wholly outside.
 * Overpainting has its own path, since it can skip pels that already have the colour.
 */
#include "gpi/canvas.h"

#include <algorithm>

#include "pmgpi.h"

namespace platform::gpi {

std::optional<Mix> mix_from(LONG fm) {
    switch (fm) {
    case FM_DEFAULT:
    case FM_OVERPAINT: return Mix::overpaint;
    case FM_OR: return Mix::or_;
    case FM_XOR: return Mix::xor_;
    case FM_AND: return Mix::and_;
    case FM_LEAVEALONE: return Mix::leave_alone;
    case FM_ZERO: return Mix::zero;
    case FM_ONE: return Mix::one;
    case FM_INVERT: return Mix::invert;
    default: return std::nullopt;
    }
}

Canvas::Canvas(Surface& surface, std::vector<Rect> clip, Point origin)
    : surface_(&surface), clip_(std::move(clip)), origin_(origin) {
    // Cutting to the surface here lets the drawing loops index rows without checking bounds again.
    for (Rect& c : clip_) c = c.intersect(surface.bounds());
    std::erase_if(clip_, [](const Rect& c) { return c.empty(); });
    for (const Rect& c : clip_) bounds_ = bounds_.unite(c);
}

// Can only shrink the clip. If nothing is left, bounds_ stays empty and later drawing has no
// effect.
void Canvas::narrow(const Rect& r) {
    Rect b = r.offset(origin_.x, origin_.y);
    bounds_ = Rect{};
    for (Rect& c : clip_) {
        c = c.intersect(b);
        bounds_ = bounds_.unite(c);
    }
    std::erase_if(clip_, [](const Rect& c) { return c.empty(); });
}

void Canvas::fill(const Rect& r, Pixel c, Mix m) {
    if (m == Mix::leave_alone) return;
    if (m == Mix::overpaint) {
        overpaint(r, c);
        return;
    }
    for_each_visible(r, [&](const Rect& piece) {
        for (int y = piece.y0; y < piece.y1; ++y) {
            Pixel* row = surface_->row(y);
            for (int x = piece.x0; x < piece.x1; ++x) row[x] = mixed(row[x], c, m);
        }
    });
}

// Pels that already have the colour are neither written nor counted as
// changed: a window that whitens the same large area on every timer tick
// then gives the host nothing to compare, let alone to show. The largest
// piece so painted is remembered as solid, so that next time it is not
// even read.
void Canvas::overpaint(const Rect& r, Pixel c) {
    Rect b = r.offset(origin_.x, origin_.y);
    if (b.intersect(bounds_).empty()) return;
    Surface& s = *surface_;
    for (const Rect& clip : clip_) {
        Rect piece = b.intersect(clip);
        // The skip holds only while every pel in s.solid still has solid_pel, so a write of
        // another colour there must void it.
        if (piece.empty() || (s.solid_pel == c && s.solid.contains(piece))) continue;
        for (int y = piece.y0; y < piece.y1; ++y) {
            Pixel* row = s.row(y);
            Pixel* from = first_other(row + piece.x0, row + piece.x1, c);
            if (from == row + piece.x1) continue;
            // The backward scan needs no limit, as *from differs from c and stops it. In a row c c
            // a c b c the span written is 2 to 5, the c between included.
            Pixel* to = row + piece.x1;
            while (to[-1] == c) --to;
            note_changed({static_cast<int>(from - row), y, static_cast<int>(to - row), y + 1});
            fill_pels(from, to, c);
        }
        auto area = [](const Rect& a) { return int64_t{a.width()} * a.height(); };
        if (area(piece) > area(s.solid)) {
            s.solid = piece;
            s.solid_pel = c;
        }
    }
}

void Canvas::plot(int x, int y, Pixel c, Mix m) {
    if (m == Mix::leave_alone) return;
    int bx = x + origin_.x, by = y + origin_.y;
    if (!bounds_.contains(bx, by)) return;
    for (const Rect& clip : clip_) {
        if (!clip.contains(bx, by)) continue;
        Pixel& p = surface_->row(by)[bx];
        p = mixed(p, c, m);
        note_changed({bx, by, bx + 1, by + 1});
        // Stop at the first clip rectangle that has the pel: were two to overlap, a second xor or
        // invert would undo the first.
        return;
    }
}

}  // namespace platform::gpi
