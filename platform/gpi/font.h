// Fonts: FreeType faces found through fontconfig, rendered monochrome at
// one pel size, the 256 glyphs of code page 437 made once when the font is
// first asked for. A Font never changes and lives as long as the process,
// so its references may be kept and shared between threads.
//
// The default font, "System Proportional", is DejaVu Sans at 12 pels times
// the driver's scale. When it cannot be found the program stops at that
// first use with a message on stderr naming the package to install
// (fonts-dejavu-core) and exit status 2: nothing could be drawn without it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "pmgpi.h"

namespace platform::core {
struct Window;
}

namespace platform::gpi {

// One horizontal run of set pels, relative to the pen on the baseline:
// pels x0..x1-1 of row y, y up, row 0 the first above the baseline.
struct GlyphRun {
    int16_t x0, x1, y;
    bool operator==(const GlyphRun&) const = default;
};

struct Glyph {
    int advance = 0;
    std::vector<GlyphRun> runs;
    Rect ink;  // bounds of the runs, relative to the pen like them
};

struct Font {
    std::string presparam;  // "size.Face" it was made for
    int pel_size = 0;
    FONTMETRICS metrics{};
    std::array<Glyph, 256> glyphs;
    void* face = nullptr;  // FT_Face, for render_unicode

    int width(unsigned char c) const { return glyphs[c].advance; }
    int ascender() const { return metrics.lMaxAscender; }
    int descender() const { return metrics.lMaxDescender; }
    int height() const { return metrics.lMaxBaselineExt; }
};

// The font of a presentation-parameter string "size.Face" (size in pels at
// scale 1, so "12.System Proportional" is the default font); an empty
// string is the default. A face fontconfig does not have gets its nearest
// match, and one that cannot be loaded the default: text must still show.
const Font& font_for(const std::string& presparam);
const Font& default_font();

// Where a window with no presentation-parameter font of its own takes one
// from: its parent, but for a desktop-level window (a dialog, a message
// box, a pull-down) its owner, as the original inherits fonts through
// owners.
HWND font_parent(const core::Window& w);
// The window whose font `hwnd` draws with: the first on that way that has
// one, or nullptr.
core::Window* font_holder(HWND hwnd);

// The font a window's text uses: its font holder's, else the default.
const Font& window_font(HWND hwnd);

// The glyph of a Unicode character as the font renders it, bypassing the
// code page: for checks against the code page table.
Glyph render_unicode(const Font& font, char32_t ch);

// Sum of the advances, code page 437.
int text_width(const Font& font, std::string_view text);

}  // namespace platform::gpi
