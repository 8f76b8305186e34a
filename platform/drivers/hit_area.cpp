/*
 * Tests the corners before the edges, because a point in a corner also lies in an edge strip and
 * would otherwise size one side only.
 */
#include "drivers/hit_area.h"

#include <algorithm>

namespace platform {

HitArea hit_area(int border, int corner, int width, int height, int x, int y) {
    if (border <= 0) return HitArea::client;
    int grab = border + border_reach;
    // A border of 4 gives a grab of 7 and corners of at least 14: x 3, y 10 is bottom_left, x 3, y
    // 20 plain left in a tall window.
    corner = std::max(2 * grab, corner);
    bool left = x < grab, right = x >= width - grab;
    bool bottom = y < grab, top = y >= height - grab;
    bool near_left = x < corner, near_right = x >= width - corner;
    bool near_bottom = y < corner, near_top = y >= height - corner;
    if ((top && near_left) || (left && near_top)) return HitArea::top_left;
    if ((top && near_right) || (right && near_top)) return HitArea::top_right;
    if ((bottom && near_left) || (left && near_bottom)) return HitArea::bottom_left;
    if ((bottom && near_right) || (right && near_bottom)) return HitArea::bottom_right;
    if (left) return HitArea::left;
    if (right) return HitArea::right;
    if (top) return HitArea::top;
    if (bottom) return HitArea::bottom;
    return HitArea::client;
}

}  // namespace platform
