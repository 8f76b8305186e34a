// Waking the idle loop, and which driver a program gets.
#include "sdl_fixture.h"

namespace sdl_test {
namespace {

// The demo has no timer: nothing but a wake-up from the thread that reads
// its commands gets it out of its wait.
TEST_F(DemoTest, PostsFromAnotherThreadWakeTheIdleLoop) {
    ASSERT_NO_FATAL_FAILURE(launch());
    for (int i = 0; i < 20; ++i) {
        demo->send("ping");
        ASSERT_EQ(demo->next("pong", 2000), "") << "ping " << i;
    }
}

TEST(DriverChoice, WithoutADisplayTheProgramSaysSoInOneLineAndEnds) {
    DemoProcess demo("", {});
    EXPECT_EQ(demo.finish(), 2);
    std::string errors = demo.errors();
    EXPECT_NE(errors.find("cannot open a window"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST(DriverChoice, HeadlessOnRequestNeedsNoDisplay) {
    DemoProcess demo("", {{"ORVANE_DRIVER", "headless"}});
    EXPECT_EQ(demo.next("ready"), "");
    demo.send("ping");
    EXPECT_EQ(demo.next("pong"), "");
    EXPECT_EQ(demo.finish(), 0);
}

}  // namespace
}  // namespace sdl_test
