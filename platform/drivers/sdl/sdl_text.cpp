/*
 * Converts text between code page 437 bytes, Unicode code points and UTF-8. Going out, each byte
 * is looked up in a table and encoded; coming in, UTF-8 is decoded first and each code point is
 * then matched to a byte. What cannot be converted is left out or reported as -1, so no call
 * fails.
 */
#include "drivers/sdl/sdl_text.h"

#include "gpi/cp437.h"

namespace platform::sdl {

namespace {
void append_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}
}  // namespace

std::string cp437_to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    for (char c : cp437)
        if (char32_t u = gpi::cp437_to_unicode[static_cast<unsigned char>(c)]) append_utf8(out, u);
    return out;
}

int typed_cp437(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
    // Turns away 0x7F and the control characters on both sides of ASCII before the search.
    if (cp < 0xA0) return -1;
    for (int b = 0x80; b < 0x100; ++b)
        if (gpi::cp437_to_unicode[b] == cp) return b;
    return -1;
}

std::u32string utf8_code_points(std::string_view in) {
    std::u32string out;
    size_t i = 0;
    while (i < in.size()) {
        unsigned char lead = static_cast<unsigned char>(in[i]);
        size_t len = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        // A stray continuation byte or a sequence cut off by the end costs one byte, and decoding
        // resumes at the next.
        if (len == 0 || i + len > in.size()) {
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? lead : len == 2 ? lead & 0x1F : len == 3 ? lead & 0x0F : lead & 0x07;
        bool ok = true;
        for (size_t k = 1; k < len && ok; ++k) {
            unsigned char b = static_cast<unsigned char>(in[i + k]);
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Indexed by length, to refuse overlong forms: C0 80 decodes to 0, below the 0x80 that two
        // bytes need.
        constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            ++i;
            continue;
        }
        out += cp;
        i += len;
    }
    return out;
}

}  // namespace platform::sdl
