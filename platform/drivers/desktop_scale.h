// The desktop's scale for the default font size: what the desktop says
// (GDK_SCALE, Xft.dpi), else the display's own dots per inch when they are
// clearly those of a dense screen. 1.0 unless something says otherwise.
#pragma once

namespace platform {

// gdk_scale: the variable's text or nullptr; xft_dpi, display_dpi: 0 when
// unknown.
double choose_scale(const char* gdk_scale, double xft_dpi, double display_dpi);

}  // namespace platform
