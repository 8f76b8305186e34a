// The pixel buffer of one desktop-level window. Row 0 is the bottom row, so
// the buffer uses the platform's own coordinates; drivers flip it for hosts
// that count from the top.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry.h"

namespace platform {

// 0x00RRGGBB
using Pixel = uint32_t;

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    // Pels known to be all `solid_pel`, so that painting them that colour
    // again need not read them: a window that whitens a large area on every
    // timer tick. Whatever writes pels there must forget it (Canvas does).
    Rect solid;
    Pixel solid_pel = 0;

    void resize(int w, int h, Pixel fill = 0xFFFFFF) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.assign(static_cast<size_t>(width) * height, fill);
        solid = Rect{};
    }
    Pixel* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const Pixel* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
    Pixel at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Rect bounds() const { return {0, 0, width, height}; }
};

}  // namespace platform
