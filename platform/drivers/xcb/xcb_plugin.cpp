// The plugin's one entry, apart from the driver's code so that tests can
// link the code of several drivers at once.
#include "drivers/plugin.h"
#include "drivers/xcb/xcb_driver.h"

namespace {
platform::Driver* open_xcb(std::string& error) { return platform::make_xcb_driver(error).release(); }
}  // namespace

ORVANE_DRIVER_PLUGIN("xcb", open_xcb);
