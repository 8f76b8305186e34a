// WC_TITLEBAR: the frame's title in the active or inactive colours. A
// double-click maximises the frame or restores it. Dragging it moves the
// frame: the host window manager does that once the pointer has moved a
// few pels (so that a click or a double-click stays ours), and where there
// is none the title bar moves the frame itself.
#include <cstdlib>

#include "controls/controls.h"
#include "controls/frame.h"
#include "controls/look.h"
#include "core/window.h"

namespace platform::controls {

namespace {

// How far the pointer goes with the button down before a press is a drag.
constexpr int drag_start = 4;

struct Drag {
    bool pressed = false;
    bool moving = false;  // by us, not by the host
    Point start;          // desktop pointer at the press
    Point frame_at;
};

HWND frame_of_bar(HWND hwnd) { return WinQueryWindow(hwnd, QW_PARENT); }

Point desktop_point(HWND hwnd, MPARAM mp1) {
    core::Window* w = core::find_window(hwnd);
    Rect r = w ? core::desktop_rect(*w) : Rect{};
    POINTL p = mouse_point(mp1);
    return {r.x0 + static_cast<int>(p.x), r.y0 + static_cast<int>(p.y)};
}

void paint(HWND hwnd) {
    HWND frame = frame_of_bar(hwnd);
    FrameState* f = frame_state(frame);
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    look::title_bar(hps, window_rect(hwnd), window_text(frame), f && f->active);
    WinEndPaint(hps);
}

void press(HWND hwnd, MPARAM mp1) {
    HWND frame = frame_of_bar(hwnd);
    if (!system_command_allowed(frame, SC_MOVE)) return;
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    state_of<Drag>(hwnd) = {true, false, desktop_point(hwnd, mp1), {swp.x, swp.y}};
    WinSetCapture(HWND_DESKTOP, hwnd);
}

void release(HWND hwnd) {
    Drag& d = state_of<Drag>(hwnd);
    if (!d.pressed) return;
    d = {};
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
}

void drag(HWND hwnd, MPARAM mp1) {
    Drag& d = state_of<Drag>(hwnd);
    if (!d.pressed) return;
    Point p = desktop_point(hwnd, mp1);
    HWND frame = frame_of_bar(hwnd);
    if (!d.moving) {
        if (std::abs(p.x - d.start.x) < drag_start && std::abs(p.y - d.start.y) < drag_start) return;
        if (move_by_host(frame, HostMove::drag)) {
            release(hwnd);
            return;
        }
        d.moving = true;
    }
    WinSetWindowPos(frame, 0, d.frame_at.x + p.x - d.start.x, d.frame_at.y + p.y - d.start.y, 0, 0, SWP_MOVE);
}

// The state a double-click changes to; 0 when the frame can take neither.
USHORT double_click_command(HWND frame) {
    for (USHORT sc : {SC_RESTORE, SC_MAXIMIZE})
        if (system_command_allowed(frame, sc)) return sc;
    return 0;
}

}  // namespace

MRESULT title_bar_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN:
        press(hwnd, mp1);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
        if (USHORT sc = double_click_command(frame_of_bar(hwnd))) {
            WinPostMsg(frame_of_bar(hwnd), WM_SYSCOMMAND, MPFROMSHORT(sc), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
            return MRFROMLONG(TRUE);
        }
        press(hwnd, mp1);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        drag(hwnd, mp1);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        release(hwnd);
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::controls
