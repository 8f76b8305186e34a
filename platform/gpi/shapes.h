// Boxes and lines in window coordinates. A box is given as a Rect, so its
// pels are x0..x1-1 by y0..y1-1; rx and ry are the radii of the ellipse
// that rounds its corners (0: square).
#pragma once

#include "gpi/canvas.h"

namespace platform::gpi {

void fill_box(Canvas& c, const Rect& box, double rx, double ry, Pixel color, Mix mix);
// The pels of the filled box that touch a pel outside it: one pel wide, and
// without gaps where a rounded corner steps by more than one pel.
void outline_box(Canvas& c, const Rect& box, double rx, double ry, Pixel color, Mix mix);
// Both end points included.
void draw_line(Canvas& c, Point a, Point b, Pixel color, Mix mix);

}  // namespace platform::gpi
