// The default colour table and the system colours: every colour index a
// program or control passes ends up here.
#pragma once

#include <optional>

#include "core/surface.h"
#include "pmtypes.h"

namespace platform::gpi {

// The pixel of a colour index (CLR_*, SYSCLR_*), or nothing when it is not
// one. CLR_DEFAULT means black as a colour and white as a background colour.
std::optional<Pixel> color_pixel(LONG index, bool as_background = false);

// A system colour; black for an index that is none.
Pixel sys_color(LONG sysclr);

}  // namespace platform::gpi
