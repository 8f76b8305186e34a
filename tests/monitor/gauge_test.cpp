#include <cstdio>
#include <cstring>
#include <string>

#include "monitor_fixture.h"
#include "pmctl.h"

using namespace monitor_test;

namespace {

// Where a row's parts must lie, from the same metrics the monitor uses.
struct Layout {
    LONG h, wNum, wLetter, wLabel, w, bw, xL, xR, ascender, underscore;
};

Layout layout_for(const MonitorSettings& s, SHORT clientWidth, int numberDigits = 10,
                  SizeUnits units = SizeUnits::kilobytes) {
    HPS hps = WinGetPS(monitor.client);
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    Layout l{};
    l.h = fm.lMaxBaselineExt;
    l.ascender = fm.lMaxAscender;
    l.underscore = fm.lUnderscorePosition;
    // Readable: the digits, a blank and the widest unit.
    std::string digits(static_cast<size_t>(numberDigits), '2');
    l.wNum = 10 + TextWidth(hps, (digits + "K").c_str());
    if (units == SizeUnits::readable) {
        l.wNum = 0;
        for (const char* unit : {" KiB", " MiB", " GiB", " TiB"})
            l.wNum = std::max(l.wNum, 10 + TextWidth(hps, (digits + unit).c_str()));
    }
    l.wLetter = s.showDriveLetter ? TextWidth(hps, "C: ") : 0;
    l.wLabel = s.showVolumeLabel ? TextWidth(hps, "  VOLUMEMMMM") : 0;
    WinReleasePS(hps);
    l.w = std::max<LONG>(clientWidth, 100);
    l.bw = l.w - 10 - (l.wNum + l.wLetter + l.wLabel);
    l.xL = 10 + l.wLetter + l.wLabel;
    l.xR = l.xL + l.bw;
    return l;
}

LONG first_baseline(const Layout& l) { return monitor.clientHeight - l.h; }

TEST_F(MonitorTest, BarShowsUsedRedFreeGreenAndTheTickAtTheMinimum) {
    struct Case {
        const char* what;
        uint64_t total, free;
        ULONG minimumK;
    };
    const Case cases[] = {
        {"half used", 100 * MiB, 50 * MiB, 25 * 1024},
        {"nothing used", 100 * MiB, 100 * MiB, 10 * 1024},
        {"all used", 100 * MiB, 0, 0},
        {"minimum above the size", 100 * MiB, 60 * MiB, 200 * 1024},
    };
    open_window(400, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        monitor.settings = {};
        monitor.settings.showDriveLetter = 1;
        watch('C', c.total, c.free, c.minimumK);
        // A drive below its minimum is drawn as always; its alarm is held
        // back here by a running countdown, the alarm has tests of its own.
        monitor.alarmCountdown[2] = 100;
        Layout l = layout_for(monitor.settings, monitor.clientWidth);
        survey();

        LONG y = first_baseline(l);
        uint64_t T = c.total / 1024, F = c.free / 1024;
        LONG xU = l.xL + static_cast<LONG>(l.bw * (T - F) / T);
        uint64_t m = std::min<uint64_t>(c.minimumK, T);
        LONG xT = l.xR - static_cast<LONG>(l.bw * m / T) - 1;
        for (LONG x = l.xL; x < l.xR; ++x) {
            if (x == xT) continue;
            ASSERT_EQ(pel(x, y + 1), x < xU ? red : green) << "x=" << x;
        }
        // The tick runs from the baseline to half the line height.
        for (LONG ty = y; ty <= y + l.h / 2; ++ty) EXPECT_EQ(pel(xT, ty), black) << "tick y=" << ty;
        EXPECT_EQ(pel(l.xR, y + 1), white);  // the bar's last column is the number column's
        if (c.minimumK * 1024ull >= c.total) {
            EXPECT_EQ(xT, l.xL - 1);
        }
        drives->remove('C');
    }
}

TEST_F(MonitorTest, NarrowWindowLaysRowsOutAHundredPelsWide) {
    open_window(80, 100);
    // A small font leaves a bar at 100 pels.
    char font[] = "7.DejaVu Sans";
    WinSetPresParam(monitor.client, PP_FONTNAMESIZE, sizeof font, font);
    watch('C', 100 * MiB, 0, 0);
    monitor.settings.showDriveLetter = 0;
    Layout l = layout_for(monitor.settings, monitor.clientWidth);
    ASSERT_EQ(l.w, 100);
    survey();
    ASSERT_GT(l.bw, 0);
    ASSERT_LT(l.xR, 80);
    EXPECT_EQ(pel(l.xR - 2, first_baseline(l) + 1), red);  // the tick of a 0 K minimum is at xR - 1
    EXPECT_EQ(pel(l.xR, first_baseline(l) + 1), white);
    // The strip below the rows uses the real width.
    LONG strip_top = first_baseline(l) - l.h + l.ascender - l.underscore;
    for (LONG x = 0; x < 80; ++x) EXPECT_EQ(pel(x, 0), white);
    EXPECT_GE(strip_top, 0);
}

TEST_F(MonitorTest, WithBothColumnsOffTheBarStartsAtTen) {
    open_window(400, 100);
    watch('C', 100 * MiB, 0, 0);
    Layout l = layout_for(monitor.settings, monitor.clientWidth);
    ASSERT_EQ(l.xL, 10);
    survey();
    LONG y = first_baseline(l);
    EXPECT_EQ(pel(10, y + 1), red);
    for (LONG x = 0; x < 10; ++x) EXPECT_NE(pel(x, y + 1), red);
}

TEST_F(MonitorTest, FailingDriveDrawsNoRowAndTheNextMovesUp) {
    open_window(400, 200);
    monitor.settings.showDriveLetter = 1;
    watch('C', 100 * MiB, 0, 1);        // all red
    watch('D', 100 * MiB, 100 * MiB, 1);  // all green
    platform::dos::FakeDrive away{100 * MiB, 50 * MiB, "AWAY"};
    away.failure = ERROR_NOT_READY;
    drives->set('C', away);
    Layout l = layout_for(monitor.settings, monitor.clientWidth);
    survey();
    LONG y = first_baseline(l);
    EXPECT_EQ(pel(l.xL + 1, y + 1), green);  // D: in the first row
    // Nothing below it but white.
    LONG strip_top = y - l.h + l.ascender - l.underscore;
    for (LONG sy = 0; sy < strip_top; ++sy) ASSERT_EQ(pel(l.xL + 1, sy), white) << sy;
    EXPECT_EQ(monitor.driveTotalK[2], 0u);  // C: measured nothing this pass
}

TEST_F(MonitorTest, DriveThatLeavesTheWatchedSetLetsTheRowsBelowMoveUpOverWhite) {
    open_window(400, 200);
    watch('C', 100 * MiB, 0, 0);
    watch('D', 100 * MiB, 100 * MiB, 1);
    Layout l = layout_for(monitor.settings, monitor.clientWidth);
    survey();
    LONG y1 = first_baseline(l), y2 = y1 - l.h;
    EXPECT_EQ(pel(l.xL + 1, y1 + 1), red);
    EXPECT_EQ(pel(l.xL + 1, y2 + 1), green);
    monitor.settings.driveMask &= ~(1u << 2);
    survey();
    EXPECT_EQ(pel(l.xL + 1, y1 + 1), green);
    EXPECT_EQ(pel(l.xL + 1, y2 + 1), white);
}

TEST_F(MonitorTest, LargeDrivesKeepTheirTrueSizesInK) {
    open_window(400, 100);
    for (uint64_t total : {3 * TiB, 5 * TiB, 300 * TiB}) {
        SCOPED_TRACE(total / TiB);
        watch('C', total, total / 4, 1);
        survey();
        EXPECT_EQ(monitor.driveTotalK[2], total / 1024);
        // A quarter free: red to three quarters of the bar, green after.
        Layout l = layout_for(monitor.settings, monitor.clientWidth, monitor.numberDigits);
        LONG y = first_baseline(l), xU = l.xL + l.bw * 3 / 4;
        EXPECT_EQ(pel(xU - 1, y + 1), red);
        EXPECT_EQ(pel(xU + 1, y + 1), green);
    }
}

// The free K shows whole, ending inside the window with white after it: ten
// digits in the classic column, more when a drive needs them, and then every
// row's column makes room, so the bars still end together.
TEST_F(MonitorTest, TheNumberShowsWholeAndTheBarsEndTogether) {
    struct Case {
        uint64_t total, free;
        int digits;
    };
    for (Case c : {Case{2 * TiB, 2 * TiB - 1 * GiB, 10}, Case{16 * TiB, 12 * TiB, 11}}) {
        SCOPED_TRACE(c.digits);
        // Each case starts afresh, but on the fixture's session and profile,
        // which the fixture closes.
        MonitorState fresh;
        fresh.hab = monitor.hab;
        fresh.profile = monitor.profile;
        monitor = fresh;
        open_window(400, 100);
        watch('C', 100 * MiB, 50 * MiB, 1);
        watch('D', c.total, c.free, 1);
        survey();
        EXPECT_EQ(monitor.numberDigits, c.digits);
        survey();  // as the paint that a wider column asks for does
        Layout l = layout_for(monitor.settings, monitor.clientWidth, c.digits);
        LONG y = first_baseline(l);
        for (LONG row : {y, y - l.h}) {
            EXPECT_NE(pel(l.xR - 1, row + 1), white) << "row at " << row;
            EXPECT_EQ(pel(l.xR, row + 1), white) << "row at " << row;
        }
        LONG rightmost = -1;
        LONG row = y - l.h;  // D:
        for (LONG x = l.xR; x < l.w; ++x)
            for (LONG yy = row - 3; yy < row + l.h - 3; ++yy)
                if (pel(x, yy) == black) rightmost = std::max(rightmost, x);
        // The K's last stroke is drawn.
        HPS hps = WinGetPS(monitor.client);
        char number[24];
        std::snprintf(number, sizeof number, "%lluK", static_cast<unsigned long long>(c.free / 1024));
        LONG end = l.xR + 10 + TextWidth(hps, number);
        WinReleasePS(hps);
        EXPECT_GE(rightmost, end - 2);
        WinDestroyWindow(monitor.frame);
    }
}

// Readable, the column holds four digits and a unit, as "1023 GiB" needs,
// so the bars are longer than beside ten digits; the number is the free
// space in the unit that suits it.
TEST_F(MonitorTest, ReadableSizesShowWholeInANarrowerColumn) {
    monitor.sizeUnits = SizeUnits::readable;
    open_window(400, 100);
    watch('C', 100 * MiB, 50 * MiB, 1);
    watch('D', 2 * TiB, 1023 * GiB, 1);
    survey();
    survey();  // as the paint that the narrower column asks for does
    EXPECT_EQ(monitor.numberDigits, 4);
    Layout l = layout_for(monitor.settings, monitor.clientWidth, 4, SizeUnits::readable);
    EXPECT_GT(l.xR, layout_for(monitor.settings, monitor.clientWidth).xR);
    LONG y = first_baseline(l);
    for (LONG row : {y, y - l.h}) {
        EXPECT_NE(pel(l.xR - 1, row + 1), white) << "row at " << row;
        EXPECT_EQ(pel(l.xR, row + 1), white) << "row at " << row;
    }
    LONG rightmost = -1;
    LONG row = y - l.h;  // D:
    for (LONG x = l.xR; x < l.w; ++x)
        for (LONG yy = row - 3; yy < row + l.h - 3; ++yy)
            if (pel(x, yy) == black) rightmost = std::max(rightmost, x);
    HPS hps = WinGetPS(monitor.client);
    LONG end = l.xR + 10 + TextWidth(hps, "1023 GiB");
    WinReleasePS(hps);
    EXPECT_GE(rightmost, end - 2);
    EXPECT_LT(rightmost, end);
}

TEST_F(MonitorTest, AWiderColumnIsLaidOutAgainAtOnceAndNarrowsWhenTheDriveGoes) {
    open_window(400, 100);
    watch('C', 100 * MiB, 50 * MiB, 1);
    session.run_until_idle();
    watch('D', 16 * TiB, 12 * TiB, 1);
    survey();
    RECTL update{};
    EXPECT_TRUE(WinQueryUpdateRect(monitor.client, &update));
    session.run_until_idle();
    survey();
    EXPECT_FALSE(WinQueryUpdateRect(monitor.client, &update)) << "the same width asks for nothing more";
    drives->remove('D');
    survey();
    EXPECT_EQ(monitor.numberDigits, 10);
    EXPECT_TRUE(WinQueryUpdateRect(monitor.client, &update));
}

TEST_F(MonitorTest, ZeroSizedDriveAndNoRoomForABarDrawWithoutDividing) {
    open_window(100, 100);
    monitor.settings.showDriveLetter = 1;
    monitor.settings.showVolumeLabel = 1;
    watch('C', 512, 512, 0, "TINY");  // less than 1 K: 0 K total
    Layout l = layout_for(monitor.settings, monitor.clientWidth);
    EXPECT_LE(l.bw, 0);
    survey();
    EXPECT_EQ(monitor.driveTotalK[2], 0u);
    // No bar parts anywhere in the row.
    LONG y = first_baseline(l);
    for (LONG x = 0; x < 100; ++x) EXPECT_NE(pel(x, y + 1), red);
}

// From K to readable sizes the number column narrows and the bars reach
// where the numbers were; a bar fills only the lower half of its row, so
// the rows are laid out again on white.
TEST_F(MonitorTest, ANarrowerNumberColumnLeavesNoTraceOfTheOldNumbers) {
    open_window(400, 100);
    watch('C', 2 * TiB, 1 * TiB, 1);
    survey();
    Layout before = layout_for(monitor.settings, monitor.clientWidth, monitor.numberDigits);
    monitor.sizeUnits = SizeUnits::readable;
    survey();  // finds the new width
    survey();  // the repaint it asks for
    Layout after = layout_for(monitor.settings, monitor.clientWidth, monitor.numberDigits, SizeUnits::readable);
    ASSERT_GT(after.xR, before.xR + 10);
    LONG y = first_baseline(after);
    int stray = 0;
    for (LONG x = before.xR + 10; x < after.xR; ++x)
        for (LONG yy = y + after.h / 2 + 1; yy < y + after.h - 1; ++yy) stray += pel(x, yy) != white;
    EXPECT_EQ(stray, 0);
}

// The text cells of a row reach below its baseline, over the top of the
// next row's white box, which a whole pass draws after them: a row left
// alone below one drawn anew has that strip whitened as a whole pass would.
// Here a stray pel stands for ink the row above left there.
TEST_F(MonitorTest, ARowLeftAloneBelowARedrawnOneLooksAsAWholePassWouldDrawIt) {
    open_window(400, 100);
    watch('C', 100 * MiB, 60 * MiB, 1);
    watch('D', 100 * MiB, 60 * MiB, 1);
    survey();
    Layout l = layout_for(monitor.settings, monitor.clientWidth);
    LONG y = first_baseline(l);
    ASSERT_LT(l.ascender, l.h) << "the font reaches nothing below its baseline";
    constexpr Pixel blue = 0x0000FF;
    scribble(l.xR + 2, y - 1, blue);
    scribble(l.xR + 2, y - l.h + 1, blue);  // inside D:'s own row
    drives->set('C', {100 * MiB, 30 * MiB, ""});
    survey();
    EXPECT_EQ(pel(l.xR + 2, y - 1), white);
    EXPECT_EQ(pel(l.xR + 2, y - l.h + 1), blue) << "D: was drawn again";
}

}  // namespace

namespace {

// A picture of a whole survey, for people: written where the tests run.
TEST_F(MonitorTest, SurveyScreenshot) {
    open_window(420, 120);
    monitor.settings.showDriveLetter = 1;
    monitor.settings.showVolumeLabel = 1;
    watch('C', 100 * GiB, 60 * GiB, 10 * 1024 * 1024, "HOME");
    watch('D', 2 * TiB, 200 * GiB, 100 * 1024 * 1024, "DATA");
    watch('E', 16 * GiB, 1 * GiB, 2 * 1024 * 1024, "USB STICK");  // below its minimum
    watch('F', 500 * GiB, 490 * GiB, 1024, "BACKUP");
    monitor.alarmCountdown[4] = 100;  // its alarm already shown
    survey();
    session.run_until_idle();
    EXPECT_TRUE(session.screenshot(monitor.client, ::testing::TempDir() + "monitor-survey.png"));
}

}  // namespace
