// A headless session with the test program's main window, its help
// instance associated with it, and a client that notes every HM_ERROR.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../fixtures/help/test_program.h"
#include "help/viewer.h"
#include "pmctl.h"
#include "pmhelp.h"
#include "testing/scripted_user.h"
#include "testing/session.h"

namespace help_test {

inline std::vector<ULONG> help_errors;
// Runs inside HM_ERROR, as a program's handler would.
inline std::function<void(ULONG)> on_help_error;
inline std::function<void()> client_job;

inline MRESULT TestClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case HM_ERROR:
        help_errors.push_back(LONGFROMMP(mp1));
        if (on_help_error) on_help_error(LONGFROMMP(mp1));
        return nullptr;
    case WM_USER:
        if (client_job) {
            std::function<void()> job = std::move(client_job);
            job();
        }
        return nullptr;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

inline MRESULT TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefDlgProc(hwnd, msg, mp1, mp2); }

inline HELPINIT help_init(const std::string& library_name) {
    HELPINIT h{};
    h.cb = sizeof(HELPINIT);
    h.phtHelpTable = reinterpret_cast<PHELPTABLE>(MAKELONG(help_fixture::help_table_id, 0xFFFF));
    h.pszHelpWindowTitle = const_cast<PSZ>("Test Help");
    h.pszHelpLibraryName = const_cast<PSZ>(library_name.c_str());
    return h;
}

class HelpTest : public ::testing::Test {
protected:
    HelpTest() {
        help_errors.clear();
        on_help_error = nullptr;
        help_fixture::register_resources();
        WinRegisterClass(session.hab(), "HelpTestClient", TestClientProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_TASKLIST;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "HelpTestClient", "Test", 0, 0, help_fixture::main_id,
                                   &client);
        WinSetWindowPos(frame, HWND_TOP, 20, 300, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        init = help_init(help_fixture::library);
        instance = WinCreateHelpInstance(session.hab(), &init);
        EXPECT_TRUE(instance) << std::hex << init.ulReturnCode;
        EXPECT_TRUE(WinAssociateHelpInstance(instance, frame));
        session.run_until_idle();
    }
    ~HelpTest() override {
        if (instance) WinDestroyHelpInstance(instance);
        on_help_error = nullptr;
    }

    platform::help::ViewerState viewer() const { return platform::help::viewer_state(instance); }

    // Keys go where the keyboard is: the help window's text once it shows.
    void key(uint32_t vk, uint32_t mods = 0) {
        session.press(viewer().view, vk, mods);
        session.run_until_idle();
    }
    void type(const std::string& text) {
        session.type(viewer().view, text);
        session.run_until_idle();
    }

    // Runs the dialog from inside a posted message, as a program does from
    // a menu command; `answer` acts while it is open.
    void run_dialog(std::function<void(HWND dialog)> answer) {
        user.on_window(help_fixture::dialog_id).then([answer](platform::testing::ScriptedUser&, HWND d) {
            answer(d);
            WinDismissDlg(d, DID_CANCEL);
        });
        bool done = false;
        post_and_run([&] {
            WinDlgBox(HWND_DESKTOP, frame, TestDlgProc, 0, help_fixture::dialog_id, nullptr);
            done = true;
        });
        EXPECT_TRUE(done);
    }

    // Runs f inside the message loop, as the program's own code runs.
    void post_and_run(std::function<void()> f) {
        client_job = std::move(f);
        WinPostMsg(client, WM_USER, nullptr, nullptr);
        session.run_until_idle();
    }

    platform::testing::HeadlessSession session;
    platform::testing::ScriptedUser user{session};
    HWND frame = 0, client = 0, instance = 0;
    HELPINIT init{};
};

}  // namespace help_test
