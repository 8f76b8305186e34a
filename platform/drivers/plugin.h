// A windowing driver built as a plugin, orvane-driver-NAME.so: the program
// loads the one it chooses at start, so it maps that host's libraries and
// no other's. The plugin exports one symbol, orvane_driver; whatever of the
// platform it calls comes from the program, which exports exactly the
// symbols of drivers/driver_exports.list.
#pragma once

#include <cstdint>
#include <string>

#include "core/driver.h"

namespace platform {

// Changes whenever the Driver class, this entry or the exported symbols
// change in a way an older plugin would not survive.
constexpr uint32_t driver_abi = 1;

struct DriverPlugin {
    uint32_t abi;      // driver_abi as the plugin was built
    const char* name;  // as ORVANE_DRIVER names it
    // A driver showing windows on its host; nullptr, with the reason in
    // `error`, when the host cannot be had (no display, say).
    Driver* (*open)(std::string& error);
};

}  // namespace platform

#define ORVANE_DRIVER_ENTRY "orvane_driver"

// In exactly one file of a plugin:
//   ORVANE_DRIVER_PLUGIN("sdl", open_function)
#define ORVANE_DRIVER_PLUGIN(name, open) \
    extern "C" const platform::DriverPlugin orvane_driver = {platform::driver_abi, name, open}
