// A headless session with one window class whose paint a test can set, and
// pel readers in window coordinates.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/window.h"
#include "pmgpi.h"
#include "testing/session.h"

namespace gpi_test {

using platform::Pixel;

constexpr Pixel white = 0xFFFFFF, black = 0x000000, red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF,
                yellow = 0xFFFF00;

// Runs inside WM_PAINT with the WinBeginPaint presentation space.
inline std::function<void(HWND, HPS)> on_paint;

inline MRESULT GpiTestWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT && on_paint) {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        on_paint(hwnd, hps);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class GpiTest : public ::testing::Test {
protected:
    GpiTest() { WinRegisterClass(session.hab(), "GpiTest", GpiTestWndProc, 0, 0); }
    ~GpiTest() override { on_paint = nullptr; }

    // A shown desktop-level window, painted once (white) and idle.
    HWND window(int cx = 200, int cy = 100) {
        HWND w = WinCreateWindow(HWND_DESKTOP, "GpiTest", "gpi", WS_VISIBLE, 10, 10, cx, cy, 0, HWND_TOP, 1,
                                 nullptr, nullptr);
        session.run_until_idle();
        return w;
    }
    HWND child(HWND parent, int x, int y, int cx, int cy, ULONG style = WS_VISIBLE) {
        HWND w = WinCreateWindow(parent, "GpiTest", "", style, x, y, cx, cy, parent, HWND_TOP, 2, nullptr,
                                 nullptr);
        session.run_until_idle();
        return w;
    }

    // The pel at window coordinates, read from its desktop-level buffer.
    Pixel pel(HWND hwnd, int x, int y) const {
        platform::core::Window* w = platform::core::find_window(hwnd);
        platform::core::Window* top = platform::core::top_level_of(*w);
        platform::Rect r = platform::core::desktop_rect(*w).offset(-top->rect.x0, -top->rect.y0);
        return top->top->surface.at(r.x0 + x, r.y0 + y);
    }

    // How many pels of the window rectangle [x0, x1) x [y0, y1) have colour c.
    int count(HWND hwnd, const platform::Rect& r, Pixel c) const {
        int n = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) n += pel(hwnd, x, y) == c;
        return n;
    }

    platform::testing::HeadlessSession session;
};

}  // namespace gpi_test
