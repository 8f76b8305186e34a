#pragma once

namespace platform {

// Installs SDL, or headless when ORVANE_DRIVER=headless asks for it; false,
// with the reason on standard error, when neither can be had.
bool install_default_driver();

}  // namespace platform
