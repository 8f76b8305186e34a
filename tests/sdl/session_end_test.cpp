// The real platform_demo when its desktop session ends: the X server goes
// away, SIGTERM or SIGHUP arrive, or both at about the same moment, as at
// logout. Each ending twenty times, under openbox, right after a
// double-click on the title bar. Every time the program closes as the task
// list's Close would (its client is told to save) and ends by itself,
// without a crash or a spin; when the display went first, with one line
// saying so and status 1.
#ifdef PLATFORM_DEMO

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "demo_resources.h"
#include "sdl_fixture.h"
#include "testing/session.h"

namespace sdl_test {
namespace {

// The middle of the demo frame's title bar, from the frame's top-left
// corner, as the platform lays the frame out headless.
std::string title_bar_spot() {
    platform::testing::HeadlessSession session;
    PlatformRegisterMenu(demo::idMain, demo::mainMenu);
    ULONG flags = demo::frameFlags;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Platform demo", 0, 0, demo::idMain,
                                    nullptr);
    session.run_until_idle();
    HWND bar = WinWindowFromID(frame, FID_TITLEBAR);
    RECTL r{}, f{};
    WinQueryWindowRect(bar, &r);
    POINTL c{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(bar, frame, &c, 1);
    WinQueryWindowRect(frame, &f);
    WinDestroyWindow(frame);
    return std::to_string(c.x) + " " + std::to_string(f.yTop - 1 - c.y);
}

std::string visible_window(const XServer& x, const std::string& name) {
    for (int i = 0; i < 500; ++i) {
        std::string id = x.run("xdotool search --onlyvisible --name '^" + name + "$'");
        if (!id.empty()) return id.substr(0, id.find('\n'));
        usleep(20000);
    }
    return "";
}

struct Ending {
    const char* name;
    bool server_ends;
    std::vector<int> signals;
};

const Ending endings[] = {
    {"TheServerEnds", true, {}},
    {"Sigterm", false, {SIGTERM}},
    {"Sighup", false, {SIGHUP}},
    {"SigtermAndSighup", false, {SIGTERM, SIGHUP}},  // as systemd ends a session
    {"TheServerEndsWithSigterm", true, {SIGTERM}},
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

class SessionEnd : public ::testing::TestWithParam<Ending> {};

TEST_P(SessionEnd, TheProgramClosesAndEndsByItself) {
    for (const char* tool : {"Xvfb", "xdotool", "xprop", "openbox"})
        if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    // Laid out before any program is started: a fork while the session's
    // threads run could copy a lock held.
    static const std::string title_bar = title_bar_spot();
    const Ending& ending = GetParam();
    std::unique_ptr<XServer> x;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        if (!x || ending.server_ends) {
            x.reset();
            x = std::make_unique<XServer>(true);
        }
        ASSERT_TRUE(x->running()) << "the X server did not start:\n" << x->log();
        DemoProcess demo(*x, PLATFORM_DEMO, {{"ORVANE_DEMO_LOG", "1"}});
        ASSERT_EQ(demo.next("ready", 10000), "") << demo.errors();
        std::string window = visible_window(*x, "Platform demo");
        ASSERT_FALSE(window.empty()) << demo.errors();
        x->run("xdotool mousemove --window " + window + " " + title_bar + " click --repeat 2 --delay 80 1");

        // Either can come first.
        bool server_first = round % 2 == 0;
        if (ending.server_ends && server_first) x->end();
        for (int sig : ending.signals) kill(demo.pid(), sig);
        if (ending.server_ends && !server_first) x->end();

        int status = demo.finish(10000);
        std::string errors = demo.errors();
        ASSERT_NE(status, -1) << "still running ten seconds later\n" << errors;
        ASSERT_LT(status, 128) << "ended by signal " << status - 128 << "\n" << errors;
        if (!ending.server_ends)
            EXPECT_EQ(status, 0) << errors;  // what the demo returns after its close
        else if (ending.signals.empty())
            EXPECT_EQ(status, 1) << errors;
        else  // 0: its close was over before the display went
            EXPECT_TRUE(status == 0 || status == 1) << status << "\n" << errors;
        std::string lost = "platform_demo: lost the connection to the display " + x->name() + "; closing\n";
        EXPECT_EQ(errors, status == 1 ? lost : "");
        EXPECT_EQ(demo.next("save", 2000), "") << "the client was not told to save";
    }
}

INSTANTIATE_TEST_SUITE_P(AtLogout, SessionEnd, ::testing::ValuesIn(endings),
                         [](const ::testing::TestParamInfo<Ending>& p) { return p.param.name; });

}  // namespace
}  // namespace sdl_test

#endif
