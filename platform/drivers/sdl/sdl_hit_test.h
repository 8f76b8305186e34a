// Which part of a frame a point is in, for the host window manager: the
// title bar drags the window, the sizing border sizes it, the rest is ours.
#pragma once

#include "core/geometry.h"

namespace platform::sdl {

enum class HitArea { client, drag, left, right, top, bottom, top_left, top_right, bottom_left, bottom_right };

// Surface pels, origin lower left. The corners of the sizing border reach
// further along each edge than the border is wide, as a frame's do, so they
// can be found with the mouse.
HitArea hit_area(const Rect& title_bar, int border, int width, int height, int x, int y);

}  // namespace platform::sdl
