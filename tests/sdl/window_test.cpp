// The host window is where the program puts it, and what the user does to
// it comes back to the program, with y counted from the bottom.
#include <chrono>
#include <thread>

#include "pmwin.h"
#include "sdl_fixture.h"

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
    EXPECT_NE(x->run("xprop -id " + window + " WM_STATE").find("Normal"), std::string::npos);
}

}  // namespace
}  // namespace sdl_test
