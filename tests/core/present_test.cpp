// What reaches the host: only the pels that differ from what it was last
// given, whatever was drawn.
#include "core/window.h"
#include "core_fixture.h"
#include "pmgpi.h"

using namespace core_test;
using platform::Rect;

namespace {

class PresentTest : public CoreTest {
protected:
    // The first paint is let through here, so that it does not count in a test's number of
    // presents.
    PresentTest() {
        window = top(10, 10, 200, 100);
        session.run_until_idle();
    }
    // Draws straight into the window, outside WM_PAINT, then runs until idle so that whatever has
    // to be sent has been sent on return.
    void fill(RECTL r, LONG color) {
        HPS hps = WinGetPS(window);
        WinFillRect(hps, &r, color);
        WinReleasePS(hps);
        session.run_until_idle();
    }
    // This refers to the driver's live record, which is why tests copy the count of presents
    // before they draw again.
    const platform::HeadlessDriver::SurfaceRecord& host() {
        return *session.driver().surface(platform::core::find_window(window)->top->surface_id);
    }
    HWND window = 0;
};

TEST_F(PresentTest, DrawingThePelsAsTheyWereSendsNothing) {
    fill({0, 0, 200, 100}, CLR_WHITE);
    int before = host().presents;
    fill({0, 0, 200, 100}, CLR_WHITE);
    // Lies inside the area already white, so a smaller draw is compared pel by pel just like the
    // full one.
    fill({20, 20, 60, 40}, CLR_WHITE);
    EXPECT_EQ(host().presents, before);
}

TEST_F(PresentTest, OnlyTheBandsThatChangedAreSent) {
    fill({0, 0, 200, 100}, CLR_WHITE);
    int before = host().presents;
    // One draw over the whole window that changes two separate strips.
    HPS hps = WinGetPS(window);
    // Corners in the order left, bottom, right, top: low is 10 by 2 pels and high is 5 by 5.
    RECTL all{0, 0, 200, 100}, low{30, 10, 40, 12}, high{50, 70, 55, 75};
    WinFillRect(hps, &all, CLR_WHITE);
    WinFillRect(hps, &low, CLR_RED);
    WinFillRect(hps, &high, CLR_BLUE);
    WinReleasePS(hps);
    session.run_until_idle();
    // One present carries both strips. The white fill covered the whole window but changed
    // nothing, so it adds no area.
    EXPECT_EQ(host().presents, before + 1);
    EXPECT_EQ(host().last_presented, (std::vector<Rect>{{30, 10, 40, 12}, {50, 70, 55, 75}}));
}

TEST_F(PresentTest, TheHostGetsEverythingAgainWhenItLostItsPels) {
    struct Case {
        const char* what;
        std::function<void()> lose;
    };
    const Case cases[] = {
        {"expose",
         [&] {
             platform::HostEvent e;
             e.type = platform::HostEvent::expose;
             e.surface = platform::core::find_window(window)->top->surface_id;
             session.driver().inject(e);
         }},
        {"hidden and shown again",
         [&] {
             WinShowWindow(window, FALSE);
             session.run_until_idle();
             WinShowWindow(window, TRUE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.lose();
        session.run_until_idle();
        // The whole 200 by 100 window is sent, although its pels may equal those sent before:
        // after a loss the comparison no longer counts.
        EXPECT_EQ(host().last_presented, (std::vector<Rect>{{0, 0, 200, 100}}));
    }
}

}  // namespace
