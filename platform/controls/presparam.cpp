// Presentation parameters: the font a window and the children that have
// none of their own draw with.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/frame.h"
#include "controls/look.h"
#include "core/resources.h"
#include "core/window.h"
#include "gpi/font.h"
#include "pmctl.h"
#include "pmres.h"

namespace platform::controls {

namespace {

// The smallest size the font keys step down to. Below 9 pels DejaVu Sans in
// monochrome loses letters: "r" runs into "m", "y" drops its tail.
constexpr long smallest_stepped_size = 9;
constexpr long largest_stepped_size = 72;

// The window and every descendant that takes its font from it hear of it.
void tell_changed(HWND hwnd, ULONG id, bool own) {
    core::Window* w = core::find_window(hwnd);
    if (!w || (!own && !w->font.empty())) return;
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    if (!(w = core::find_window(hwnd))) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) tell_changed(c, id, false);
}

// The dialogs, boxes and pull-downs that take their font from hwnd through
// owners: they hear of its changes too.
std::vector<HWND> owned_takers(HWND hwnd) {
    std::vector<HWND> out;
    core::Window* w = core::find_window(hwnd);
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (h != hwnd && gpi::font_holder(h) == w) out.push_back(h);
    return out;
}

void tell_all(HWND hwnd, ULONG id, const std::vector<HWND>& takers) {
    tell_changed(hwnd, id, true);
    for (HWND h : takers) tell_changed(h, id, false);
}

// Whether every dialog of the program, drawn in `font`, still fits the
// screen with its border and title bar: past that, a larger font would put
// the top of a dialog, its title bar and first fields, out of reach.
bool dialogs_fit(const gpi::Font& font) {
    RECTL screen{};
    WinQueryWindowRect(HWND_DESKTOP, &screen);
    LONG cw = font.metrics.lAveCharWidth, ch = font.metrics.lMaxBaselineExt;
    LONG frame_cx = 2 * look::dialog_border, frame_cy = 2 * look::dialog_border + ch + 8;
    for (const core::Resource& r : core::resources_of_type(RT_DIALOG)) {
        const auto* t = static_cast<const DLGTEMPLATE*>(r.data);
        if (t->cx * cw / 4 + frame_cx > screen.xRight || t->cy * ch / 8 + frame_cy > screen.yTop) return false;
    }
    return true;
}

}  // namespace

void step_font_size(HWND hwnd, int delta) {
    if (delta == 0) {
        WinRemovePresParam(hwnd, PP_FONTNAMESIZE);
        return;
    }
    // "size.Face" of the font in use; the default font is "12.System Proportional".
    std::string current = gpi::window_font(hwnd).presparam;
    char* end = nullptr;
    long size = std::strtol(current.c_str(), &end, 10);
    std::string face = end && *end == '.' ? std::string(end + 1) : std::string("System Proportional");
    if (size <= 0) size = 12;
    long next_size = std::clamp<long>(size + 2 * delta, smallest_stepped_size, largest_stepped_size);
    // At a limit nothing changes but a beep, and a font the program set
    // beyond the keys' range is not pulled into it.
    std::string next = std::to_string(next_size) + "." + face;
    if ((next_size - size) * delta <= 0 || (delta > 0 && !dialogs_fit(gpi::font_for(next)))) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return;
    }
    WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(next.size() + 1), next.data());
}

}  // namespace platform::controls

using namespace platform;
using namespace platform::controls;

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
    core::Window* w = core::find_window(hwnd);
    if (!w || id != PP_FONTNAMESIZE || !pbParam) return FALSE;
    const char* p = static_cast<const char*>(pbParam);
    w->font.assign(p, strnlen(p, cbParam));
    tell_all(hwnd, id, owned_takers(hwnd));
    return TRUE;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
    core::Window* w = core::find_window(hwnd);
    if (!w || id != PP_FONTNAMESIZE || w->font.empty()) return FALSE;
    std::vector<HWND> takers = owned_takers(hwnd);
    w->font.clear();
    tell_all(hwnd, id, takers);
    return TRUE;
}

// Only the font is kept; with QPF_NOINHERIT only the window's own, else
// inherited as window_font inherits it.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs) {
    if (id1 != PP_FONTNAMESIZE && id2 != PP_FONTNAMESIZE) return 0;
    core::Window* w = fs & QPF_NOINHERIT ? core::find_window(hwnd) : gpi::font_holder(hwnd);
    if (!w || w->font.empty() || !pbBuf || cbBuf == 0) return 0;
    ULONG n = std::min<ULONG>(cbBuf - 1, static_cast<ULONG>(w->font.size()));
    std::memcpy(pbBuf, w->font.data(), n);
    static_cast<char*>(pbBuf)[n] = 0;
    if (pulId) *pulId = PP_FONTNAMESIZE;
    return n + 1;
}
