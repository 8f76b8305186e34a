// What the desktop shows of a window besides its pixels, and what the
// driver reads from the desktop.
#include "sdl_fixture.h"

namespace sdl_test {
namespace {

TEST_F(DemoTest, TitlesAreShownInUtf8) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // "Grün 50% ±" in code page 437.
    demo->send("title 47 72 81 6e 20 35 30 25 20 f1");
    ASSERT_EQ(demo->next("titled"), "");
    std::string name = x->run("xprop -id " + window + " _NET_WM_NAME");
    EXPECT_NE(name.find("\"Gr\xC3\xBCn 50% \xC2\xB1\""), std::string::npos) << name;
}

// _NET_WM_ICON is width, height, then ARGB pels from the top row down.
TEST_F(DemoTest, IconsGoUpTheRightWayWithTheirAlpha) {
    ASSERT_NO_FATAL_FAILURE(launch());
    demo->send("icon");
    ASSERT_EQ(demo->next("icon"), "");
    EXPECT_EQ(x->run("xprop -id " + window + " -notype -f _NET_WM_ICON 32c '=$0+\\n' _NET_WM_ICON"),
              "_NET_WM_ICON=2, 2, 4278255360, 4278190335, 2164195328, 16711935\n");
}

TEST_F(DemoTest, ScaleFollowsTheDesktopsXftDpi) {
    x->run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER \"$(printf 'Xft.dpi:\\t144\\n')\"");
    ASSERT_NO_FATAL_FAILURE(launch());
    demo->send("scale");
    EXPECT_EQ(demo->next("scale"), "1.50");
}

}  // namespace
}  // namespace sdl_test
