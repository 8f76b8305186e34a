#include <gtest/gtest.h>

#include "drivers/desktop_scale.h"

namespace platform {
namespace {

TEST(DesktopScale, AboveOneOnlyWhenTheDesktopSaysSo) {
    struct Case {
        const char* gdk_scale;
        double xft_dpi, display_dpi, want;
    } cases[] = {
        {nullptr, 0, 0, 1.0},
        {nullptr, 0, 100, 1.0},  // a virtual server's made-up size
        {nullptr, 0, 192, 2.0},
        {nullptr, 96, 192, 1.0},  // the desktop's word wins over the screen's size
        {nullptr, 144, 0, 1.5},
        {nullptr, 120, 0, 1.25},
        {"2", 96, 0, 2.0},
        {"2", 192, 0, 2.0},  // both say the same thing, not twice
        {"x", 0, 0, 1.0},
        {"0", 0, 0, 1.0},
        {nullptr, 72, 0, 1.0},  // never below 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_scale(c.gdk_scale, c.xft_dpi, c.display_dpi), c.want)
            << (c.gdk_scale ? c.gdk_scale : "-") << " " << c.xft_dpi << " " << c.display_dpi;
}

}  // namespace
}  // namespace platform
