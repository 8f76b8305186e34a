// Code page 437, the code page of every text that crosses the API, and the
// host's Unicode. Converted only at the host boundary: glyph lookup, window
// titles, typed characters, volume labels, desktop entries.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

// 0x01 to 0x1F and 0x7F are the code page's graphic characters (smileys,
// arrows, the house), as the original drew them; 0x00 is no character.
extern const std::array<char32_t, 256> cp437_to_unicode;

// The byte of a printable character, or -1 when the code page has none.
// Control characters have none: their graphic forms are only ever drawn.
int unicode_to_cp437(char32_t c);

std::string cp437_to_utf8(std::string_view cp437);

// The code points of UTF-8 text. A byte that does not start a well-formed
// sequence (overlong forms and surrogates included) counts alone and gives
// `malformed`, or nothing when that is 0.
std::u32string utf8_code_points(std::string_view utf8, char32_t malformed = 0);

// Characters the code page has no place for, control characters and bytes
// that are not UTF-8 become `unknown`.
std::string utf8_to_cp437(std::string_view utf8, char unknown = '?');

}  // namespace platform
