#include "gpi/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace platform::gpi {

namespace {

// How far row t (counted from the nearest top or bottom edge) starts inside
// the box: a pel belongs to the box when its centre lies in the ellipse.
int corner_inset(int t, double rx, double ry) {
    double v = ry - t - 0.5;
    if (v <= 0) return 0;
    double u = rx * std::sqrt(std::max(0.0, 1.0 - (v / ry) * (v / ry)));
    return std::max(0, static_cast<int>(std::ceil(rx - 0.5 - u - 1e-9)));
}

// The rows of a rounded box, walked only where they can be seen.
struct RoundedBox {
    Rect box;
    double rx, ry;

    RoundedBox(const Rect& b, double x, double y)
        : box(b), rx(std::min(x, b.width() / 2.0)), ry(std::min(y, b.height() / 2.0)) {}

    // Pels [left, right) of row i, counted from the bottom.
    int left(int i) const { return box.x0 + inset(i); }
    int right(int i) const { return box.x1 - inset(i); }
    int inset(int i) const { return corner_inset(std::min(i, box.height() - 1 - i), rx, ry); }

    template <typename F>
    void for_visible_rows(const Canvas& c, F&& f) const {
        Rect v = c.visible();
        int first = std::max(box.y0, v.y0), last = std::min(box.y1, v.y1);
        for (int y = first; y < last; ++y) f(y - box.y0, y);
    }
};

bool square(double rx, double ry) { return rx <= 0 || ry <= 0; }

int64_t div_round(int64_t n, int64_t d) {
    int64_t q = 2 * n + d, dd = 2 * d;
    return q >= 0 ? q / dd : -((-q + dd - 1) / dd);
}

}  // namespace

void fill_box(Canvas& c, const Rect& box, double rx, double ry, Pixel color, Mix mix) {
    if (box.empty()) return;
    if (square(rx, ry)) return c.fill(box, color, mix);
    RoundedBox r(box, rx, ry);
    r.for_visible_rows(c, [&](int i, int y) { c.span(r.left(i), r.right(i), y, color, mix); });
}

void outline_box(Canvas& c, const Rect& box, double rx, double ry, Pixel color, Mix mix) {
    if (box.empty()) return;
    int w = box.width(), h = box.height();
    if (square(rx, ry)) {
        // Each pel once, so that a xor outline stays closed.
        c.fill({box.x0, box.y0, box.x1, box.y0 + 1}, color, mix);
        if (h > 1) c.fill({box.x0, box.y1 - 1, box.x1, box.y1}, color, mix);
        if (h > 2) {
            c.fill({box.x0, box.y0 + 1, box.x0 + 1, box.y1 - 1}, color, mix);
            if (w > 1) c.fill({box.x1 - 1, box.y0 + 1, box.x1, box.y1 - 1}, color, mix);
        }
        return;
    }
    RoundedBox r(box, rx, ry);
    r.for_visible_rows(c, [&](int i, int y) {
        int left = r.left(i), right = r.right(i);
        if (i == 0 || i == h - 1) return c.span(left, right, y, color, mix);
        // Interior pels have all four neighbours inside the box.
        int in_left = std::max({left + 1, r.left(i - 1), r.left(i + 1)});
        int in_right = std::min({right - 1, r.right(i - 1), r.right(i + 1)});
        if (in_left >= in_right) return c.span(left, right, y, color, mix);
        c.span(left, in_left, y, color, mix);
        c.span(in_right, right, y, color, mix);
    });
}

// Each step along the major axis takes the pel nearest to the true line,
// so both ends are exact and only the visible steps are walked.
void draw_line(Canvas& c, Point a, Point b, Pixel color, Mix mix) {
    if (a.y == b.y) return c.span(std::min(a.x, b.x), std::max(a.x, b.x) + 1, a.y, color, mix);
    if (a.x == b.x) return c.fill({a.x, std::min(a.y, b.y), a.x + 1, std::max(a.y, b.y) + 1}, color, mix);
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    bool x_major = std::llabs(dx) >= std::llabs(dy);
    int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
    int64_t steps = std::llabs(major), dir = major > 0 ? 1 : -1;
    int64_t from = x_major ? a.x : a.y, minor_from = x_major ? a.y : a.x;
    Rect v = c.visible();
    int64_t lo = x_major ? v.x0 : v.y0, hi = (x_major ? v.x1 : v.y1) - 1;
    // Steps whose major coordinate lies in [lo, hi].
    int64_t k0 = dir > 0 ? lo - from : from - hi, k1 = dir > 0 ? hi - from : from - lo;
    k0 = std::max<int64_t>(k0, 0);
    k1 = std::min<int64_t>(k1, steps);
    for (int64_t k = k0; k <= k1; ++k) {
        int64_t m = from + dir * k, n = minor_from + div_round(k * minor, steps);
        if (x_major) c.plot(int(m), int(n), color, mix);
        else c.plot(int(n), int(m), color, mix);
    }
}

}  // namespace platform::gpi
