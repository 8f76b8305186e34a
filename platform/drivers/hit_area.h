// Which part of a frame a point is in, for a driver whose window manager
// sizes the window: the sizing border sizes it, the rest is ours (the title
// bar too, so that a double-click on it reaches the frame; the frame starts
// a move itself when the pointer drags).
#pragma once

namespace platform {

enum class HitArea { client, left, right, top, bottom, top_left, top_right, bottom_left, bottom_right };

// The pointer takes the border this much further in than it is drawn: a
// border of a few pels is hard to hit.
constexpr int border_reach = 3;

// Surface pels, origin lower left. The corners reach `corner` pels along
// each edge (at least twice the border), as a frame's do, so they can be
// found with the mouse.
HitArea hit_area(int border, int corner, int width, int height, int x, int y);

}  // namespace platform
