// What a window does with a message its procedure does not handle.
#include "core/state.h"
#include "core/window_internal.h"

using namespace platform;
using namespace platform::core;

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = find_window(hwnd);
    if (!w) return nullptr;
    switch (msg) {
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    case WM_PAINT:
        // Validating is the least a paint must do, or it comes back at once.
        take_update_region(hwnd);
        return nullptr;
    case WM_SETWINDOWPARAMS:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_CHAR:
        // Keys a window does not want travel up, so a frame sees the keys
        // its client ignores.
        if (find_window(w->parent)) return WinSendMsg(w->parent, msg, mp1, mp2);
        return nullptr;
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK:
        // A window that makes nothing of a double-click takes its second
        // press as a press, so quick clicks are never lost.
        return WinSendMsg(hwnd,
                          msg == WM_BUTTON1DBLCLK   ? WM_BUTTON1DOWN
                          : msg == WM_BUTTON2DBLCLK ? WM_BUTTON2DOWN
                                                    : WM_BUTTON3DOWN,
                          mp1, mp2);
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_HELP:
        if (find_window(w->owner)) return WinSendMsg(w->owner, msg, mp1, mp2);
        return nullptr;
    case WM_ERASEBACKGROUND:
    default:
        return nullptr;
    }
}
