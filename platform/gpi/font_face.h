// Making a Font: fontconfig finds the file, FreeType renders the glyphs and
// gives the metrics.
#pragma once

#include <memory>
#include <string>

#include "gpi/font.h"

namespace platform::gpi {

struct FaceRequest {
    std::string family;     // fontconfig family, "DejaVu Sans"
    std::string face_name;  // as the program asked, "System Proportional"
    bool bold = false;
    bool italic = false;
    int pel_size = 12;
    double scale = 1.0;     // for the device resolution in the metrics
    bool exact_family = false;  // refuse fontconfig's substitutes
};

// nullptr when no such font can be loaded.
std::unique_ptr<Font> load_font(const FaceRequest& request);

// Renders one glyph by Unicode value; used by render_unicode.
Glyph render_glyph(const Font& font, char32_t ch);

}  // namespace platform::gpi
