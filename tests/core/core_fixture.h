// A headless session with one plain window class whose procedure a test can
// hook, for the core's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "pmwin.h"
#include "testing/message_log.h"
#include "testing/session.h"

namespace core_test {

using Hook = std::function<MRESULT(HWND, ULONG, MPARAM, MPARAM, bool& handled)>;
// Global because a window procedure is a plain function and cannot carry a test's captured
// variables.
inline Hook hook;

// A hook that leaves handled false only watches: its return value is dropped and the default
// procedure still runs.
inline MRESULT TestWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (hook) {
        bool handled = false;
        MRESULT r = hook(hwnd, msg, mp1, mp2, handled);
        if (handled) return r;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class CoreTest : public ::testing::Test {
protected:
    explicit CoreTest(platform::testing::SessionOptions o = {}) : session(o) {
        // The 16 is the number of bytes of window words kept for each window.
        WinRegisterClass(session.hab(), "Test", TestWndProc, CS_SIZEREDRAW, 16);
    }
    // Runs before the session member is destroyed, so messages sent during teardown cannot reach a
    // lambda whose captured locals are gone.
    ~CoreTest() override { hook = nullptr; }

    HWND top(int x = 10, int y = 10, int cx = 200, int cy = 100, ULONG style = WS_VISIBLE) {
        return WinCreateWindow(HWND_DESKTOP, "Test", "top", style, x, y, cx, cy, 0, HWND_TOP, 1, nullptr, nullptr);
    }
    HWND child(HWND parent, ULONG id, int x = 0, int y = 0, int cx = 50, int cy = 20) {
        return WinCreateWindow(parent, "Test", "", WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP, id, nullptr,
                               nullptr);
    }

    platform::testing::HeadlessSession session;
};

}  // namespace core_test
