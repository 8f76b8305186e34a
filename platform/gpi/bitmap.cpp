// Bitmap handles: loaded from the module's RT_BITMAP resources.
#include "core/handles.h"
#include "core/resources.h"
#include "gpi/colors.h"
#include "gpi/image.h"
#include "gpi/ps.h"

using namespace platform;
using namespace platform::gpi;

namespace {

// Built on first use, so the table does not depend on the order in which static objects are
// initialised.
HandleTable<Image, HandleKind::bitmap>& bitmaps() {
    static HandleTable<Image, HandleKind::bitmap> t;
    return t;
}

}  // namespace

HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG lWidth, LONG lHeight) {
    // The presentation space only has to exist; nothing of it goes into the image.
    if (!find_ps(hps) || lWidth < 0 || lHeight < 0) return GPI_ERROR;
    const core::Resource* res = core::find_resource(hmod, RT_BITMAP, id);
    if (!res) return GPI_ERROR;
    std::optional<Image> img = decode_bmp(res->bytes());
    if (!img) return GPI_ERROR;
    // With both sizes 0 the image keeps the size it has in the resource.
    if (lWidth > 0 || lHeight > 0) {
        // One side given alone keeps the other as it was.
        int w = lWidth ? int(std::min<LONG>(lWidth, 16384)) : img->width;
        // A 32 by 16 image loaded with lWidth 64 and lHeight 0 becomes 64 by 16. The cap of 16384
        // is the one decode_bmp puts on a side.
        int h = lHeight ? int(std::min<LONG>(lHeight, 16384)) : img->height;
        img = scaled(*img, w, h);
    }
    auto [h, slot] = bitmaps().create(std::move(*img));
    return h;
}

BOOL GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData) {
    if (!pbmpData) return FALSE;
    // Both sides fit a USHORT, since decoding and scaling each stop at 16384.
    return bitmaps().with(hbm, [&](const Image& img) {
        *pbmpData = {sizeof(BITMAPINFOHEADER), USHORT(img.width), USHORT(img.height), 1, USHORT(img.bit_count)};
    });
}

BOOL GpiDeleteBitmap(HBITMAP hbm) { return bitmaps().destroy(hbm); }

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst, LONG clrFore,
                   LONG clrBack, ULONG fl) {
    PresentationSpace* ps = find_ps(hpsDst);
    const Image* img = bitmaps().find(hbm);
    if (!ps || !img || !pptlDst) return FALSE;
    BlitColors colors;
    if (fl & DBM_IMAGEATTRS) {
        colors.fore = ps_color(*ps);
        colors.back = ps_back_color(*ps);
    } else {
        std::optional<Pixel> fore = color_pixel(clrFore), back = color_pixel(clrBack, true);
        // Without DBM_IMAGEATTRS both colours must be valid, even when the bitmap has colours of
        // its own.
        if (!fore || !back) return FALSE;
        colors.fore = *fore;
        colors.back = *back;
    }
    colors.invert = fl & DBM_INVERT;
    colors.halftone = fl & DBM_HALFTONE;
    Rect whole{0, 0, img->width, img->height};
    // The source is cut to the image first, and an unstretched destination takes its size from the
    // result: columns 10 to 50 of an image 32 wide draw 22 pels.
    Rect src = pwrcSrc ? clamp_rect(*pwrcSrc).intersect(whole) : whole;
    Rect dst;
    if (fl & DBM_STRETCH) {
        // The destination is then a rectangle, passed where the point is.
        dst = clamp_rect(*reinterpret_cast<const RECTL*>(pptlDst));
    } else {
        dst = Rect{0, 0, src.width(), src.height()}.offset(clamp_coord(pptlDst->x), clamp_coord(pptlDst->y));
    }
    return draw_in(hpsDst, [&](PresentationSpace&, Canvas& c) { blit(c, *img, src, dst, colors); });
}
