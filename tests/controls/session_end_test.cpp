// How a program ends with its session, headless: the host lost on the way
// (as when the X server goes away), and the signals that end a session.
// Each case runs in a child process, since it ends one.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/driver.h"
#include "crt.h"
#include "drivers/headless/headless_driver.h"
#include "pmctl.h"
#include "testing/session.h"

namespace {

// A program that asks before it saves, with nobody left to answer.
bool ask_before_saving = false;

// Says on stderr what reached it, for the parent to match.
MRESULT SessionClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SAVEAPPLICATION:
        if (ask_before_saving) WinMessageBox(HWND_DESKTOP, hwnd, "Save the changes?", "Test", 1, MB_YESNO);
        std::fprintf(stderr, "saved\n");
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

HWND main_frame(HAB hab) {
    WinRegisterClass(hab, "SessionClient", SessionClientProc, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_TASKLIST;
    return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "SessionClient", "Test", 0, 0, 1, nullptr);
}

void run_loop(HAB hab) {
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
}

// Each child starts afresh, with none of the platform of the tests before.
class SessionEnd : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void last_words() { std::fprintf(stderr, "last words\n"); }

// The program's close runs, then its own shutdown, and its exit status says
// the display went, whatever it returns. Its last words are not needed: it
// finished by itself.
TEST_F(SessionEnd, ALostHostClosesTheMainFrameTheProgramFinishesAndTheStatusIsOne) {
    EXPECT_EXIT(
        {
            platform::testing::HeadlessSession session;
            main_frame(session.hab());
            crt_at_display_lost(last_words);
            platform::host_lost();
            run_loop(session.hab());
            std::fprintf(stderr, "shut down\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "^saved\nshut down\n$");
}

// Inside a host call that cannot be returned to, what the close does
// without waiting still runs, then what the program asked to be done then.
TEST_F(SessionEnd, InsideAHostCallTheCloseRunsThereThenTheLastWordsAndTheProcessEnds) {
    EXPECT_EXIT(
        {
            platform::testing::HeadlessSession session;
            main_frame(session.hab());
            crt_at_display_lost(last_words);
            platform::host_lost_here();
        },
        ::testing::ExitedWithCode(1), "^saved\nlast words\n$");
    EXPECT_EXIT(
        {
            platform::testing::HeadlessSession session;
            main_frame(session.hab());
            platform::host_lost_here();
        },
        ::testing::ExitedWithCode(1), "^saved\n$");
}

TEST_F(SessionEnd, WithoutAMainFrameALostHostEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            platform::testing::HeadlessSession session;
            platform::host_lost();
            std::fprintf(stderr, "went on\n");
        },
        ::testing::ExitedWithCode(1), "^$");
}

// A program stuck in a box nobody can see still ends, on the platform's
// clock, so here at once.
TEST_F(SessionEnd, AProgramThatNeverFinishesClosingEndsAfterAGraceTime) {
    EXPECT_EXIT(
        {
            platform::testing::HeadlessSession session;
            main_frame(session.hab());
            ask_before_saving = true;
            platform::host_lost();
            run_loop(session.hab());
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "^[a-z_]+: did not finish closing; ending\n");
}

// Made before the platform, so destroyed after it: a signal raised from its
// destructor comes while exit() takes the platform apart.
struct SignalWhileExiting {
    ~SignalWhileExiting() {
        raise(SIGTERM);
        // Until the watcher has taken the signal (it resets the handler),
        // and a moment for what it does then.
        for (int i = 0; i < 5000; ++i) {
            struct sigaction now {};
            sigaction(SIGTERM, nullptr, &now);
            if (now.sa_handler == SIG_DFL) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

// The platform as a program has it, without a test session, which would
// leave a thread of its own running into exit().
TEST_F(SessionEnd, ASignalThatComesWhileTheProcessExitsIsLeftAlone) {
    // The child ends with its windows open, as a program cut short does:
    // there are no leaks to look for.
    const char* was = std::getenv("LSAN_OPTIONS");
    std::string leaks = was ? was : "";
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    EXPECT_EXIT(
        {
            static SignalWhileExiting signal_at_exit;
            platform::set_driver(std::make_unique<platform::HeadlessDriver>());
            HAB hab = WinInitialize(0);
            WinCreateMsgQueue(hab, 0);
            main_frame(hab);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    if (was)
        setenv("LSAN_OPTIONS", leaks.c_str(), 1);
    else
        unsetenv("LSAN_OPTIONS");
}

// Started with nohup, or as a background job, the program keeps what it
// was given: a hangup, or Ctrl+C at the terminal, does not close it.
TEST_F(SessionEnd, SignalsIgnoredByWhoeverStartedTheProgramStayIgnored) {
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            signal(SIGINT, SIG_IGN);
            platform::testing::HeadlessSession session;
            main_frame(session.hab());
            auto handler = [](int sig) {
                struct sigaction now {};
                sigaction(sig, nullptr, &now);
                return now.sa_handler;
            };
            bool kept = handler(SIGHUP) == SIG_IGN && handler(SIGINT) == SIG_IGN;
            // Not exit(): the session's watchdog would outlive the clock.
            _exit(kept && handler(SIGTERM) != SIG_DFL ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
