// Code page 437 at the host boundary: window titles go out as UTF-8, typed
// UTF-8 comes in as code page 437.
#pragma once

#include "core/cp437.h"

namespace platform::sdl {

using platform::cp437_to_utf8;
using platform::utf8_code_points;

// The code page 437 character for a typed code point, or -1 when the code
// page has none. Typed text never means a control character, so the code
// page's graphic forms of 0x01 to 0x1F and 0x7F are not offered.
inline int typed_cp437(char32_t cp) { return unicode_to_cp437(cp); }

}  // namespace platform::sdl
