/*
 * Resizes images and draws them on a canvas, picking source pels by integer scaling that rounds
 * down. blit walks the visible pieces of the target, maps each buffer pel back to a source pel,
 * chooses its colour and mixes it in by its alpha through blend. The pixels, alpha and bits of an
 * image share one index, and a plane that is empty stays empty in a scaled copy.
 */
#include <algorithm>

#include "gpi/image.h"

namespace platform::gpi {

Image scaled(const Image& img, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    out.bit_count = img.bit_count;
    size_t n = size_t(width) * height;
    out.pixels.resize(n);
    if (!img.alpha.empty()) out.alpha.resize(n);
    if (!img.bits.empty()) out.bits.resize(n);
    for (int y = 0; y < height; ++y) {
        // Rounding down keeps sy below img.height: 4 rows stretched to 10 give row 9 the source
        // row 36 / 10 = 3.
        int sy = int(int64_t(y) * img.height / height);
        for (int x = 0; x < width; ++x) {
            size_t from = size_t(sy) * img.width + int(int64_t(x) * img.width / width), to = size_t(y) * width + x;
            out.pixels[to] = img.pixels[from];
            if (!img.alpha.empty()) out.alpha[to] = img.alpha[from];
            if (!img.bits.empty()) out.bits[to] = img.bits[from];
        }
    }
    return out;
}

namespace {

Pixel blend(Pixel dst, Pixel src, unsigned a) {
    if (a == 255) return src;
    Pixel out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        unsigned s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        // The 127 rounds to the nearest value: s = 255, d = 0, a = 128 gives 32767 / 255 = 128.
        out |= Pixel((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

void blit(Canvas& c, const Image& img, const Rect& src_in, const Rect& dst, const BlitColors& colors) {
    Rect src = src_in.intersect({0, 0, img.width, img.height});
    if (src.empty() || dst.empty()) return;
    Point o = c.origin();
    Surface& s = c.surface();
    c.for_each_visible(dst, [&](const Rect& piece) {
        for (int by = piece.y0; by < piece.y1; ++by) {
            // Measured from dst, not from the visible piece, so a partly covered image keeps its
            // place.
            int sy = src.y0 + int(int64_t(by - o.y - dst.y0) * src.height() / dst.height());
            Pixel* row = s.row(by);
            for (int bx = piece.x0; bx < piece.x1; ++bx) {
                // The checkerboard counts from the window's origin, so it does not shift when the
                // window moves.
                if (colors.halftone && ((bx - o.x + by - o.y) & 1)) continue;
                int sx = src.x0 + int(int64_t(bx - o.x - dst.x0) * src.width() / dst.width());
                size_t i = size_t(sy) * img.width + sx;
                Pixel p = img.bits.empty() ? img.pixels[i] : (img.bits[i] ? colors.fore : colors.back);
                if (colors.invert) p = ~p & 0xFFFFFF;
                unsigned a = img.alpha.empty() ? 255 : img.alpha[i];
                if (a) row[bx] = blend(row[bx], p, a);
            }
        }
    });
}

}  // namespace platform::gpi
