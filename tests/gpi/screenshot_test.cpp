// A whole picture, as a person would look at it: boxes, a rounded outline,
// lines, text on its cells and a bitmap, written as a PNG screenshot.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gpi_fixture.h"
#include "testing/golden.h"

using namespace gpi_test;

namespace {

void DrawSampleWindow(HWND, HPS hps) {
    // The window is painted more than once, and text drawn with the background left alone does not
    // clear what was there, so each paint begins by erasing.
    GpiErase(hps);
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    LONG h = fm.lMaxBaselineExt;

    // Three gauge rows.
    GpiSetBackMix(hps, BM_OVERPAINT);
    const char* labels[] = {"C:  SYSTEM ", "D:  DATA ", "E:  BACKUP "};
    int used[] = {120, 40, 190};
    for (int i = 0; i < 3; ++i) {
        // Window y grows upward, so the rows are stacked down from 230, with the first baseline at
        // 230 - h.
        LONG y = 230 - (i + 1) * h;
        POINTL at{10, y};
        GpiSetColor(hps, CLR_BLACK);
        GpiCharStringAt(hps, &at, LONG(std::string(labels[i]).size()), labels[i]);
        POINTL p{110, y}, q{110 + used[i], y + h / 2};
        GpiSetColor(hps, CLR_RED);
        GpiSetCurrentPosition(hps, &p);
        GpiBox(hps, DRO_OUTLINEFILL, &q, 0, 0);
        // The green box starts on the red one's last column, as box corners are inclusive, and
        // wins it by being drawn later. For 120 used, red covers 110 to 230 and green 230 to 310.
        POINTL r{110 + used[i], y + h / 2}, s{310, y};
        GpiSetColor(hps, CLR_GREEN);
        GpiSetCurrentPosition(hps, &r);
        GpiBox(hps, DRO_OUTLINEFILL, &s, 0, 0);
        // The marker stands at three quarters of the 200 pel gauge: 110 + 150 = 260. It is drawn
        // after the boxes, which would otherwise cover it.
        POINTL t0{260, y}, t1{260, y + h / 2};
        GpiSetColor(hps, CLR_BLACK);
        GpiMove(hps, &t0);
        GpiLine(hps, &t1);
        POINTL k{320, y};
        GpiCharStringAt(hps, &k, 7, "123456K");
    }

    // A progress window: double rounded outline, scale, ticks and fill.
    GpiSetBackMix(hps, BM_LEAVEALONE);
    GpiSetColor(hps, CLR_DEFAULT);
    // The inner outline sits 4 pels inside the outer one on each side.
    POINTL o0{10, 60}, o1{409, 120}, i0{14, 64}, i1{405, 116};
    GpiSetCurrentPosition(hps, &o0);
    GpiBox(hps, DRO_OUTLINE, &o1, 10, 10);
    GpiSetCurrentPosition(hps, &i0);
    GpiBox(hps, DRO_OUTLINE, &i1, 10, 10);
    LONG mid = 90;
    POINTL s0{18, mid + 6}, s1{18, mid}, s2{401, mid}, s3{401, mid + 6};
    // Each line leaves the current position at its end, so one move and three lines trace the
    // scale with its upturned ends.
    GpiMove(hps, &s0);
    GpiLine(hps, &s1);
    GpiLine(hps, &s2);
    GpiLine(hps, &s3);
    for (LONG x : {115L, 213L, 311L}) {
        POINTL a{x, mid}, b{x, mid + 6};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
    }
    POINTL l0{18, mid - h};
    GpiCharStringAt(hps, &l0, 2, "0%");
    // The fill ends at 18 + 191 = 209, since 383 / 2 rounds down. Coming after the scale, it
    // covers the scale's left half and the tick at 115.
    POINTL f0{18, mid}, f1{18 + 383 / 2, mid + 12};
    GpiSetColor(hps, CLR_GREEN);
    GpiSetCurrentPosition(hps, &f0);
    GpiBox(hps, DRO_OUTLINEFILL, &f1, 0, 0);

    // A status area with code page 437 text and a mnemonic.
    RECTL status{0, 0, 420, 50};
    WinFillRect(hps, &status, CLR_YELLOW);
    RECTL line{10, 25, 420, 50};
    // The text is in code page 437 bytes, and the hex escapes end where a character is no hex
    // digit, as at the t after \x82. The length -1 means the string ends at its NUL.
    WinDrawText(hps, -1, "Copying \x82t\x82 to C:\\ORVMON \xB3\xDB\xB0 ~Cancel", &line, CLR_BLACK, CLR_YELLOW,
                DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    RECTL centred{0, 0, 420, 25};
    WinDrawText(hps, -1, "Install progress information", &centred, CLR_BLACK, CLR_YELLOW, DT_CENTER | DT_VCENTER);
}

TEST_F(GpiTest, SampleWindowScreenshot) {
    // Set before the window is made, so that its first paint already draws the sample. The
    // fixture's destructor clears it again for the next test.
    on_paint = DrawSampleWindow;
    HWND w = window(420, 240);
    WinInvalidateRect(w, nullptr, FALSE);
    session.run_until_idle();
    std::string path = ::testing::TempDir() + "gpi_sample.png";
    ASSERT_TRUE(session.screenshot(w, path));
    std::printf("screenshot: %s\n", path.c_str());
    // A few pels that must hold whatever the font: the corners of the
    // rounded outline are outside it, the fill's end column is green.
    EXPECT_EQ(pel(w, 10, 60), white);
    // With a rounding of 10 the curve takes 5 pels, so the straight bottom edge starts at 10 + 5 =
    // 15.
    EXPECT_EQ(pel(w, 15, 60), black);
    EXPECT_EQ(pel(w, 18 + 383 / 2, 90), green);
}

TEST_F(GpiTest, GoldenPicturesMatchPelForPelAndNameTheFirstDifference) {
    // The checks further down need comparisons that fail, which a run that rewrites goldens cannot
    // give.
    if (std::getenv("ORVANE_UPDATE_GOLDENS")) GTEST_SKIP() << "goldens are being rewritten, not compared";
    on_paint = DrawSampleWindow;
    HWND w = window(420, 240);
    WinInvalidateRect(w, nullptr, FALSE);
    session.run_until_idle();
    // The capture and the saved picture come from the same idle window, so the file read back must
    // hold the same pixels.
    platform::Surface shot = session.capture(w);
    std::string golden = ::testing::TempDir() + "gpi_golden.png";
    ASSERT_TRUE(session.screenshot(w, golden));

    platform::Surface read;
    ASSERT_TRUE(platform::testing::read_png(golden, read));
    EXPECT_EQ(read.pixels, shot.pixels);  // the bottom row stays the bottom row
    EXPECT_TRUE(platform::testing::MatchesGolden(shot, golden));

    platform::Surface changed = shot;
    // Flips the lowest bit of a single pel at column 3, row 7. The comparison has no tolerance:
    // even this must fail and be named by count and place.
    changed.pixels[static_cast<size_t>(7) * changed.width + 3] ^= 1;
    ::testing::AssertionResult r = platform::testing::MatchesGolden(changed, golden);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("1 pels differ"), std::string::npos) << r.message();
    EXPECT_NE(std::string(r.message()).find("(3, 7)"), std::string::npos) << r.message();
    // A picture of another size must fail the comparison, and so must a golden file that does not
    // exist.
    changed.resize(10, 10);
    EXPECT_FALSE(platform::testing::MatchesGolden(changed, golden));
    EXPECT_FALSE(platform::testing::MatchesGolden(shot, golden + ".missing"));
}

}  // namespace
