#include "status_display.h"

#include "message_text.h"
#include "program_fixture.h"

using namespace installer_test;

namespace {

// The status area of a 500 x 200 window, drawn as the main window paints
// it: heading and area, then the lines.
class StatusDisplayTest : public ProgramTest {
protected:
    StatusDisplayTest() {
        window = WinCreateWindow(HWND_DESKTOP, "ProgressTest", "", WS_VISIBLE, 0, 0, 500, 200, 0, HWND_TOP, 1, nullptr,
                                 nullptr);
        install.hwndMain = window;
        session.run_until_idle();
        HPS hps = WinGetPS(window);
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        L = fm.lMaxBaselineExt;
        status = {0, 150 - 5 * L, 500, 150};
    }
    ~StatusDisplayTest() override { WinDestroyWindow(window); }

    platform::Surface Draw() {
        HPS hps = WinGetPS(window);
        DrawStatusHeading(hps, fm, status);
        DrawStatusLines(hps, fm, status);
        WinReleasePS(hps);
        return session.capture(window);
    }
    LONG Width(PCSZ text) {
        HPS hps = WinGetPS(window);
        LONG w = TextWidth(hps, text);
        WinReleasePS(hps);
        return w;
    }
    // The first and last columns with black in rows [y0, y1), or {-1, -1}.
    static std::pair<int, int> Ink(const platform::Surface& s, int y0, int y1) {
        std::pair<int, int> span{-1, -1};
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < s.width; ++x)
                if (s.at(x, y) == black) {
                    if (span.first < 0 || x < span.first) span.first = x;
                    span.second = std::max(span.second, x);
                }
        return span;
    }
    // Band i (1 = the top line) of the status area.
    int BandBottom(int i) const { return status.yTop - i * L; }

    HWND window = 0;
    FONTMETRICS fm{};
    LONG L = 0;
    RECTL status{};
};

TEST_F(StatusDisplayTest, WithNoTextFiveEmptyYellowBandsLieUnderTheHeading) {
    platform::Surface s = Draw();
    for (int y = status.yBottom; y <= status.yTop; ++y)
        for (int x = 0; x < 500; ++x) ASSERT_EQ(s.at(x, y), yellow) << x << ", " << y;
    EXPECT_EQ(s.at(250, status.yBottom - 1), white);
    // The heading stands centred on half the right edge, its descenders
    // ending above the yellow.
    auto [first, last] = Ink(s, status.yTop + 1, status.yTop + 1 + L);
    LONG w = Width("Install progress information");
    EXPECT_GE(first, 250 - w / 2);
    EXPECT_LE(last, 250 - w / 2 + w);
    EXPECT_GE(Ink(s, status.yTop + 1, status.yTop + 2).first, 0) << "its descenders reach the row above";
}

// Texts of different widths show which band holds which line.
TEST_F(StatusDisplayTest, TheSixthTextScrollsTheFirstOutAndAnUnknownMessageIsNamed) {
    const char* texts[] = {"o", "tw", "thr", "four", "fiver", "sixsix"};
    for (const char* t : texts) AppendStatusLine(t);
    FormatStatusMessage(1009);
    platform::Surface s = Draw();
    const char* shown[] = {"thr", "four", "fiver", "sixsix", "Unknown message number"};
    for (int i = 1; i <= 5; ++i) {
        auto [first, last] = Ink(s, BandBottom(i), BandBottom(i) + L);
        LONG w = Width(shown[i - 1]);
        EXPECT_GE(first, 10) << i;
        EXPECT_LE(last, 10 + w - 1) << i << ": " << shown[i - 1];
        EXPECT_GT(last, 10 + w - 4) << i << ": " << shown[i - 1];
        for (int x = 0; x < 10; ++x) EXPECT_EQ(s.at(x, BandBottom(i) + L / 2), yellow);
    }
}

// The original measured only code points 0 to 127; the others are measured
// as the font draws them.
TEST_F(StatusDisplayTest, TextWidthMeasuresEveryCodePointAsTheFontDrawsIt) {
    HPS hps = WinGetPS(window);
    LONG widths[256];
    GpiQueryWidthTable(hps, 0, 256, widths);
    EXPECT_GT(widths[0x82], 0);
    EXPECT_EQ(TextWidth(hps, "\x82t\xE9"), widths[0x82] + widths['t'] + widths[0xE9]);
    EXPECT_EQ(TextWidth(hps, ""), 0);
    WinReleasePS(hps);
}

}  // namespace
