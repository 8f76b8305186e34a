// Code page 437, the code page of every text that crosses the API, to
// Unicode for glyph lookup.
#pragma once

#include <array>

namespace platform::gpi {

// 0x01 to 0x1F are the code page's graphic characters (smileys, arrows), as
// the original drew them; 0x00 is no character at all.
extern const std::array<char32_t, 256> cp437_to_unicode;

}  // namespace platform::gpi
