// Presentation parameters: the font a window and the children that have
// none of their own draw with.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/frame.h"
#include "core/window.h"
#include "gpi/font.h"

namespace platform::controls {

namespace {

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
    size = std::clamp<long>(size + 2 * delta, 6, 72);
    std::string next = std::to_string(size) + "." + face;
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
    tell_changed(hwnd, id, true);
    return TRUE;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
    core::Window* w = core::find_window(hwnd);
    if (!w || id != PP_FONTNAMESIZE || w->font.empty()) return FALSE;
    w->font.clear();
    tell_changed(hwnd, id, true);
    return TRUE;
}

// Only the font is kept; with QPF_NOINHERIT only the window's own.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs) {
    if (id1 != PP_FONTNAMESIZE && id2 != PP_FONTNAMESIZE) return 0;
    core::Window* w = core::find_window(hwnd);
    while (w && w->font.empty() && !(fs & QPF_NOINHERIT)) w = core::find_window(w->parent);
    if (!w || w->font.empty() || !pbBuf || cbBuf == 0) return 0;
    ULONG n = std::min<ULONG>(cbBuf - 1, static_cast<ULONG>(w->font.size()));
    std::memcpy(pbBuf, w->font.data(), n);
    static_cast<char*>(pbBuf)[n] = 0;
    if (pulId) *pulId = PP_FONTNAMESIZE;
    return n + 1;
}
