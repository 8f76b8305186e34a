// A headless session with a scripted user, a plain client class and a
// dialog procedure whose behaviour each test can hook.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../fixtures/controls/templates.h"
#include "pmctl.h"
#include "pmgpi.h"
#include "pmres.h"
#include "testing/message_log.h"
#include "testing/scripted_user.h"
#include "testing/session.h"

namespace controls_test {

using Hook = std::function<MRESULT(HWND, ULONG, MPARAM, MPARAM, bool& handled)>;
inline Hook client_hook;
inline Hook dialog_hook;

inline MRESULT TestClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (client_hook) {
        bool handled = false;
        MRESULT r = client_hook(hwnd, msg, mp1, mp2, handled);
        if (handled) return r;
    }
    if (msg == WM_ERASEBACKGROUND) return MRFROMLONG(TRUE);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline MRESULT TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (dialog_hook) {
        bool handled = false;
        MRESULT r = dialog_hook(hwnd, msg, mp1, mp2, handled);
        if (handled) return r;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() {
        WinRegisterClass(session.hab(), "TestClient", TestClientProc, CS_SIZEREDRAW, 0);
        static DLGTEMPLATE drive_limits = fixtures::make_drive_limits();
        PlatformRegisterDialog(fixtures::drive_limits_id, drive_limits);
        PlatformRegisterDialog(fixtures::destination_id, fixtures::destination);
        PlatformRegisterDialog(fixtures::gallery_id, fixtures::gallery);
    }
    ~ControlsTest() override {
        client_hook = nullptr;
        dialog_hook = nullptr;
    }

    // A visible standard window with a client; flags as the monitor's
    // unless given.
    HWND main_window(ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                                   FCF_TASKLIST) {
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TestClient", "Test", 0, 0, 1, &client);
        WinSetWindowPos(frame, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        session.run_until_idle();
        return frame;
    }

    // Runs dialog `id` modally from inside a posted message, as a program
    // does from a menu command, and returns its result.
    ULONG run_dialog(ULONG id, HWND owner, PVOID params = nullptr) {
        ULONG result = 0xDEAD;
        bool done = false;
        dialog_owner = owner;
        auto previous = client_hook;
        client_hook = [&, previous](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, bool& handled) -> MRESULT {
            if (msg == WM_USER) {
                handled = true;
                result = WinDlgBox(HWND_DESKTOP, owner, TestDlgProc, 0, id, params);
                done = true;
                return nullptr;
            }
            return previous ? previous(h, msg, mp1, mp2, handled) : nullptr;
        };
        WinPostMsg(client, WM_USER, nullptr, nullptr);
        session.run_until([&] { return done; });
        client_hook = previous;
        return result;
    }

    // The open dialog or box the scripted user is waiting on, found by id.
    static HWND open_window(ULONG id) {
        for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            if (WinQueryWindowUShort(h, QWS_ID) == id && WinIsWindowVisible(h)) return h;
        return 0;
    }

    std::string shot_path(const std::string& name) const {
        return ::testing::TempDir() + "controls_" + name + ".png";
    }

    platform::testing::HeadlessSession session;
    platform::testing::ScriptedUser user{session};
    HWND client = 0;
    HWND dialog_owner = 0;
};

}  // namespace controls_test
