// WC_TITLEBAR: the frame's title in the active or inactive colours. Under
// a host window manager the title bar is the host's to drag (the frame
// reports it as a hit area); without one, dragging it here moves the frame.
#include "controls/controls.h"
#include "controls/frame.h"
#include "controls/look.h"
#include "core/window.h"

namespace platform::controls {

namespace {

struct Drag {
    bool on = false;
    Point start;  // desktop pointer at the press
    Point frame_at;
};

Point desktop_point(HWND hwnd, MPARAM mp1) {
    core::Window* w = core::find_window(hwnd);
    Rect r = w ? core::desktop_rect(*w) : Rect{};
    POINTL p = mouse_point(mp1);
    return {r.x0 + static_cast<int>(p.x), r.y0 + static_cast<int>(p.y)};
}

void paint(HWND hwnd) {
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    FrameState* f = frame_state(frame);
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    look::title_bar(hps, window_rect(hwnd), window_text(frame), f && f->active);
    WinEndPaint(hps);
}

}  // namespace

MRESULT title_bar_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN: {
        HWND frame = WinQueryWindow(hwnd, QW_PARENT);
        FrameState* f = frame_state(frame);
        if (f && !f->moveable) return MRFROMLONG(TRUE);
        SWP swp{};
        WinQueryWindowPos(frame, &swp);
        state_of<Drag>(hwnd) = {true, desktop_point(hwnd, mp1), {swp.x, swp.y}};
        WinSetCapture(HWND_DESKTOP, hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE: {
        Drag& d = state_of<Drag>(hwnd);
        if (!d.on) return MRFROMLONG(TRUE);
        Point p = desktop_point(hwnd, mp1);
        WinSetWindowPos(WinQueryWindow(hwnd, QW_PARENT), 0, d.frame_at.x + p.x - d.start.x,
                        d.frame_at.y + p.y - d.start.y, 0, 0, SWP_MOVE);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP:
        if (state_of<Drag>(hwnd).on) {
            state_of<Drag>(hwnd).on = false;
            WinSetCapture(HWND_DESKTOP, 0);
        }
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::controls
