// Pointers and icons (HPOINTER): pictures with transparency, for frames,
// statics and the host's window icon.
#pragma once

#include "core/surface.h"
#include "gpi/image.h"
#include "pmtypes.h"

namespace platform::gpi {

// The icon's picture; nullptr for a handle that is no pointer.
const Image* pointer_image(HPOINTER hptr);

// The icon as 0xAARRGGBB pels (alpha in the byte the Surface leaves
// unused), row 0 the bottom row: what a driver's set_icon takes.
Surface pointer_argb(HPOINTER hptr);

}  // namespace platform::gpi
