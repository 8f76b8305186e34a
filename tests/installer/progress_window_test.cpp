#include "progress_window.h"

#include "message_text.h"
#include "program_fixture.h"

using namespace installer_test;

namespace {

// A progress window 400 pels wide inside a plain window, as the main window
// holds it.
class ProgressWindowTest : public ProgramTest {
protected:
    ProgressWindowTest() {
        WinRegisterClass(session.hab(), PROGRESS_CLASS, ProgressWndProc, CS_SIZEREDRAW, 0);
        parent = WinCreateWindow(HWND_DESKTOP, "ProgressTest", "", WS_VISIBLE, 0, 0, 420, 80, 0, HWND_TOP, 1, nullptr,
                                 nullptr);
        install.hwndProgress = WinCreateWindow(parent, PROGRESS_CLASS, "Progress", WS_VISIBLE, 10, 10, 400, cy,
                                               parent, HWND_BOTTOM, 0, nullptr, nullptr);
        session.run_until_idle();
    }
    ~ProgressWindowTest() override { WinDestroyWindow(parent); }

    void SetPercent(LONG percent) {
        WinPostMsg(install.hwndProgress, UM_SETPERCENT, MPFROMLONG(static_cast<ULONG>(percent)), nullptr);
        session.run_until_idle();
    }
    // The last green pel in the fill's row above the scale.
    int FillEnd() const {
        platform::Surface s = session.capture(install.hwndProgress);
        int end = 7;
        for (int x = 8; x < s.width && s.at(x, mid + 9) == green; ++x) end = x;
        return end;
    }

    static constexpr int cy = 60, mid = (cy - 1) / 2;
    HWND parent = 0;
};

TEST_F(ProgressWindowTest, TheScaleHasItsTicksAndLabelsWhereThePartSays) {
    platform::Surface s = session.capture(install.hwndProgress);
    for (int x : {105, 203, 301, 391}) {
        EXPECT_EQ(s.at(x, mid + 6), black) << "tick at " << x;
        EXPECT_NE(s.at(x + 1, mid + 6), black) << "beside the tick at " << x;
    }
    for (int x : {9, 200, 390}) EXPECT_EQ(s.at(x, mid), black) << "base line at " << x;
    EXPECT_NE(s.at(392, mid), black) << "the base line ends at cx - 9";
    // Two rounded outlines, 4 pels apart: their straight edges, not their
    // corners.
    for (int y : {0, 4, cy - 5, cy - 1}) EXPECT_EQ(s.at(200, y), black) << y;
    EXPECT_NE(s.at(0, 0), black) << "a rounded corner";
    // The labels stand below the scale: 0% from x = 8, 100% ending at cx - 8.
    HPS hps = WinGetPS(install.hwndProgress);
    LONG L = install.progress.fontMetrics.lMaxBaselineExt, w100 = TextWidth(hps, "100%");
    WinReleasePS(hps);
    auto ink = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = mid - L - 3; y < mid - 1; ++y)
                if (s.at(x, y) == black) return true;
        return false;
    };
    EXPECT_TRUE(ink(8, 12));
    EXPECT_TRUE(ink(400 - 8 - 3, 400 - 8));
    EXPECT_FALSE(ink(400 - 8, 400 - 5)) << "nothing right of 100% up to the inner outline";
    EXPECT_FALSE(ink(400 - 8 - w100 - 3, 400 - 8 - w100));
    // 0 %: a one-pel green line at x = 8, over the 0 % tick.
    EXPECT_EQ(FillEnd(), 8);
    EXPECT_EQ(s.at(8, mid + 12), green);
    EXPECT_NE(s.at(8, mid + 13), green);
}

// The fill measures the bar over cx - 17 while the ticks divide cx - 9: at
// 25 % the fill stops two pels short of its tick.
TEST_F(ProgressWindowTest, FillsEndWhereThePercentOfTheBarLengthDoes) {
    struct Case {
        LONG percent;
        int end;
    } cases[] = {{25, 103}, {50, 199}, {75, 295}, {100, 391}, {150, 391}};
    for (const Case& c : cases) {
        SetPercent(c.percent);
        EXPECT_EQ(FillEnd(), c.end) << c.percent << " %";
    }
    EXPECT_EQ(install.progress.percent, 100) << "stored at most 100";
}

// The fill is drawn over what is there: a smaller percent leaves the longer
// bar until the next full paint, which draws the stored one.
TEST_F(ProgressWindowTest, ARepaintDrawsTheStoredFillAgain) {
    SetPercent(75);
    SetPercent(25);
    EXPECT_EQ(FillEnd(), 295);
    WinInvalidateRect(install.hwndProgress, nullptr, FALSE);
    session.run_until_idle();
    EXPECT_EQ(FillEnd(), 103);
    EXPECT_EQ(session.capture(install.hwndProgress).at(105, mid + 6), black) << "the scale is drawn again";
    // A negative total gives negative percents: the bar does not grow
    // leftwards over the outline.
    SetPercent(-40);
    WinInvalidateRect(install.hwndProgress, nullptr, FALSE);
    session.run_until_idle();
    platform::Surface s = session.capture(install.hwndProgress);
    EXPECT_EQ(s.at(8, mid + 1), green);
    EXPECT_NE(s.at(7, mid + 1), green);
}

}  // namespace
