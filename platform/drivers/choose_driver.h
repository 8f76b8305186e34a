#pragma once

namespace platform {

// Installs the driver ORVANE_DRIVER names (xcb, sdl: a plugin; headless,
// built in), else the desktop's: the X driver where DISPLAY opens, SDL
// otherwise (Wayland without X) or when the X driver cannot be had. False,
// with the reason on standard error, when none can be had.
bool install_default_driver();

}  // namespace platform
