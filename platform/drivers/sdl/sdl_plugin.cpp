// The plugin's one entry, apart from the driver's code so that tests can
// link the code of several drivers at once.
#include "drivers/plugin.h"
#include "drivers/sdl/sdl_driver.h"

namespace {
platform::Driver* open_sdl(std::string& error) { return platform::make_sdl_driver(error).release(); }
}  // namespace

ORVANE_DRIVER_PLUGIN("sdl", open_sdl);
