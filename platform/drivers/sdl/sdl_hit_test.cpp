/*
 * Sorts a point into one area by testing corners, then edges, then the title bar; the first match
 * wins.
 */
#include "drivers/sdl/sdl_hit_test.h"

#include <algorithm>

namespace platform::sdl {

HitArea hit_area(const Rect& title_bar, int border, int width, int height, int x, int y) {
    if (border > 0) {
        // A border of 4 and a title bar 18 high give max(8, 18) = 18.
        int corner = std::max(2 * border, title_bar.height());
        bool left = x < border, right = x >= width - border;
        bool bottom = y < border, top = y >= height - border;
        bool near_left = x < corner, near_right = x >= width - corner;
        bool near_bottom = y < corner, near_top = y >= height - corner;
        // Corners go before edges: each corner point also lies on an edge, which would otherwise
        // claim it.
        if ((top && near_left) || (left && near_top)) return HitArea::top_left;
        if ((top && near_right) || (right && near_top)) return HitArea::top_right;
        if ((bottom && near_left) || (left && near_bottom)) return HitArea::bottom_left;
        if ((bottom && near_right) || (right && near_bottom)) return HitArea::bottom_right;
        if (left) return HitArea::left;
        if (right) return HitArea::right;
        if (top) return HitArea::top;
        if (bottom) return HitArea::bottom;
    }
    // With no border, the title bar's outermost pels drag too.
    return title_bar.contains(x, y) ? HitArea::drag : HitArea::client;
}

}  // namespace platform::sdl
