// The little the driver needs from X directly: the bell, with its pitch and
// duration, and the desktop's Xft.dpi. libX11 is loaded when first needed,
// so the platform links no X library and runs where there is none.
#pragma once

namespace platform::sdl {

// Rings the X bell at this pitch for this long and returns once it is over;
// false when there is no X display.
bool x11_bell(unsigned hz, unsigned ms);

// The Xft.dpi resource of the display, 0 when it is not set.
double x11_xft_dpi();

}  // namespace platform::sdl
