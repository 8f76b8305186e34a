#pragma once

namespace platform {

// Installs the X driver, else SDL, or the one ORVANE_DRIVER asks for
// (xcb, sdl, headless); false, with the reason on standard error, when
// none can be had.
bool install_default_driver();

}  // namespace platform
