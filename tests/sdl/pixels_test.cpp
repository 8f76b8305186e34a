// What the X server shows of the window is what the headless driver holds
// for the same state, pel for pel: the pattern, and a mark drawn later
// through a small present.
#include <chrono>
#include <thread>

#include "demo.h"
#include "sdl_fixture.h"
#include "testing/session.h"

namespace sdl_test {
namespace {

class Pixels : public DemoTest {
protected:
    // Presents are coalesced, so the picture may lag a click by a frame.
    std::string difference_until_equal(const platform::Surface& want) {
        std::string d;
        for (int i = 0; i < 100; ++i) {
            if ((d = first_difference(want, screenshot())).empty()) return d;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return d;
    }
};

TEST_F(Pixels, WindowPelsEqualTheHeadlessRenderingOfTheSameState) {
    ASSERT_NO_FATAL_FAILURE(launch());
    platform::testing::HeadlessSession session;
    sdl_demo::register_class(session.hab());
    HWND same = sdl_demo::create_window();
    session.run_until_idle();

    xdotool("mousemove 1000 750");  // the pointer out of the picture
    EXPECT_EQ(difference_until_equal(session.capture(same)), "");

    xdotool("mousemove --window " + window + " 150 30 click 1 mousemove 1000 750");
    ASSERT_EQ(demo->next("button1down"), "150 169");
    session.click(same, 150, 169);
    EXPECT_EQ(difference_until_equal(session.capture(same)), "");

    // Presents closer together than a refresh are held back, never lost.
    demo->send("marks 5");
    ASSERT_EQ(demo->next("marked"), "");
    sdl_demo::run_command(same, "marks 5");
    session.run_until_idle();
    EXPECT_EQ(difference_until_equal(session.capture(same)), "");
}

}  // namespace
}  // namespace sdl_test
