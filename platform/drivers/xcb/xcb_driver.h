#pragma once

#include <memory>
#include <string>

#include "core/driver.h"

namespace platform {

// nullptr, with the reason in `error`, when there is no X display to open
// or it cannot show our pels.
std::unique_ptr<Driver> make_xcb_driver(std::string& error);

}  // namespace platform
