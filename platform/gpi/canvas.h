// Where one drawing call lands: a buffer, the window's origin in it and the
// clip, all in buffer pels. Callers speak window coordinates (right and top
// exclusive); the canvas clips, mixes and remembers what it changed.
#pragma once

#include <cstring>
#include <optional>
#include <vector>

#include "core/geometry.h"
#include "core/surface.h"
#include "pmtypes.h"

namespace platform::gpi {

enum class Mix { overpaint, or_, xor_, and_, leave_alone, zero, one, invert };

// Coordinates far beyond any window are held there, so that x + 1 or a
// text's width added to them cannot overflow.
inline int clamp_coord(LONG v) {
    constexpr LONG limit = 1 << 26;
    return static_cast<int>(v < -limit ? -limit : v > limit ? limit : v);
}

inline Rect clamp_rect(const RECTL& r) {
    return {clamp_coord(r.xLeft), clamp_coord(r.yBottom), clamp_coord(r.xRight), clamp_coord(r.yTop)};
}

// FM_* to a mix; nothing for a value that is no mix.
std::optional<Mix> mix_from(LONG fm);

inline Pixel mixed(Pixel dst, Pixel src, Mix m) {
    switch (m) {
    case Mix::overpaint: return src;
    case Mix::or_: return dst | src;
    case Mix::xor_: return dst ^ src;
    case Mix::and_: return dst & src;
    case Mix::leave_alone: return dst;
    case Mix::zero: return 0;
    case Mix::one: return 0xFFFFFF;
    case Mix::invert: return ~dst & 0xFFFFFF;
    }
    return src;
}

// Pels [from, to) set to v, eight bytes a store: a plain loop of 32-bit
// stores is what the compiler makes of std::fill, at a third of the speed.
inline void fill_pels(Pixel* from, Pixel* to, Pixel v) {
    uint64_t two = v | (uint64_t(v) << 32);
    for (; to - from >= 8; from += 8) {
        std::memcpy(from, &two, 8);
        std::memcpy(from + 2, &two, 8);
        std::memcpy(from + 4, &two, 8);
        std::memcpy(from + 6, &two, 8);
    }
    for (; from < to; ++from) *from = v;
}

// The first of the pels [from, to) that is not v, or to. Whole runs are
// compared with memcmp, which the C library does with the widest vector
// compares the processor has.
inline Pixel* first_other(Pixel* from, Pixel* to, Pixel v) {
    constexpr int run = 64;
    if (to - from >= run) {
        Pixel same[run];
        fill_pels(same, same + run, v);
        while (to - from >= run && std::memcmp(from, same, sizeof same) == 0) from += run;
    }
    while (from < to && *from == v) ++from;
    return from;
}

class Canvas {
public:
    // The clip rectangles must not overlap, or a xor would undo itself.
    Canvas(Surface& surface, std::vector<Rect> clip, Point origin);

    Surface& surface() { return *surface_; }
    Point origin() const { return origin_; }
    // Buffer pels changed so far.
    const Rect& changed() const { return changed_; }
    // The bounds of the clip, in window coordinates: nothing outside them
    // can be drawn, so callers need not walk there.
    Rect visible() const { return bounds_.offset(-origin_.x, -origin_.y); }

    // Narrows the clip to r (window coordinates) for the rest of the call.
    void narrow(const Rect& r);

    void fill(const Rect& r, Pixel c, Mix m = Mix::overpaint);
    void span(int x0, int x1, int y, Pixel c, Mix m = Mix::overpaint) { fill({x0, y, x1, y + 1}, c, m); }
    void plot(int x, int y, Pixel c, Mix m = Mix::overpaint);

    // Whether r (window coordinates) is visible whole, inside one clip
    // rectangle: then a caller may write its pels directly, and say so with
    // add_changed.
    bool unclipped(const Rect& r) const {
        Rect b = r.offset(origin_.x, origin_.y);
        for (const Rect& c : clip_)
            if (c.contains(b)) return true;
        return false;
    }
    void add_changed(const Rect& r) { note_changed(r.offset(origin_.x, origin_.y)); }

    // Calls f(piece) for each visible part of r (window coordinates), in
    // buffer pels, and counts it as changed.
    template <typename F>
    void for_each_visible(const Rect& r, F&& f) {
        Rect b = r.offset(origin_.x, origin_.y);
        if (b.intersect(bounds_).empty()) return;
        for (const Rect& c : clip_) {
            Rect piece = b.intersect(c);
            if (piece.empty()) continue;
            note_changed(piece);
            f(piece);
        }
    }

private:
    void overpaint(const Rect& r, Pixel c);
    // Buffer pels written: counted as changed, and no longer known solid.
    void note_changed(const Rect& b) {
        changed_ = changed_.unite(b);
        if (!surface_->solid.intersect(b).empty()) surface_->solid = Rect{};
    }

    Surface* surface_;
    std::vector<Rect> clip_;
    Rect bounds_;  // of the clip
    Point origin_;
    Rect changed_;
};

}  // namespace platform::gpi
