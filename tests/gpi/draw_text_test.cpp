// WinDrawText: placement in the rectangle, mnemonics, word breaks.
#include <string>

#include "gpi/font.h"
#include "gpi_fixture.h"

using namespace gpi_test;
using platform::Rect;
using platform::gpi::default_font;
using platform::gpi::text_width;

namespace {

struct DrawText : GpiTest {
    HWND w = window(300, 100);
    HPS hps = WinGetPS(w);
    const platform::gpi::Font& f = default_font();
    ~DrawText() override { WinReleasePS(hps); }

    // Takes the rectangle by value: WinDrawText writes the text's extent over the one it is given,
    // and the caller's box must stay usable for the drawing that follows. The length -1 means that
    // the text ends at its zero byte.
    RECTL extent(const char* s, RECTL in, ULONG fl) {
        WinDrawText(hps, -1, s, &in, CLR_BLACK, CLR_WHITE, fl | DT_QUERYEXTENT);
        return in;
    }
};

TEST_F(DrawText, PlacesTheLineAsTheFlagsSay) {
    const RECTL box{20, 10, 220, 70};
    // Expected places come from the font's own metrics, so another default font does not upset
    // them. As y grows upwards, top alignment puts the baseline at 70 - asc and bottom alignment
    // at 10 + desc.
    const int tw = text_width(f, "Cancel"), asc = f.ascender(), desc = f.descender(), h = f.height();
    struct Case {
        ULONG fl;
        int x, baseline;
    } cases[] = {
        {DT_LEFT | DT_TOP, 20, 70 - asc},
        {DT_CENTER | DT_TOP, 20 + (200 - tw) / 2, 70 - asc},
        {DT_RIGHT | DT_BOTTOM, 220 - tw, 10 + desc},
        {DT_CENTER | DT_VCENTER, 20 + (200 - tw) / 2, 10 + (60 - h) / 2 + desc},
    };
    for (const Case& k : cases) {
        RECTL e = extent("Cancel", box, k.fl);
        EXPECT_EQ(e.xLeft, k.x) << k.fl;
        EXPECT_EQ(e.xRight, k.x + tw) << k.fl;
        EXPECT_EQ(e.yBottom, k.baseline - desc) << k.fl;
        EXPECT_EQ(e.yTop, k.baseline + asc) << k.fl;
        // And it is drawn where the extent says.
        RECTL erase{0, 0, 300, 100};
        WinFillRect(hps, &erase, CLR_WHITE);
        RECTL in = box;
        WinDrawText(hps, -1, "Cancel", &in, CLR_BLACK, CLR_WHITE, k.fl);
        // Equal counts for the extent and for the whole window mean that no black pel lies outside
        // the extent.
        int inside = count(w, {e.xLeft, e.yBottom, e.xRight, e.yTop}, black);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(count(w, {0, 0, 300, 100}, black), inside) << k.fl;
    }
}

TEST_F(DrawText, ClipsToTheRectangleAndErasesItWhenAsked) {
    RECTL small{10, 10, 30, 30};
    WinDrawText(hps, -1, "Wide text here", &small, CLR_BLACK, CLR_YELLOW, DT_ERASERECT | DT_VCENTER);
    // Yellow and black together fill all 20 by 20 pels. The same sum over the whole window, below,
    // shows that neither colour got out of the rectangle.
    EXPECT_EQ(count(w, {10, 10, 30, 30}, yellow) + count(w, {10, 10, 30, 30}, black), 400);
    EXPECT_GT(count(w, {10, 10, 30, 30}, black), 0);
    EXPECT_EQ(count(w, {0, 0, 300, 100}, black) + count(w, {0, 0, 300, 100}, yellow), 400);
}

TEST_F(DrawText, MnemonicUnderlinesItsCharacterAndTheTildeIsNotShown) {
    RECTL box{10, 10, 290, 90};
    RECTL e = extent("E~xit", box, DT_MNEMONIC);
    EXPECT_EQ(e.xRight - e.xLeft, text_width(f, "Exit"));
    WinDrawText(hps, -1, "E~xit", &box, CLR_BLACK, CLR_WHITE, DT_MNEMONIC);
    int baseline = 90 - f.ascender();
    // The underscore position is a distance below the baseline, so it is subtracted.
    int under = baseline - f.metrics.lUnderscorePosition;
    int x = 10 + f.width('E');
    // The rectangle is one row high and as wide as the x, and the line must fill it without a gap.
    EXPECT_EQ(count(w, {x, under, x + f.width('x'), under + 1}, black), f.width('x'));
    EXPECT_EQ(count(w, {10, under, x, under + 1}, black), 0) << "not under E";
    EXPECT_EQ(count(w, {x + f.width('x'), under, 290, under + 1}, black), 0) << "not under it";
    // Without the flag the tilde is text.
    RECTL plain = extent("E~xit", box, 0);
    EXPECT_EQ(plain.xRight - plain.xLeft, text_width(f, "E~xit"));
}

TEST_F(DrawText, WordBreakDrawsTheWordsThatFitAndSaysHowFarItGot) {
    const char* s = "alpha beta  gamma";
    int fits = text_width(f, "alpha beta");
    RECTL box{0, 0, fits + 2, 50};
    RECTL e = extent(s, box, DT_WORDBREAK);
    EXPECT_EQ(e.xRight - e.xLeft, fits);
    // The ten characters of "alpha beta" and the two spaces after them make 12. The spaces are
    // passed over but do not count in the width, so the next call would start at "gamma".
    EXPECT_EQ(WinDrawText(hps, -1, s, &box, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), 12) << "up to gamma";
    // A word wider than the line is drawn anyway, or a caller's loop would
    // never end.
    RECTL narrow{0, 0, 5, 50};
    // "alpha" and its space.
    EXPECT_EQ(WinDrawText(hps, -1, s, &narrow, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), 6);
    // A line end ends the line, with or without word breaks.
    EXPECT_EQ(WinDrawText(hps, -1, "one\r\ntwo", &box, CLR_BLACK, CLR_WHITE, 0), 5);
    EXPECT_EQ(WinDrawText(hps, 3, "abcdef", &box, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), 3);
}

TEST_F(DrawText, HalftoneDrawsEveryOtherPel) {
    RECTL box{10, 10, 290, 90};
    // 0xDB is the solid block of code page 437, so the white pels checked below come from the
    // halftone and not from gaps in the letter shapes.
    WinDrawText(hps, -1, "\xDB\xDB\xDB", &box, CLR_BLACK, CLR_WHITE, DT_HALFTONE);
    RECTL e = extent("\xDB\xDB\xDB", box, 0);
    for (int y = e.yBottom; y < e.yTop; ++y)
        for (int x = e.xLeft; x < e.xRight; ++x)
            if ((x + y) & 1) {
                EXPECT_EQ(pel(w, x, y), white) << x << "," << y;
            }
    // Without this, a call that drew nothing would pass the loop above.
    EXPECT_GT(count(w, {0, 0, 300, 100}, black), 0);
}

}  // namespace
