// The installer as main() runs it: StartInstaller and RunInstaller with the
// real windows and a real copy thread, from the test's distribution disk
// A:\ to C:\ORVMON, the scripted user answering its dialog and boxes.
#pragma once

#include <thread>

#include "dos/thread_start.h"
#include "install_window.h"
#include "installer_fixture.h"
#include "pmctl.h"
#include "resources/installer_resources.h"
#include "start_up.h"
#include "testing/golden.h"
#include "verified_copy.h"

namespace installer_test {

// What a test does on the window thread while the installer's own loop
// runs: the main window's procedure runs it when UM_TEST_ACT arrives.
constexpr ULONG UM_TEST_ACT = WM_USER + 101;
inline std::function<void()> windowThreadAction;
inline MRESULT ActingWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_TEST_ACT) {
        std::function<void()> act = std::move(windowThreadAction);
        if (act) act();
        return nullptr;
    }
    return InstallWndProc(hwnd, msg, mp1, mp2);
}

using platform::Pixel;
constexpr Pixel white = 0xFFFFFF, black = 0x000000, green = 0x00FF00, yellow = 0xFFFF00;

class ProgramTest : public InstallerTest {
protected:
    explicit ProgramTest(platform::testing::SessionOptions options = {}) : InstallerTest(options, false) {}
    ~ProgramTest() override {
        if (WinIsWindow(0, install.hwndFrame)) WinDestroyWindow(install.hwndFrame);
        AbandonUnfinishedCopy();
        ended = true;
        WaitForCopyThread();
        if (actor.joinable()) actor.join();
        platform::dos::refuse_thread_starts(false);
        copyCheckHook = nullptr;
        windowThreadAction = nullptr;
    }

    // Start-up as main() does it, from A:\INSTALL, with `path` typed into
    // the destination dialog (nothing typed: C:\ORVMON as it opens).
    BOOL Start(const char* path = nullptr) {
        Answer& a = user.on_window(DLG_INSTALLPATH);
        if (path) a.set_text(DID_INSTALLPATH, path);
        a.press("Install");
        BOOL started = StartInstaller("A:\\INSTALL");
        if (client()) WinSubclassWindow(client(), ActingWndProc);
        return started;
    }
    // Runs `act` on the window thread, inside the installer's loop.
    void OnWindowThread(std::function<void()> act) {
        windowThreadAction = std::move(act);
        WinPostMsg(client(), UM_TEST_ACT, nullptr, nullptr);
    }
    // Once the copy thread has ended (a stop line), `act` on the window
    // thread: as a user who acts when the window stands still.
    void WhenCopyThreadEnds(std::function<void()> act) {
        actor = std::thread([this, act] {
            platform::dos::wait_for_threads();
            OnWindowThread(act);
        });
    }
    // The message loop to its end, and the copy thread's end.
    int Run() {
        int status = RunInstaller();
        ended = true;
        WaitForCopyThread();
        if (actor.joinable()) actor.join();
        return status;
    }

    // The copy thread ends soon after the window has gone: every post and
    // every wait of it asks whether the window is still there. It sleeps on
    // the clock, which runs ahead only while this thread waits on it too.
    static void WaitForCopyThread() {
        std::atomic<bool> ended{false};
        std::thread waiter([&] {
            platform::dos::wait_for_threads();
            ended = true;
        });
        while (!ended) platform::clock().sleep(100);
        waiter.join();
    }

    HWND client() const { return WinWindowFromID(install.hwndFrame, FID_CLIENT); }

    using Answer = platform::testing::Answer;
    std::thread actor;
    std::atomic<bool> ended{false};  // the loop is over: the program would end
};

}  // namespace installer_test
