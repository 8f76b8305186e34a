/*
 * Writes a surface through libpng as eight-bit RGB, dropping each pixel's top byte and reversing
 * the rows, since the surface keeps its bottom row first.
 */
#include "testing/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace platform {

bool write_png(const Surface& s, const std::string& path) {
    if (s.width <= 0 || s.height <= 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    std::vector<png_byte> row(static_cast<size_t>(s.width) * 3);
    // A libpng error jumps back here with a nonzero result, so the block is skipped, ok stays
    // false and the cleanup below still runs.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, s.width, s.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = s.height - 1; y >= 0; --y) {
            const Pixel* src = s.row(y);
            for (int x = 0; x < s.width; ++x) {
                // Pixel 0x123456 becomes the bytes 12, 34, 56.
                row[x * 3] = static_cast<png_byte>(src[x] >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(src[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // Closing comes first in the test so that it happens even after an error; it also reports
    // buffered data that could not be written.
    return std::fclose(f) == 0 && ok;
}

}  // namespace platform
