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
