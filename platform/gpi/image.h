// Decoded pictures: bitmaps and icons, in the platform's own orientation
// (row 0 the bottom row).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gpi/canvas.h"

namespace platform::gpi {

struct Image {
    int width = 0;
    int height = 0;
    int bit_count = 24;         // as stored, for GpiQueryBitmapParameters
    std::vector<Pixel> pixels;  // 0x00RRGGBB
    std::vector<uint8_t> alpha; // per pel, 255 opaque; empty: all opaque
    std::vector<uint8_t> bits;  // 1-bit images: per pel 0 or 1, drawn in the caller's colours

    Pixel at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// A BMP file: 1, 4, 8, 24 and 32 bits per pel, uncompressed (32-bit also
// with bit fields), bottom-up or top-down, with a core (12-byte) or an info
// (40 bytes and longer) header. Nothing for anything else.
std::optional<Image> decode_bmp(std::span<const uint8_t> file);

// Nearest pel, to width by height.
Image scaled(const Image& image, int width, int height);

struct BlitColors {
    Pixel fore = 0x000000;  // 1 bits of a 1-bit image
    Pixel back = 0xFFFFFF;  // 0 bits
    bool invert = false;
    bool halftone = false;  // every other pel only, as for something disabled
};

// Draws the pels src (image coordinates, right and top exclusive) of the
// image stretched to dst (window coordinates), nearest pel, blending alpha.
void blit(Canvas& c, const Image& image, const Rect& src, const Rect& dst, const BlitColors& colors);

}  // namespace platform::gpi
