// Waking the idle loop, and which driver a program gets and from where.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// The build's own plugin, found beside the build's programs as an installed
// program finds its own, without the platform setting that points there.
TEST_F(DemoTest, TheDriverIsFoundInTheBuildTreeAndLoadedOnlyThen) {
    ASSERT_NO_FATAL_FAILURE(launch({{"ORVANE_DRIVER_PATH", ""}}));
    std::ifstream in("/proc/" + std::to_string(demo->pid()) + "/maps");
    std::string maps{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string plugin = std::string(ORVANE_DRIVER_DIR "/orvane-driver-") + (on_sdl_driver() ? "sdl" : "xcb") + ".so";
    EXPECT_NE(maps.find(plugin), std::string::npos);
}

// A plugin that cannot be used ends the program as a missing display does,
// status 2, with one line naming the driver, the file and why.
TEST(DriverChoice, APluginThatCannotBeLoadedIsNamedWithTheReason) {
    std::string broken = ::testing::TempDir() + "broken_driver-" + std::to_string(getpid());
    std::filesystem::create_directories(broken);
    std::ofstream(broken + "/orvane-driver-sdl.so") << std::string(4096, '#');
    struct Case {
        std::string folder, says;
    } cases[] = {
        {broken, "cannot load the sdl driver " + broken + "/orvane-driver-sdl.so: invalid ELF header"},
        {STALE_DRIVER_DIR, "cannot load the sdl driver " STALE_DRIVER_DIR
                           "/orvane-driver-sdl.so: it was built for driver interface 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        DemoProcess demo("", {{"DISPLAY", ":nowhere"}, {"ORVANE_DRIVER", "sdl"}, {"ORVANE_DRIVER_PATH", c.folder}});
        EXPECT_EQ(demo.finish(), 2);
        std::string errors = demo.errors();
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    std::filesystem::remove_all(broken);
}

TEST(DriverChoice, ADriverThatIsNotThereIsRefusedWithTheOnesThereAre) {
    DemoProcess demo("", {{"ORVANE_DRIVER", "nosuch"}});
    EXPECT_EQ(demo.finish(), 2);
    EXPECT_EQ(demo.errors(), "ORVANE_DRIVER=nosuch is not a driver; use sdl, xcb or headless\n");
}

}  // namespace
}  // namespace sdl_test
