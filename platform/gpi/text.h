// Drawing code page 437 text with a Font: what GpiCharStringAt and
// WinDrawText do, for controls that draw on a canvas of their own.
#pragma once

#include <optional>
#include <string_view>

#include "gpi/canvas.h"
#include "gpi/font.h"
#include "gpi/ps.h"

namespace platform::gpi {

// The font a presentation space draws with: its own, else its window's.
const Font& ps_font(const PresentationSpace& ps);

// Text with its baseline at `at`, window coordinates. With `cell` every
// character cell (advance by the font's height, from its descender below
// the baseline) is filled with that colour before the glyphs are drawn.
// Returns the pen position after the text.
Point draw_string(Canvas& c, const Font& font, Point at, std::string_view text, Pixel color, Mix mix,
                  std::optional<Pixel> cell = std::nullopt);

void draw_glyph(Canvas& c, const Glyph& g, Point pen, Pixel color, Mix mix);

}  // namespace platform::gpi
