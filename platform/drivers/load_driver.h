#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drivers/plugin.h"

namespace platform {

// The plugin orvane-driver-NAME.so, loaded from the first of these that
// holds one: the platform setting ORVANE_DRIVER_PATH (a folder, for a
// copy of a program of the build tree, say), beside the program (a distribution directory, and the folder
// its installer fills), the program's drivers/ (the installer in
// lib/orvane/), ../lib/orvane/drivers/ from it (bin/ of an install tree,
// and every program of the build tree, which keeps its plugins in
// build/lib/orvane/drivers/), then the install prefix's. nullptr, with
// which file and why in `error`, and `missing` set when there is no such
// plugin at all.
const DriverPlugin* load_driver_plugin(std::string_view name, std::string& error, bool& missing);

// The names of the plugins in those folders.
std::vector<std::string> available_drivers();

}  // namespace platform
