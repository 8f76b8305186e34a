// Which thread a session signal lands on. The kernel hands a signal sent to
// the process to any thread that does not block it; whichever that is, the
// main frame is closed.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/driver.h"
#include "drivers/headless/headless_driver.h"
#include "pmctl.h"

namespace {

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_SAVEAPPLICATION) {
        std::fprintf(stderr, "saved\n");
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The main thread blocks SIGTERM while it comes, so only the platform's own
// threads could take it then: none may, since a handler run there can wait
// for ever (under the thread sanitizer, on a thread inside read()). Once the
// main thread lets it in, the close comes.
TEST(SessionSignalThread, ASignalTheMainThreadHoldsBackClosesTheFrameOnceItIsLetIn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::set_driver(std::make_unique<platform::HeadlessDriver>());
            HAB hab = WinInitialize(0);
            WinCreateMsgQueue(hab, 0);
            WinRegisterClass(hab, "SignalClient", ClientProc, 0, 0);
            ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_TASKLIST;
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "SignalClient", "Test", 0, 0, 1, nullptr);
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &term, nullptr);
            // Started with SIGTERM blocked too, so it is no place for it.
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(5));
                std::fprintf(stderr, "no close\n");
                _exit(3);
            }).detach();
            kill(getpid(), SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
            QMSG qmsg;
            while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "^saved\n$");
}

}  // namespace
