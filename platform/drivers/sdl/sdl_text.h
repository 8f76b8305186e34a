// Code page 437 at the host boundary: window titles go out as UTF-8, typed
// UTF-8 comes in as code page 437.
#pragma once

#include <string>
#include <string_view>

namespace platform::sdl {

std::string cp437_to_utf8(std::string_view cp437);

// The code page 437 character for a typed code point, or -1 when the code
// page has none. Typed text never means a control character, so the code
// page's graphic forms of 0x01 to 0x1F and 0x7F are not offered.
int typed_cp437(char32_t cp);

// Malformed bytes are skipped.
std::u32string utf8_code_points(std::string_view utf8);

}  // namespace platform::sdl
