// Which part of a 200 x 100 frame with a 4-pel border and a title bar from
// x 20 to 180, y 80 to 96 (surface pels, y up) the window manager is given.
#include <gtest/gtest.h>

#include "drivers/sdl/sdl_hit_test.h"

namespace platform::sdl {
namespace {

TEST(SdlHitAreas, BorderCornersTitleBarAndClient) {
    const Rect title{20, 80, 180, 96};
    struct Case {
        int x, y;
        HitArea want;
    } cases[] = {
        {100, 50, HitArea::client}, {100, 90, HitArea::drag},      {10, 90, HitArea::client},  // system menu
        {0, 50, HitArea::left},     {199, 50, HitArea::right},     {100, 0, HitArea::bottom},
        {100, 99, HitArea::top},    {3, 99, HitArea::top_left},    {15, 99, HitArea::top_left},  // corners reach along
        {0, 85, HitArea::top_left}, {199, 0, HitArea::bottom_right}, {0, 0, HitArea::bottom_left},
        {199, 99, HitArea::top_right}, {100, 96, HitArea::top},    {4, 50, HitArea::client},
    };
    for (const Case& c : cases) EXPECT_EQ(hit_area(title, 4, 200, 100, c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(SdlHitAreas, WithoutABorderOnlyTheTitleBarIsTheHosts) {
    EXPECT_EQ(hit_area({20, 80, 180, 96}, 0, 200, 100, 0, 50), HitArea::client);
    EXPECT_EQ(hit_area({20, 80, 180, 96}, 0, 200, 100, 100, 90), HitArea::drag);
    EXPECT_EQ(hit_area({}, 0, 200, 100, 100, 90), HitArea::client);
}

}  // namespace
}  // namespace platform::sdl
