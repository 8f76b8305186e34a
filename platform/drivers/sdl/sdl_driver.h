#pragma once

#include <memory>
#include <string>

#include "core/driver.h"

namespace platform {

// nullptr, with the reason in `error`, when SDL cannot open a display.
std::unique_ptr<Driver> make_sdl_driver(std::string& error);

}  // namespace platform
