/*
 * Compares a drawn surface with a picture stored as PNG, or stores the surface as the new picture
 * when the environment asks for it. The stored file is decoded into a surface of the same layout,
 * then sizes are compared, then pels. Each way of failing to match first writes the drawn surface
 * to the temporary directory, so the message can name a file to look at.
 */
#include "testing/golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "testing/png.h"

namespace platform::testing {

bool read_png(const std::string& path, Surface& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row;
    bool ok = false;
    // libpng reports an error by jumping back here with a nonzero value, which skips the block; ok
    // is set only after the last read, so it is still false then.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_info(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_strip_alpha(png);
        png_read_update_info(png, info);
        int w = static_cast<int>(png_get_image_width(png, info));
        int h = static_cast<int>(png_get_image_height(png, info));
        // Palette, gray, 16-bit and alpha pictures have all been turned into three bytes a pel by
        // now, so a row 640 wide takes 1920 bytes.
        if (png_get_rowbytes(png, info) == static_cast<size_t>(w) * 3) {
            out.resize(w, h);
            row.resize(static_cast<size_t>(w) * 3);
            // PNG rows come top first and row 0 of a surface is the bottom one, hence the count
            // down.
            for (int y = h - 1; y >= 0; --y) {
                png_read_row(png, row.data(), nullptr);
                Pixel* dst = out.row(y);
                for (int x = 0; x < w; ++x)
                    dst[x] = (Pixel{row[x * 3]} << 16) | (Pixel{row[x * 3 + 1]} << 8) | row[x * 3 + 2];
            }
            png_read_end(png, nullptr);
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

::testing::AssertionResult MatchesGolden(const Surface& actual, const std::string& golden_path) {
    const char* update = std::getenv("ORVANE_UPDATE_GOLDENS");
    // Unset, empty and "0" mean compare; any other value, even "no", rewrites.
    if (update && *update && std::string(update) != "0") {
        if (!write_png(actual, golden_path)) return ::testing::AssertionFailure() << "cannot write " << golden_path;
        return ::testing::AssertionSuccess() << "rewrote " << golden_path;
    }
    std::string name = std::filesystem::path(golden_path).stem().string();
    std::string actual_path = ::testing::TempDir() + name + ".actual.png";
    Surface golden;
    if (!read_png(golden_path, golden)) {
        write_png(actual, actual_path);
        return ::testing::AssertionFailure() << "no golden picture " << golden_path << " (the picture taken is "
                                             << actual_path << "; ORVANE_UPDATE_GOLDENS=1 makes it the golden)";
    }
    // Must come before the pel loop, which uses the golden's width and height to index both
    // surfaces.
    if (golden.width != actual.width || golden.height != actual.height) {
        write_png(actual, actual_path);
        return ::testing::AssertionFailure() << golden_path << " is " << golden.width << " x " << golden.height
                                             << ", the picture taken " << actual.width << " x " << actual.height
                                             << " (" << actual_path << ")";
    }
    // Scanned from the top row down, left to right, so the pel reported is the topmost one; in a
    // picture 100 high, the top row is y 99.
    size_t differ = 0;
    int first_x = 0, first_y = 0;
    for (int y = golden.height - 1; y >= 0; --y)
        for (int x = 0; x < golden.width; ++x)
            if (golden.at(x, y) != actual.at(x, y) && differ++ == 0) first_x = x, first_y = y;
    if (differ == 0) return ::testing::AssertionSuccess();
    write_png(actual, actual_path);
    char pels[64];
    std::snprintf(pels, sizeof pels, "%06X where the golden has %06X", actual.at(first_x, first_y),
                  golden.at(first_x, first_y));
    return ::testing::AssertionFailure() << differ << " pels differ from " << golden_path << ", the first at ("
                                         << first_x << ", " << first_y << ") from the lower left: " << pels
                                         << " (" << actual_path << ")";
}

}  // namespace platform::testing
