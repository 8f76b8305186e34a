#pragma once

namespace platform {

// Installs the driver ORVANE_DRIVER names, else the desktop's (SDL), from
// its plugin; headless when ORVANE_DRIVER=headless asks for it. False, with
// the reason on standard error, when none can be had.
bool install_default_driver();

}  // namespace platform
