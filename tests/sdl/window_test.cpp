// The host window is where the program puts it, and what the user does to
// it comes back to the program, with y counted from the bottom.
#include <signal.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "pmwin.h"
#include "sdl_fixture.h"
#ifdef PLATFORM_DEMO
#include "demo_resources.h"
#include "testing/session.h"
// Last, and its macros that name what gtest names too gone.
#include <X11/Xlib.h>
#include <dlfcn.h>
#undef Bool
#undef Status
#undef True
#undef False
#undef None
#endif

namespace sdl_test {
namespace {

class Placement : public DemoTest, public ::testing::WithParamInterface<bool> {
protected:
    Placement() : DemoTest(GetParam()) {}
};

// The screen is 1024 x 768: an X top of 768 - y - height.
TEST_P(Placement, ProgramAndUserPlacementsAgreeWithTheServer) {
    ASSERT_NO_FATAL_FAILURE(launch());
    demo->send("frame");  // sizeable
    ASSERT_EQ(demo->next("framed"), "");
    EXPECT_EQ(geometry_until({100, 468, 320, 200}), (XGeometry{100, 468, 320, 200}));

    demo->send("place 40 30 300 150");
    ASSERT_EQ(demo->next("placed"), "");
    EXPECT_EQ(geometry_until({40, 588, 300, 150}), (XGeometry{40, 588, 300, 150}));

    xdotool("windowmove " + window + " 200 100");
    Pos moved{200, 518, 300, 150, SWP_SHOW};
    EXPECT_EQ(pos_until([&](const Pos& p) { return p == moved; }), moved);

    // X keeps the top edge where it was; the platform's bottom edge moves.
    xdotool("windowsize " + window + " 250 120");
    Pos sized{200, 548, 250, 120, SWP_SHOW};
    EXPECT_EQ(pos_until([&](const Pos& p) { return p == sized; }), sized);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, Placement, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Openbox" : "BareServer"; });

TEST_F(DemoTest, MaximisedFillsTheUsableScreenAndRestoreGoesBack) {
    ASSERT_NO_FATAL_FAILURE(launch());
    demo->send("place 40 30 300 150");
    ASSERT_EQ(demo->next("placed"), "");
    demo->send("max");
    ASSERT_EQ(demo->next("state"), "");
    Pos max{0, 0, 1024, 768, SWP_MAXIMIZE | SWP_SHOW};
    EXPECT_EQ(pos_until([&](const Pos& p) { return p == max; }), max);
    EXPECT_EQ(geometry_until({0, 0, 1024, 768}), (XGeometry{0, 0, 1024, 768}));

    demo->send("restore");
    ASSERT_EQ(demo->next("state"), "");
    Pos back{40, 30, 300, 150, SWP_SHOW};
    EXPECT_EQ(pos_until([&](const Pos& p) { return p == back; }), back);
    EXPECT_EQ(geometry_until({40, 588, 300, 150}), (XGeometry{40, 588, 300, 150}));
}

TEST_F(DemoUnderOpenbox, MinimiseAndRestoreByTheUserReachTheProgram) {
    ASSERT_NO_FATAL_FAILURE(launch());
    xdotool("windowminimize --sync " + window);
    Pos p = pos_until([](const Pos& q) { return q.fl & SWP_MINIMIZE; });
    EXPECT_TRUE(p.fl & SWP_MINIMIZE) << p;

    xdotool("windowactivate --sync " + window);
    p = pos_until([](const Pos& q) { return !(q.fl & SWP_MINIMIZE); });
    EXPECT_EQ(p, (Pos{100, 100, 320, 200, SWP_SHOW}));
}

TEST_F(DemoUnderOpenbox, MinimiseAndRestoreByTheProgramReachTheHost) {
    ASSERT_NO_FATAL_FAILURE(launch());
    auto wm_state = [&] {
        std::string s = x->run("xprop -id " + window + " WM_STATE");
        return s.find("Iconic") != std::string::npos ? "iconic" : s.find("Normal") != std::string::npos ? "normal" : "?";
    };
    auto state_until = [&](const std::string& want) {
        std::string s;
        for (int i = 0; i < 150 && (s = wm_state()) != want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return s;
    };
    demo->send("min");
    ASSERT_EQ(demo->next("state"), "");
    EXPECT_EQ(state_until("iconic"), "iconic");
    demo->send("restore");
    ASSERT_EQ(demo->next("state"), "");
    EXPECT_EQ(state_until("normal"), "normal");
    // The host's own reports of all this were not taken for the user's.
    EXPECT_EQ(pos_until([](const Pos&) { return true; }), (Pos{100, 100, 320, 200, SWP_SHOW}));
}

// The frame's sizing border sizes the window through the window manager,
// grabbed a few pels inside it too; the presses there never reach the
// program, those beside it do.
TEST_F(DemoUnderOpenbox, TheSizingBorderGoesToTheWindowManager) {
    ASSERT_NO_FATAL_FAILURE(launch());
    demo->send("frame");
    ASSERT_EQ(demo->next("framed"), "");
    xdotool("mousemove --window " + window +
            " 314 194 mousedown 1 sleep 0.3 mousemove_relative --sync 40 20 sleep 0.3 mouseup 1");
    // 5 pels in from the bottom right corner of the 4-pel border.
    Pos sized{100, 80, 360, 220, SWP_SHOW};
    EXPECT_EQ(pos_until([&](const Pos& p) { return p == sized; }), sized);
    // The window manager sizes as the pointer moves, and lets it go only
    // once it has read the release.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         x->pointer_grabbed() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(x->pointer_grabbed()) << "the window manager kept the pointer";

    xdotool("mousemove --window " + window + " 100 100 click 1");
    EXPECT_EQ(demo->next("button1down"), "100 119");
    xdotool("mousemove --window " + window + " 7 100 click 1");
    EXPECT_EQ(demo->next("button1down"), "7 119");
}

// Openbox closes the active window on Alt+F4: the program hears WM_CLOSE.
TEST_F(DemoUnderOpenbox, CloseByTheWindowManagerReachesTheProgram) {
    ASSERT_NO_FATAL_FAILURE(launch());
    xdotool("windowactivate --sync " + window);
    // Now and then openbox lets the first Alt+F4 after an activation through
    // to the window instead of acting on it; the demo only reports keys.
    std::string closed = "<not yet>";
    for (int i = 0; i < 5 && closed != ""; ++i) {
        xdotool("key alt+F4");
        closed = demo->next("close", 1500);
    }
    EXPECT_EQ(closed, "");
    EXPECT_EQ(demo->finish(), 0) << demo->errors();
}

// SDL reports a hidden window as minimised and a shown one as restored.
TEST_F(DemoUnderOpenbox, HidingAndShowingIsNotTakenForMinimising) {
    ASSERT_NO_FATAL_FAILURE(launch());
    demo->send("hide");
    ASSERT_EQ(demo->next("shown"), "");
    demo->send("show");
    ASSERT_EQ(demo->next("shown"), "");
    demo->send("ping");  // the host's reports have had their turn
    ASSERT_EQ(demo->next("pong"), "");
    EXPECT_EQ(pos_until([](const Pos&) { return true; }), (Pos{100, 100, 320, 200, SWP_SHOW}));
    // The window manager gives the shown window its state once it has
    // mapped it, which a driver that does not wait for the map may report
    // before; a window taken for minimised would stay Iconic.
    std::string state;
    for (int i = 0; i < 150; ++i) {
        state = x->run("xprop -id " + window + " WM_STATE");
        if (state.find("Normal") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(state.find("Normal"), std::string::npos) << state;
}

#ifdef PLATFORM_DEMO

// The platform demo's frame, whose buttons are the platform's own: where
// its min/max buttons stand from the frame's top right corner, and how
// each of the two looks, from the same frame laid out headless.
struct MinMaxButtons {
    LONG from_right = 0, from_top = 0;  // the row's top left corner
    LONG cx = 0, cy = 0;
    std::map<USHORT, LONG> centre_x;  // of each item, in the row
    std::map<USHORT, platform::Surface> look;  // SC_MAXIMIZE, SC_RESTORE
};

MinMaxButtons lay_out_buttons() {
    MinMaxButtons b;
    platform::testing::HeadlessSession session;
    PlatformRegisterMenu(demo::idMain, demo::mainMenu);
    ULONG flags = demo::frameFlags;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Platform demo", 0, 0, demo::idMain,
                                    nullptr);
    session.run_until_idle();
    HWND mm = WinWindowFromID(frame, FID_MINMAX);
    SWP f{}, row{};
    WinQueryWindowPos(frame, &f);
    WinQueryWindowPos(mm, &row);
    b = {f.cx - row.x, f.cy - row.y - row.cy, row.cx, row.cy, {}, {}};
    for (USHORT id : {SC_MINIMIZE, SC_MAXIMIZE}) {
        RECTL r{};
        WinSendMsg(mm, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), &r);
        b.centre_x[id] = (r.xLeft + r.xRight) / 2;
    }
    b.look[SC_MAXIMIZE] = session.capture(mm);
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
    session.run_until_idle();
    b.look[SC_RESTORE] = session.capture(mm);
    WinDestroyWindow(frame);
    return b;
}

class FrameUnderOpenbox : public DemoUnderOpenbox {
protected:
    void SetUp() override {
        // Before any program starts: a fork while the session's threads
        // run could copy a lock held.
        static const MinMaxButtons laid_out = lay_out_buttons();
        buttons = &laid_out;
        ASSERT_NO_FATAL_FAILURE(DemoUnderOpenbox::SetUp());
        if (IsSkipped()) return;
        demo = std::make_unique<DemoProcess>(*x, PLATFORM_DEMO, DemoProcess::Env{{"ORVANE_DEMO_LOG", "1"}});
        ASSERT_EQ(demo->next("ready", 10000), "") << demo->errors();
        ASSERT_TRUE(eventually([&] {
            std::istringstream ids(xdotool("search --onlyvisible --name '^Platform demo$'"));
            return static_cast<bool>(std::getline(ids, window));
        })) << "no X window is called \"Platform demo\"";
    }
    void TearDown() override {
        if (demo && demo->pid() > 0) kill(demo->pid(), SIGTERM);
    }
    static bool eventually(const std::function<bool()>& done) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Which button the second one shows on the X server: SC_MAXIMIZE,
    // SC_RESTORE, or 0 for neither.
    USHORT second_button() const {
        platform::Surface pels = screenshot();
        LONG x0 = pels.width - buttons->from_right, y0 = pels.height - buttons->from_top - buttons->cy;
        if (x0 < 0 || y0 < 0 || x0 + buttons->cx > pels.width) return 0;
        platform::Surface row;
        row.resize(buttons->cx, buttons->cy);
        for (LONG y = 0; y < row.height; ++y)
            for (LONG x = 0; x < row.width; ++x) row.row(y)[x] = pels.at(x0 + x, y0 + y);
        for (auto& [id, look] : buttons->look)
            if (first_difference(look, row).empty()) return id;
        return 0;
    }
    // Restore stands where Maximize does.
    void click_button(USHORT item) const {
        XGeometry g = geometry();
        LONG x = g.width - buttons->from_right + buttons->centre_x.at(item == SC_RESTORE ? SC_MAXIMIZE : item);
        LONG y = buttons->from_top + buttons->cy / 2;
        xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    bool wm_maximized() const {
        return x->run("xprop -id " + window + " _NET_WM_STATE").find("_NET_WM_STATE_MAXIMIZED_HORZ") !=
               std::string::npos;
    }
    // As a pager or a window manager's own key does: a _NET_WM_STATE
    // request to the root window.
    bool ask_window_manager_to_maximize() const {
        static void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return false;
        auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
        auto close = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
        auto atom = reinterpret_cast<Atom (*)(Display*, const char*, int)>(dlsym(lib, "XInternAtom"));
        auto root = reinterpret_cast<::Window (*)(Display*)>(dlsym(lib, "XDefaultRootWindow"));
        auto send = reinterpret_cast<int (*)(Display*, ::Window, int, long, XEvent*)>(dlsym(lib, "XSendEvent"));
        if (!open || !close || !atom || !root || !send) return false;
        Display* d = open(x->name().c_str());
        if (!d) return false;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = std::stoul(window);
        e.xclient.message_type = atom(d, "_NET_WM_STATE", 0);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // add
        e.xclient.data.l[1] = static_cast<long>(atom(d, "_NET_WM_STATE_MAXIMIZED_VERT", 0));
        e.xclient.data.l[2] = static_cast<long>(atom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", 0));
        e.xclient.data.l[3] = 1;  // from an application
        bool sent = send(d, root(d), 0, SubstructureRedirectMask | SubstructureNotifyMask, &e) != 0;
        close(d);  // flushes
        return sent;
    }

    const MinMaxButtons* buttons = nullptr;
};

// A window the size of the screen maximised by the window manager
// (_NET_WM_STATE) changes no size: the second button shows Restore all the
// same, and restores.
TEST_F(FrameUnderOpenbox, TheMaximiseButtonFollowsTheWindowManagersMaximise) {
    xdotool("windowmove --sync " + window + " 0 0");
    xdotool("windowsize --sync " + window + " 1024 768");
    ASSERT_EQ(geometry_until({0, 0, 1024, 768}), (XGeometry{0, 0, 1024, 768}));
    EXPECT_TRUE(eventually([&] { return second_button() == SC_MAXIMIZE; })) << "before any change";
    ASSERT_TRUE(ask_window_manager_to_maximize());
    ASSERT_TRUE(eventually([&] { return wm_maximized(); })) << "the window manager did not maximise it";
    EXPECT_TRUE(eventually([&] { return second_button() == SC_RESTORE; })) << "showing " << second_button();
    click_button(SC_RESTORE);
    EXPECT_TRUE(eventually([&] { return !wm_maximized(); })) << "the button did not restore it";
    EXPECT_TRUE(eventually([&] { return second_button() == SC_MAXIMIZE; })) << "showing " << second_button();
}

#endif

}  // namespace
}  // namespace sdl_test
