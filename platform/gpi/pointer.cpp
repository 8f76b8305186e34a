/*
 * Loads pointers from bitmap resources, keeps their pictures in one handle table and draws them.
 * WinLoadPointer decodes the picture and gives it an alpha plane before storing it; drawing and
 * the ARGB copy then look it up by handle. The table owns the picture, so what pointer_image
 * returns must not be used after WinDestroyPointer.
 */
#include "gpi/pointer.h"

#include "core/handles.h"
#include "core/resources.h"
#include "gpi/ps.h"

using namespace platform;
using namespace platform::gpi;

namespace {

HandleTable<Image, HandleKind::pointer>& pointers() {
    static HandleTable<Image, HandleKind::pointer> t;
    return t;
}

// Pictures without alpha mark their transparent pels in pure magenta.
constexpr Pixel transparent_key = 0xFF00FF;

void key_out(Image& img) {
    if (!img.alpha.empty()) return;
    img.alpha.assign(img.pixels.size(), 255);
    for (size_t i = 0; i < img.pixels.size(); ++i)
        if (img.pixels[i] == transparent_key) img.alpha[i] = 0;
    // While bits is filled, blit draws in the caller's colours; without it a 1-bit picture shows
    // its own pixels.
    img.bits.clear();
}

}  // namespace

namespace platform::gpi {

const Image* pointer_image(HPOINTER hptr) { return pointers().find(hptr); }

Surface pointer_argb(HPOINTER hptr) {
    Surface s;
    const Image* img = pointer_image(hptr);
    if (!img) return s;
    s.resize(img->width, img->height, 0);
    // Alpha goes into the top byte: an opaque red pel 0xFF0000 becomes 0xFFFF0000.
    for (size_t i = 0; i < img->pixels.size(); ++i)
        s.pixels[i] = (Pixel(img->alpha.empty() ? 255 : img->alpha[i]) << 24) | img->pixels[i];
    return s;
}

}  // namespace platform::gpi

HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres) {
    const core::Resource* res = core::find_resource(hmod, RT_POINTER, idres);
    if (!res) return NULLHANDLE;
    std::optional<Image> img = decode_bmp(res->bytes());
    if (!img) return NULLHANDLE;
    key_out(*img);
    return pointers().create(std::move(*img)).first;
}

BOOL WinDestroyPointer(HPOINTER hptr) { return pointers().destroy(hptr); }

BOOL WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs) {
    const Image* img = pointer_image(hptr);
    if (!img) return FALSE;
    BlitColors colors;
    colors.halftone = fs & DP_HALFTONED;
    colors.invert = fs & DP_INVERTED;
    Rect all{0, 0, img->width, img->height};
    // Source and target have the same size, so nothing is stretched; (x, y) is the lower left
    // corner.
    return draw_in(hps, [&](PresentationSpace&, Canvas& c) { blit(c, *img, all, all.offset(clamp_coord(x), clamp_coord(y)), colors); });
}
