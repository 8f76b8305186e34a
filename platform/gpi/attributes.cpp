// Colours and mixes of a presentation space.
#include "gpi/colors.h"
#include "gpi/ps.h"

namespace platform::gpi {

// Black stands in when ps.color is no colour index, so callers get a pixel without testing an
// optional.
Pixel ps_color(const PresentationSpace& ps) { return color_pixel(ps.color).value_or(0); }
// Passing true makes CLR_DEFAULT white here, where ps_color makes it black.
Pixel ps_back_color(const PresentationSpace& ps) { return color_pixel(ps.back_color, true).value_or(0xFFFFFF); }
Mix ps_mix(const PresentationSpace& ps) { return mix_from(ps.mix).value_or(Mix::overpaint); }

}  // namespace platform::gpi

using namespace platform;
using namespace platform::gpi;

BOOL GpiSetColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = find_ps(hps);
    // The pixel is only tested for, not kept: storing the index lets GpiQueryColor give back
    // CLR_DEFAULT as it was set, and ps_color resolves it at each use.
    if (!ps || !color_pixel(lColor)) return FALSE;
    ps->color = lColor;
    return TRUE;
}

LONG GpiQueryColor(HPS hps) {
    PresentationSpace* ps = find_ps(hps);
    return ps ? ps->color : CLR_ERROR;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = find_ps(hps);
    if (!ps || !color_pixel(lColor, true)) return FALSE;
    ps->back_color = lColor;
    return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
    PresentationSpace* ps = find_ps(hps);
    return ps ? ps->back_color : CLR_ERROR;
}

BOOL GpiSetMix(HPS hps, LONG lMixMode) {
    PresentationSpace* ps = find_ps(hps);
    if (!ps || !mix_from(lMixMode)) return FALSE;
    ps->mix = lMixMode;
    return TRUE;
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) {
    PresentationSpace* ps = find_ps(hps);
    if (!ps) return FALSE;
    // Background mixes have their own short list instead of mix_from; any other value leaves
    // back_mix as it was.
    if (lMixMode != BM_DEFAULT && lMixMode != BM_OVERPAINT && lMixMode != BM_LEAVEALONE) return FALSE;
    ps->back_mix = lMixMode;
    return TRUE;
}

LONG GpiQueryBackMix(HPS hps) {
    PresentationSpace* ps = find_ps(hps);
    return ps ? ps->back_mix : BM_ERROR;
}
