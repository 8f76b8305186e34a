// Boxes, lines and the clip on a bare buffer.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "gpi/shapes.h"

using namespace platform;
using namespace platform::gpi;

namespace {

constexpr Pixel paper = 0xFFFFFF, ink = 0x000000;

// A buffer filled with paper. Canvases made from it draw straight into s, so a test draws through
// the canvas and then reads the sheet, which has to outlive the canvas.
struct Sheet {
    Surface s;
    Sheet(int w = 40, int h = 30) { s.resize(w, h, paper); }
    // An empty list stands for the whole sheet, so this helper cannot make a canvas with nothing
    // visible. The clip rectangles are in buffer coordinates, and with the origin at zero drawing
    // coordinates are the same.
    Canvas canvas(std::vector<Rect> clip = {}) {
        if (clip.empty()) clip = {s.bounds()};
        return Canvas(s, clip, {0, 0});
    }
    // Whatever differs from paper counts as ink, whatever its colour. Two sheets compared through
    // these sets are therefore compared by position alone.
    std::set<std::pair<int, int>> inked() const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (s.at(x, y) != paper) out.insert({x, y});
        return out;
    }
};

// Four-connected flood from (x, y) over paper: what it reaches.
std::set<std::pair<int, int>> flood(const Surface& s, int x, int y) {
    std::set<std::pair<int, int>> seen;
    std::vector<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
        auto [px, py] = todo.back();
        todo.pop_back();
        // The bounds test has to come before the read, because neighbours are queued without
        // looking and may lie one pel off the surface. A start on ink ends here too and gives an
        // empty set.
        if (px < 0 || py < 0 || px >= s.width || py >= s.height || s.at(px, py) != paper) continue;
        // A pel can be queued by several neighbours but is expanded once. Without this test two
        // paper pels side by side would queue each other for ever.
        if (!seen.insert({px, py}).second) continue;
        todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
    }
    return seen;
}

TEST(Raster, SquareBoxesCoverExactlyTheirRectangleInEveryMode) {
    const Rect box{5, 4, 16, 12};  // pels 5..15 by 4..11
    for (bool fill : {false, true}) {
        Sheet sheet;
        Canvas c = sheet.canvas();
        if (fill) fill_box(c, box, 0, 0, ink, Mix::overpaint);
        else outline_box(c, box, 0, 0, ink, Mix::overpaint);
        for (auto [x, y] : sheet.inked()) EXPECT_TRUE(box.contains(x, y)) << x << "," << y;
        // The four corners plus a pel on the top and one on the left edge, which both modes must
        // ink.
        for (auto [x, y] : {std::pair{5, 4}, {15, 4}, {5, 11}, {15, 11}, {10, 4}, {5, 8}})
            EXPECT_EQ(sheet.s.at(x, y), ink) << "fill " << fill << " at " << x << "," << y;
        // (10, 8) lies off every edge, so it tells the two modes apart: ink when filled, still
        // paper when outlined.
        EXPECT_EQ(sheet.s.at(10, 8) == ink, fill);
        // The changed area is a bounding rectangle, so a bare outline reports the same box as a
        // full fill.
        EXPECT_EQ(c.changed(), box);
    }
}

// Overpainting what is already there changes nothing, so nothing of it
// reaches the host; only the pels that differ count.
TEST(Raster, OverpaintCountsOnlyThePelsThatDiffer) {
    Sheet sheet;
    sheet.s.row(7)[20] = ink;
    sheet.s.row(9)[3] = ink;
    // The clip is cut at y = 8 so that the two ink pels fall in different rectangles, and the
    // changed area has to be joined across both.
    Canvas c = sheet.canvas({{0, 0, 40, 8}, {0, 8, 40, 30}});
    fill_box(c, {0, 0, 40, 30}, 0, 0, paper, Mix::overpaint);
    EXPECT_TRUE(sheet.inked().empty());
    // The pels (20, 7) and (3, 9) span columns 3 to 20 and rows 7 to 9. With exclusive right and
    // far edges that is {3, 7, 21, 10}.
    EXPECT_EQ(c.changed(), (Rect{3, 7, 21, 10}));
    // A new canvas starts with no changed area. The sheet is all paper by now, so the same fill
    // has to leave it empty.
    Canvas again = sheet.canvas();
    fill_box(again, {0, 0, 40, 30}, 0, 0, paper, Mix::overpaint);
    EXPECT_TRUE(again.changed().empty());
}

// The boxes include one a single pel wide and one a single pel high, where two opposite sides are
// the same pels, and one of 2 by 2 pels that is nothing but corners.
TEST(Raster, XorOutlineTouchesEachPelOnce) {
    // A pel drawn twice under xor would come back as paper.
    for (Rect box : {Rect{2, 2, 12, 9}, Rect{2, 2, 3, 9}, Rect{2, 2, 12, 3}, Rect{2, 2, 4, 4}}) {
        Sheet sheet;
        Canvas c = sheet.canvas();
        outline_box(c, box, 0, 0, 0xFFFFFF, Mix::xor_);
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                bool edge = x == box.x0 || x == box.x1 - 1 || y == box.y0 || y == box.y1 - 1;
                EXPECT_EQ(sheet.s.at(x, y) == 0, edge) << x << "," << y;
            }
    }
}

TEST(Raster, RoundedOutlineIsClosedOnePelWideAndCutsItsCorners) {
    // The installer's progress outline: 10 by 10 rounding.
    const Rect box{0, 0, 40, 30};
    Sheet sheet(40, 30);
    Canvas c = sheet.canvas();
    // The radii are half the rounding, 5 for 10. On a box with last pels 39 and 29, the straight
    // parts therefore run from 5 to 34 across and from 5 to 24 along the sides.
    outline_box(c, box, 5, 5, ink, Mix::overpaint);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {39, 0}, {0, 29}, {39, 29}, {38, 29}, {39, 28}})
        EXPECT_EQ(sheet.s.at(x, y), paper) << "corner " << x << "," << y;
    // Straight edges reach to where the rounding starts.
    for (auto [x, y] : {std::pair{5, 0}, {34, 0}, {5, 29}, {34, 29}, {0, 5}, {0, 24}, {39, 5}, {39, 24}})
        EXPECT_EQ(sheet.s.at(x, y), ink) << "edge " << x << "," << y;
    // Closed: a flood from the middle stays inside, and every inner pel
    // next to the ink is reached, so the line is one pel wide.
    auto inside = flood(sheet.s, 20, 15);
    for (auto [x, y] : inside) EXPECT_TRUE(x > 0 && x < 39 && y > 0 && y < 29);
    auto outside = flood(sheet.s, 0, 0);
    size_t paper_pels = 40 * 30 - sheet.inked().size();
    // The inside and the four cut corners should be five separate regions that together hold each
    // paper pel once. A gap in the line would join two of them, and the shared pels would be
    // counted twice.
    EXPECT_EQ(inside.size() + outside.size() + flood(sheet.s, 39, 0).size() + flood(sheet.s, 0, 29).size() +
                  flood(sheet.s, 39, 29).size(),
              paper_pels);
    // Symmetric left to right and top to bottom.
    for (auto [x, y] : sheet.inked()) {
        EXPECT_EQ(sheet.s.at(39 - x, y), ink);
        EXPECT_EQ(sheet.s.at(x, 29 - y), ink);
    }
}

TEST(Raster, RoundedFillIsTheOutlineAndItsInside) {
    Sheet a, b;
    Canvas ca = a.canvas(), cb = b.canvas();
    fill_box(ca, {3, 3, 30, 20}, 4, 3, ink, Mix::overpaint);
    outline_box(cb, {3, 3, 30, 20}, 4, 3, ink, Mix::overpaint);
    auto filled = a.inked();
    for (auto p : b.inked()) EXPECT_TRUE(filled.count(p));
    auto inner = flood(b.s, 16, 11);
    // The fill contains the outline, as checked above, and the flood shares no pel with it. Equal
    // counts therefore mean that the fill adds as many pels as the outline encloses.
    EXPECT_EQ(filled.size(), b.inked().size() + inner.size());
}

TEST(Raster, RoundingLargerThanTheBoxIsHeldToHalfItsSides) {
    Sheet sheet;
    Canvas c = sheet.canvas();
    // Radii of 50 in a box of 10 by 6 are held to 5 and 3, so the curves meet the sides near their
    // middles, at (5, 0) and (0, 3).
    outline_box(c, {0, 0, 10, 6}, 50, 50, ink, Mix::overpaint);
    EXPECT_FALSE(sheet.inked().empty());
    EXPECT_EQ(sheet.s.at(0, 0), paper);
    EXPECT_EQ(sheet.s.at(0, 3), ink);
    EXPECT_EQ(sheet.s.at(5, 0), ink);
}

TEST(Raster, LinesIncludeBothEndsInEveryDirection) {
    const Point centre{20, 15};
    // The offsets cover both axes, shallow and steep slopes, diagonals and a line of no length.
    // From (20, 15) none of them leaves the 40 by 30 sheet, so the clip cannot hide a missing pel.
    for (Point d : {Point{12, 0}, {-12, 0}, {0, 9}, {0, -9}, {12, 5}, {-12, -5}, {5, 12}, {-3, -12}, {7, 7},
                    {-7, 7}, {0, 0}}) {
        Sheet sheet;
        Canvas c = sheet.canvas();
        Point end{centre.x + d.x, centre.y + d.y};
        draw_line(c, centre, end, ink, Mix::overpaint);
        auto pels = sheet.inked();
        EXPECT_TRUE(pels.count({centre.x, centre.y}) && pels.count({end.x, end.y})) << d.x << "," << d.y;
        // One pel per step along the longer axis: no gaps, no doubling.
        EXPECT_EQ(int(pels.size()), std::max(std::abs(d.x), std::abs(d.y)) + 1) << d.x << "," << d.y;
    }
}

TEST(Raster, LineIsTheSameDrawnEitherWay) {
    Sheet a, b;
    Canvas ca = a.canvas(), cb = b.canvas();
    // Over 29 columns the line rises 11 rows, so it often passes between two rows. The choice of
    // row must not depend on the end the drawing starts from.
    draw_line(ca, {1, 2}, {30, 13}, ink, Mix::overpaint);
    draw_line(cb, {30, 13}, {1, 2}, ink, Mix::overpaint);
    EXPECT_EQ(a.inked(), b.inked());
}

TEST(Raster, FarAwayLineEndsDrawOnlyWhatIsVisible) {
    Sheet sheet;
    Canvas c = sheet.canvas();
    draw_line(c, {-50000000, 10}, {50000000, 20}, ink, Mix::overpaint);  // would take long pel by pel
    // The line rises 10 rows over 100 million columns, so across the sheet it stays around y = 15
    // and puts one pel in each of the 40 columns.
    EXPECT_EQ(sheet.inked().size(), 40u);
}

TEST(Raster, ClipKeepsDrawingInsideItsRectanglesAndCountsOnlyWhatChanged) {
    Sheet sheet;
    Canvas c = sheet.canvas({{0, 0, 10, 10}, {20, 20, 30, 30}});
    fill_box(c, {5, 5, 25, 25}, 0, 0, ink, Mix::overpaint);
    for (auto [x, y] : sheet.inked())
        EXPECT_TRUE((x >= 5 && x < 10 && y >= 5 && y < 10) || (x >= 20 && x < 25 && y >= 20 && y < 25));
    // The box meets each clip rectangle in 5 by 5 pels, which makes 2 * 25 = 50. The changed area
    // below still spans the untouched gap between them, being one bounding rectangle.
    EXPECT_EQ(sheet.inked().size(), 50u);
    EXPECT_EQ(c.changed(), (Rect{5, 5, 25, 25}));
}

TEST(Raster, OriginShiftsWindowCoordinatesIntoTheBuffer) {
    Sheet sheet;
    Canvas c(sheet.s, {{10, 10, 20, 20}}, {10, 10});
    // Shifted by the origin, the rectangle becomes {5, 5, 13, 12} in the buffer. The clip, given
    // in buffer coordinates, leaves columns 10 to 12 and rows 10 and 11.
    c.fill({-5, -5, 3, 2}, ink);
    EXPECT_EQ(sheet.inked().size(), 3u * 2u);
    EXPECT_EQ(sheet.s.at(10, 10), ink);
    EXPECT_EQ(sheet.s.at(12, 11), ink);
}

TEST(Raster, MixesCombineWithWhatIsThere) {
    struct Case {
        Mix mix;
        Pixel expected;
    } cases[] = {
        {Mix::overpaint, 0x0000FF}, {Mix::or_, 0xF0F0FF}, {Mix::xor_, 0xF0F00F},   {Mix::and_, 0x0000F0},
        {Mix::leave_alone, 0xF0F0F0}, {Mix::invert, 0x0F0F0F}, {Mix::zero, 0}, {Mix::one, 0xFFFFFF},
    };
    for (const Case& k : cases) {
        Surface s;
        // The ground 0xF0F0F0 and the colour 0x0000FF give a different result for each mix: xor
        // turns the low byte F0 into 0F, while and keeps F0 there and clears the rest.
        s.resize(2, 1, 0xF0F0F0);
        Canvas c(s, {s.bounds()}, {0, 0});
        c.plot(0, 0, 0x0000FF, k.mix);
        // The span covers x from 1 up to but not including 2, so plot and span each own one pel
        // and are checked apart.
        c.span(1, 2, 0, 0x0000FF, k.mix);
        EXPECT_EQ(s.at(0, 0), k.expected) << int(k.mix);
        EXPECT_EQ(s.at(1, 0), k.expected) << int(k.mix);
    }
}

}  // namespace
