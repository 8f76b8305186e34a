// Which part of a 200 x 100 frame with a 4-pel sizing border whose corners
// reach 16 pels along the edges (surface pels, y up) the window manager is
// given.
#include <gtest/gtest.h>

#include "drivers/hit_area.h"

namespace platform {
namespace {

TEST(HitAreas, TheBorderReachesInAFewPelsAndItsCornersAlongTheEdges) {
    constexpr int in = 4 + border_reach;  // the first pel that is no longer border
    struct Case {
        int x, y;
        HitArea want;
    } cases[] = {
        {100, 50, HitArea::client},      {100, 90, HitArea::client},  // the title bar is the frame's
        {0, 50, HitArea::left},          {in - 1, 50, HitArea::left},    {in, 50, HitArea::client},
        {199, 50, HitArea::right},       {199 - in + 1, 50, HitArea::right}, {199 - in, 50, HitArea::client},
        {100, 0, HitArea::bottom},       {100, in - 1, HitArea::bottom},  {100, 99, HitArea::top},
        {100, 99 - in + 1, HitArea::top}, {3, 99, HitArea::top_left},   {15, 99, HitArea::top_left},
        {0, 85, HitArea::top_left},      {17, 99, HitArea::top},          {199, 0, HitArea::bottom_right},
        {0, 0, HitArea::bottom_left},    {199, 99, HitArea::top_right},
    };
    for (const Case& c : cases) EXPECT_EQ(hit_area(4, 16, 200, 100, c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(HitAreas, WithoutABorderEverythingIsTheFrames) {
    EXPECT_EQ(hit_area(0, 16, 200, 100, 0, 50), HitArea::client);
    EXPECT_EQ(hit_area(0, 16, 200, 100, 0, 0), HitArea::client);
}

}  // namespace
}  // namespace platform
