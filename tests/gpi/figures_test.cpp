// Boxes, lines, fills and colours through a presentation space: where they
// land in the window, what clips them, and what the driver is told.
#include "gpi_fixture.h"

using namespace gpi_test;
using platform::Rect;

namespace {

struct Figures : GpiTest {
    HWND w = window(200, 100);
    HPS hps = WinGetPS(w);
    ~Figures() override { WinReleasePS(hps); }

    // A box runs from the current position to the given corner, so the position has to be set
    // first. One rounding value serves for both axes.
    void box(LONG mode, POINTL from, POINTL to, LONG round = 0) {
        GpiSetCurrentPosition(hps, &from);
        GpiBox(hps, mode, &to, round, round);
    }
};

TEST_F(Figures, BoxIncludesBothCornersInEveryModeAndLeavesThePositionAlone) {
    struct Case {
        LONG mode;
        POINTL from, to;
    } cases[] = {
        {DRO_OUTLINE, {10, 20}, {50, 60}},     {DRO_FILL, {10, 20}, {50, 60}},
        {DRO_OUTLINEFILL, {10, 20}, {50, 60}}, {DRO_OUTLINEFILL, {50, 60}, {10, 20}},
        {DRO_OUTLINE, {50, 20}, {10, 60}},
    };
    for (const Case& k : cases) {
        RECTL all{0, 0, 200, 100};
        // Wiped for each case, or red left by the one before could pass for this one's.
        WinFillRect(hps, &all, CLR_WHITE);
        GpiSetColor(hps, CLR_RED);
        box(k.mode, k.from, k.to);
        // Both ends belong to the box: from 10 to 50 is 41 pels, whichever corner comes first. The
        // second list lies one pel beyond.
        for (auto [x, y] : {std::pair{10, 20}, {50, 20}, {10, 60}, {50, 60}})
            EXPECT_EQ(pel(w, x, y), red) << "mode " << k.mode << " corner " << x << "," << y;
        for (auto [x, y] : {std::pair{9, 20}, {51, 60}, {10, 19}, {50, 61}})
            EXPECT_EQ(pel(w, x, y), white) << "mode " << k.mode << " beyond " << x << "," << y;
        // Compares two truths: the middle is red exactly when the mode fills.
        EXPECT_EQ(pel(w, 30, 40) == red, k.mode != DRO_OUTLINE) << "mode " << k.mode;
        POINTL now;
        GpiQueryCurrentPosition(hps, &now);
        EXPECT_EQ(now.x, k.from.x);
        EXPECT_EQ(now.y, k.from.y);
    }
}

TEST_F(Figures, ProgressOutlineRoundsItsCornersInsideTheWindow) {
    // The installer's outer outline: (0, 0) to (cx - 1, cy - 1), rounding 10.
    GpiSetColor(hps, CLR_BLACK);
    box(DRO_OUTLINE, {0, 0}, {199, 99}, 10);
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 99}, {199, 99}})
        EXPECT_EQ(pel(w, x, y), white) << "corner " << x << "," << y;
    for (auto [x, y] : {std::pair{100, 0}, {100, 99}, {0, 50}, {199, 50}})
        EXPECT_EQ(pel(w, x, y), black) << "edge " << x << "," << y;
    // The outline is one pel thick, so the row above the bottom edge is already clear.
    EXPECT_EQ(pel(w, 100, 1), white);
}

TEST_F(Figures, LineIncludesItsEndAndMovesThePositionThere) {
    GpiSetColor(hps, CLR_BLACK);
    POINTL a{8, 40}, b{8, 46}, c{191, 46};
    GpiMove(hps, &a);
    GpiLine(hps, &b);
    GpiLine(hps, &c);
    POINTL now;
    GpiQueryCurrentPosition(hps, &now);
    EXPECT_EQ(now.x, 191);
    EXPECT_EQ(now.y, 46);
    // Both ends count: y 40 to 46 is 7 pels, and x 8 to 191 is 184. The second line starts where
    // the first ended, so they share the pel at (8, 46).
    EXPECT_EQ(count(w, {8, 40, 9, 47}, black), 7);
    EXPECT_EQ(count(w, {8, 46, 192, 47}, black), 184);
    EXPECT_EQ(pel(w, 8, 47), white);
    EXPECT_EQ(pel(w, 192, 46), white);
}

TEST_F(Figures, FillRectLeavesItsRightAndTopOut) {
    RECTL r{10, 10, 20, 15};
    WinFillRect(hps, &r, CLR_GREEN);
    // Unlike a box, a rectangle stops short of its right and top: 10 by 5 = 50 pels, the last at
    // (19, 14).
    EXPECT_EQ(count(w, {0, 0, 200, 100}, green), 50);
    EXPECT_EQ(pel(w, 19, 14), green);
    EXPECT_EQ(pel(w, 20, 14), white);
    EXPECT_EQ(pel(w, 19, 15), white);
}

TEST_F(Figures, ColourIndexesGiveTheTablesPels) {
    struct Case {
        LONG index;
        Pixel pel;
    } cases[] = {
        {CLR_BLACK, 0x000000},   {CLR_WHITE, 0xFFFFFF},      {CLR_RED, 0xFF0000},       {CLR_GREEN, 0x00FF00},
        {CLR_YELLOW, 0xFFFF00},  {CLR_BLUE, 0x0000FF},       {CLR_PINK, 0xFF00FF},      {CLR_CYAN, 0x00FFFF},
        {CLR_DARKGRAY, 0x808080}, {CLR_DARKBLUE, 0x000080},  {CLR_PALEGRAY, 0xCCCCCC},  {CLR_DEFAULT, 0x000000},
        {CLR_NEUTRAL, 0x000000}, {CLR_BACKGROUND, 0xFFFFFF}, {CLR_FALSE, 0x000000},     {CLR_TRUE, 0xFFFFFF},
        {SYSCLR_WINDOW, 0xFFFFFF}, {SYSCLR_BUTTONDARK, 0x808080},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(GpiSetColor(hps, k.index)) << k.index;
        // The query gives back the index as it was set, not the colour it stands for: CLR_DEFAULT
        // stays CLR_DEFAULT though it draws black.
        EXPECT_EQ(GpiQueryColor(hps), k.index);
        box(DRO_FILL, {5, 5}, {6, 6});
        EXPECT_EQ(pel(w, 5, 5), k.pel) << k.index;
    }
    GpiSetColor(hps, CLR_RED);
    EXPECT_FALSE(GpiSetColor(hps, 16));
    EXPECT_FALSE(GpiSetColor(hps, -100));
    EXPECT_EQ(GpiQueryColor(hps), CLR_RED) << "a refused colour changes nothing";
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0), 0xCCCCCC);
    // Only system colours can be asked for here; a plain colour index gives an error.
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, CLR_RED, 0), CLR_ERROR);
}

TEST_F(Figures, DefaultsAreBlackOnWhiteLeavingTheBackgroundAlone) {
    EXPECT_EQ(GpiQueryColor(hps), CLR_DEFAULT);
    EXPECT_EQ(GpiQueryBackColor(hps), CLR_DEFAULT);
    EXPECT_EQ(GpiQueryBackMix(hps), BM_DEFAULT);
    EXPECT_TRUE(GpiSetBackMix(hps, BM_OVERPAINT));
    EXPECT_FALSE(GpiSetBackMix(hps, 77));
    EXPECT_EQ(GpiQueryBackMix(hps), BM_OVERPAINT);
    // The background colour's default is white: text cells come out white.
    GpiSetColor(hps, CLR_RED);
    // White text cells would not show on a white window, so it is painted red first.
    box(DRO_FILL, {0, 0}, {199, 99});
    POINTL at{10, 40};
    GpiCharStringAt(hps, &at, 3, "ijk");
    EXPECT_GT(count(w, {10, 30, 40, 50}, white), 0);
}

TEST_F(Figures, XorMixTogglesAndEraseRestoresTheBackground) {
    GpiSetMix(hps, FM_XOR);
    GpiSetColor(hps, CLR_WHITE);
    box(DRO_FILL, {0, 0}, {9, 9});
    // White xor white is 0, which is black; the box from 0 to 9 covers 10 by 10 pels. Drawing it
    // again brings the white back, provided no pel of the edge is toggled by outline and fill
    // both.
    EXPECT_EQ(count(w, {0, 0, 10, 10}, black), 100);
    box(DRO_OUTLINEFILL, {0, 0}, {9, 9});
    EXPECT_EQ(count(w, {0, 0, 10, 10}, white), 100) << "outline and fill together toggle each pel once";
    GpiSetMix(hps, FM_OVERPAINT);
    GpiSetColor(hps, CLR_BLUE);
    box(DRO_FILL, {0, 0}, {199, 99});
    EXPECT_TRUE(GpiErase(hps));
    EXPECT_EQ(count(w, {0, 0, 200, 100}, white), 200 * 100);
}

TEST_F(Figures, DrawingStaysInsideItsWindow) {
    HWND inner = child(w, 20, 30, 50, 40);
    HPS cps = WinGetPS(inner);
    GpiSetColor(cps, CLR_RED);
    POINTL from{-100, -100}, to{1000, 1000};
    GpiSetCurrentPosition(cps, &from);
    GpiBox(cps, DRO_FILL, &to, 0, 0);
    WinReleasePS(cps);
    // The child covers x 20 to 69 and y 30 to 69, 2000 pels. The same count over the whole parent
    // shows that the far larger box did not spill over.
    EXPECT_EQ(count(w, {20, 30, 70, 70}, red), 50 * 40);
    EXPECT_EQ(count(w, {0, 0, 200, 100}, red), 50 * 40);
}

TEST_F(Figures, ChangedPelsAreReportedToTheDesktopLevelWindow) {
    HWND inner = child(w, 20, 30, 50, 40);
    auto* top = platform::core::find_window(w)->top.get();
    // Emptied first, or changes from before the box would widen the bounds checked below.
    top->changed.clear();
    HPS cps = WinGetPS(inner);
    POINTL from{5, 6}, to{14, 9};
    GpiSetCurrentPosition(cps, &from);
    GpiBox(cps, DRO_FILL, &to, 0, 0);
    // The child's offset of (20, 30) turns (5, 6) into (25, 36) and (14, 9) into (34, 39). The
    // rectangle leaves its right and top out, hence 35 and 40.
    EXPECT_EQ(top->changed.bounds(), (Rect{25, 36, 35, 40}));
    WinReleasePS(cps);
}

TEST_F(Figures, PaintDrawsOnlyWhereTheWindowWasInvalid) {
    // Two overlapping areas: under xor a pel in both would be toggled twice.
    RECTL a{10, 10, 60, 50}, b{40, 30, 90, 70};
    // Draws over the whole window on purpose, so what limits the result is the invalid area alone.
    on_paint = [](HWND, HPS ps) {
        GpiSetMix(ps, FM_XOR);
        GpiSetColor(ps, CLR_WHITE);
        POINTL from{0, 0}, to{199, 99};
        GpiSetCurrentPosition(ps, &from);
        GpiBox(ps, DRO_FILL, &to, 0, 0);
    };
    WinInvalidateRect(w, &a, FALSE);
    WinInvalidateRect(w, &b, FALSE);
    session.run_until_idle();
    // 2000 + 2000 less the shared 400 gives 3600.
    int area = 50 * 40 + 50 * 40 - 20 * 20;
    EXPECT_EQ(count(w, {0, 0, 200, 100}, black), area);
    EXPECT_EQ(pel(w, 50, 40), black);
    // This pel and the next lie in the rectangle around both areas but in neither of them, so they
    // would turn black if the clip were widened to that rectangle.
    EXPECT_EQ(pel(w, 70, 20), white);
    EXPECT_EQ(pel(w, 20, 60), white);
}

TEST_F(Figures, StaleOrWrongHandlesAreRefused) {
    // A second presentation space on the same window: releasing it makes its own handle stale and
    // leaves hps usable.
    HPS gone = WinGetPS(w);
    WinReleasePS(gone);
    POINTL p{1, 1};
    RECTL r{0, 0, 5, 5};
    EXPECT_EQ(GpiBox(gone, DRO_FILL, &p, 0, 0), GPI_ERROR);
    EXPECT_EQ(GpiLine(gone, &p), GPI_ERROR);
    EXPECT_EQ(GpiCharStringAt(gone, &p, 1, "x"), GPI_ERROR);
    EXPECT_FALSE(GpiSetColor(gone, CLR_RED));
    EXPECT_FALSE(WinFillRect(gone, &r, CLR_RED));
    EXPECT_FALSE(WinFillRect(w, &r, CLR_RED)) << "a window handle is no presentation space";
    // The handle is good here, so it is the mode that is refused.
    EXPECT_EQ(GpiBox(hps, 7, &p, 0, 0), GPI_ERROR);
    EXPECT_EQ(count(w, {0, 0, 200, 100}, white), 200 * 100);
}

// An area painted white is remembered as all white so that whitening it
// again reads nothing; whatever draws into it between must make it forget.
TEST_F(Figures, WhiteningAgainCoversEveryWayOfDrawingInBetween) {
    struct Case {
        const char* what;
        std::function<void()> draw;
    } cases[] = {
        {"box", [&] { GpiSetColor(hps, CLR_RED), box(DRO_FILL, {40, 40}, {44, 44}); }},
        {"xor box", [&] { GpiSetMix(hps, FM_XOR), GpiSetColor(hps, CLR_RED), box(DRO_FILL, {40, 40}, {44, 44}); }},
        {"line",
         [&] {
             POINTL from{40, 40}, to{60, 42};
             GpiSetColor(hps, CLR_RED);
             GpiSetCurrentPosition(hps, &from);
             GpiLine(hps, &to);
         }},
        {"text",
         [&] {
             POINTL at{40, 40};
             GpiSetColor(hps, CLR_RED);
             GpiCharStringAt(hps, &at, 3, "MWM");
         }},
        {"a smaller white box over red", [&] {
             GpiSetColor(hps, CLR_RED), box(DRO_FILL, {20, 20}, {80, 80});
             // The small white box must not stand for the whole window: 61 by 61 red pels less 5
             // by 5, 3696 in all, are still to be whitened.
             GpiSetColor(hps, CLR_WHITE), box(DRO_FILL, {30, 30}, {34, 34});
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GpiSetMix(hps, FM_OVERPAINT);
        GpiSetColor(hps, CLR_WHITE);
        box(DRO_FILL, {0, 0}, {199, 99});
        k.draw();
        // The xor case leaves its mix set, and under xor the last white fill would invert the pels
        // instead of whitening them.
        GpiSetMix(hps, FM_OVERPAINT);
        // Some white must be left and some gone, or the case did not draw a partial change and the
        // final count would prove nothing.
        ASSERT_GT(count(w, {0, 0, 200, 100}, white), 0);
        ASSERT_LT(count(w, {0, 0, 200, 100}, white), 200 * 100);
        GpiSetColor(hps, CLR_WHITE);
        box(DRO_FILL, {0, 0}, {199, 99});
        EXPECT_EQ(count(w, {0, 0, 200, 100}, white), 200 * 100);
    }
}

}  // namespace
