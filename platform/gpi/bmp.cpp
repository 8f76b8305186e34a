// BMP files, as the programs' resources/ folders hold them.
#include <cstring>

#include "gpi/image.h"

namespace platform::gpi {

namespace {

// Little-endian reads at byte offsets. Only has() checks the length, so it must have covered the
// bytes before u16, u32 or s32 is called on them.
struct Reader {
    std::span<const uint8_t> d;
    // Subtracting after the first test keeps a huge n from wrapping, as at + n could.
    bool has(size_t at, size_t n) const { return at <= d.size() && n <= d.size() - at; }
    uint32_t u16(size_t at) const { return d[at] | (d[at + 1] << 8); }
    uint32_t u32(size_t at) const { return u16(at) | (u16(at + 2) << 16); }
    int32_t s32(size_t at) const { return static_cast<int32_t>(u32(at)); }
};

constexpr uint32_t bi_rgb = 0, bi_bitfields = 3;
constexpr int max_side = 16384;

// The number of zero bits below the mask: 8 for 0xFF00. An empty mask gives 0 instead of looping
// for ever.
int shift_of(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// A channel's value under its mask, spread to 0..255.
uint32_t channel(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    uint32_t c = (v & mask) >> shift_of(mask);
    uint32_t max = mask >> shift_of(mask);
    // Under the five-bit mask 0x7C00 max is 31, so a value of 16 becomes 16 * 255 / 31 = 131 and
    // 31 becomes 255.
    return max == 255 ? c : c * 255 / max;
}

}  // namespace

std::optional<Image> decode_bmp(std::span<const uint8_t> file) {
    Reader r{file};
    // 26 bytes are the 14 of the file header and the 12 of the smallest info header, enough for
    // the reads up to the core fields.
    if (!r.has(0, 26) || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    uint32_t bits_at = r.u32(10), header = r.u32(14);
    bool core = header == 12;
    // Once this passes, the fixed fields of a 40-byte header can be read without further checks.
    if (!core && (header < 40 || !r.has(14, header))) return std::nullopt;

    int width = core ? int(r.u16(18)) : r.s32(18);
    int height = core ? int(r.u16(20)) : r.s32(22);
    int bpp = int(r.u16(core ? 24 : 28));
    uint32_t compression = core ? bi_rgb : r.u32(30);
    // A negative height marks a file whose first row is the top one.
    bool top_down = height < 0;
    if (top_down) height = -height;
    if (width <= 0 || height <= 0 || width > max_side || height > max_side) return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
    if (compression != bi_rgb && !(compression == bi_bitfields && bpp == 32)) return std::nullopt;

    // Masks: in the header from version 4 on, else just after it.
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    size_t after_header = 14 + header;
    if (compression == bi_bitfields) {
        // The masks start at 54 either way when the header has 40 bytes; what differs is whether
        // they lie inside it, and so whether has() must still prove them present.
        size_t at = header >= 52 ? 54 : after_header;
        if (!r.has(at, 12)) return std::nullopt;
        for (int i = 0; i < 3; ++i) masks[i] = r.u32(at + 4 * i);
        masks[3] = header >= 56 ? r.u32(66) : 0;
        if (header < 52) after_header += 12;
    }

    std::vector<Pixel> palette;
    if (bpp <= 8) {
        uint32_t used = core ? 0 : r.u32(46);
        // A count of 0 or one too large means a full palette: at 4 bits, 10 gives 10 entries,
        // while 0 or 300 gives 16.
        size_t count = used && used < (1u << bpp) ? used : (1u << bpp);
        size_t entry = core ? 3 : 4;
        if (!r.has(after_header, count * entry)) return std::nullopt;
        for (size_t i = 0; i < count; ++i) {
            size_t at = after_header + i * entry;
            palette.push_back((Pixel(file[at + 2]) << 16) | (Pixel(file[at + 1]) << 8) | file[at]);
        }
    }

    // Rows are padded to four bytes: 5 pels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
    // This one check covers every row, so the loop below reads pels without testing each.
    if (!r.has(bits_at, stride * height)) return std::nullopt;

    Image img;
    img.width = width;
    img.height = height;
    img.bit_count = bpp;
    img.pixels.resize(size_t(width) * height);
    if (bpp == 1) img.bits.resize(img.pixels.size());
    if (bpp == 32) img.alpha.resize(img.pixels.size());
    bool any_alpha = false;
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = file.data() + bits_at + stride * row;
        // The image is held bottom row first, so only top-down files are turned over.
        int y = top_down ? height - 1 - row : row;
        Pixel* out = img.pixels.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            if (bpp <= 8) {
                int per_byte = 8 / bpp;
                // The leftmost pel is in the highest bits: at 4 bits, even x shifts by 4 and odd x
                // by 0.
                int shift = 8 - bpp * (x % per_byte + 1);
                uint32_t index = (src[x / per_byte] >> shift) & ((1u << bpp) - 1);
                // An index past a short palette gives black instead of reading beyond it.
                out[x] = index < palette.size() ? palette[index] : 0;
                if (bpp == 1) img.bits[size_t(y) * width + x] = uint8_t(index);
            } else if (bpp == 24) {
                const uint8_t* p = src + 3 * x;
                out[x] = (Pixel(p[2]) << 16) | (Pixel(p[1]) << 8) | p[0];
            } else {
                uint32_t v = r.u32(size_t(src - file.data()) + 4 * x);
                out[x] = (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
                uint8_t a = uint8_t(channel(v, masks[3]));
                img.alpha[size_t(y) * width + x] = a;
                any_alpha |= a != 0;
            }
        }
    }
    // Most writers leave the fourth byte 0: such an image is opaque.
    if (!any_alpha) img.alpha.clear();
    return img;
}

}  // namespace platform::gpi
