#pragma once

#include <string>

#include "core/surface.h"

namespace platform {

// Writes the surface as an RGB PNG, top row first as images are.
bool write_png(const Surface& s, const std::string& path);

}  // namespace platform
