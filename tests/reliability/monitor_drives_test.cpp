// The real orvmon while file systems come and go, told through a mount
// table of the test's own: each new one becomes a row at the next tick and
// takes the next free letter, one taken away leaves its row, and a letter
// keeps its file system across restarts of the monitor.
#include <gtest/gtest.h>

#include <fstream>

#include "orvmon_run.h"

using namespace reliability;

namespace {

class MonitorDrives : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_TOOLS("Xvfb", "xdotool", "import");
        x = std::make_unique<sdl_test::XServer>();
        ASSERT_TRUE(x->running()) << x->log();
        for (const char* stick : {"usb1", "usb2", "usb3"}) fs::create_directories(run.dir() / stick);
        std::ofstream(run.drive_map()) << "";
        run.store(OrvmonRun::Watching(0x3FFFFFC));  // C: to Z:
    }
    void TearDown() override {
        if (run.pid() > 0) {
            EXPECT_EQ(run.stop(), 0);
        }
        EXPECT_EQ(run.errors(), "");
    }

    // The mount table with these sticks in it, each a device of its own.
    void mounted(std::initializer_list<int> sticks) {
        std::ofstream t(mountinfo());
        t << "22 1 0:21 / /proc rw - proc proc rw\n";
        for (int n : sticks)
            t << 40 + n << " 1 8:" << 16 * n + 1 << " / " << (run.dir() / ("usb" + std::to_string(n))).string()
              << " rw,relatime - vfat /dev/sd" << char('a' + n) << "1 rw\n";
    }
    std::string mountinfo() const { return (run.dir() / "mountinfo").string(); }
    void start() {
        run.start(x.get(), mountinfo());
        window = find_window(*x, "Orvane");
        ASSERT_FALSE(window.empty()) << run.errors();
    }
    bool rows_become(int n) { return eventually([&] { return gauge_rows(*x, window) == n; }); }
    // The drive map's letters, one a line, without the comments.
    std::string letters() const {
        std::ifstream in(run.drive_map());
        std::string out;
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '#') out += l.substr(0, l.find("  #")) + "\n";
        return out;
    }
    std::string line(char letter, int stick) const {
        return std::string(1, letter) + ": " + (run.dir() / ("usb" + std::to_string(stick))).string() + "\n";
    }

    OrvmonRun run;
    std::unique_ptr<sdl_test::XServer> x;
    std::string window;
};

TEST_F(MonitorDrives, RowsComeAndGoWithTheMountsAndLettersStay) {
    mounted({});
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(rows_become(1)) << "C: alone";

    mounted({1});
    EXPECT_TRUE(rows_become(2)) << "the new mount is not a row";
    mounted({1, 2});
    EXPECT_TRUE(rows_become(3));
    EXPECT_EQ(letters(), line('D', 1) + line('E', 2));
    mounted({2});
    EXPECT_TRUE(rows_become(2)) << "the mount taken away is still a row";
    ASSERT_EQ(run.stop(), 0);

    // Started again with only the second and a third stick: the second is
    // E: still, the third gets F: and D: stays free for the first.
    mounted({2, 3});
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(rows_become(3));
    mounted({1, 2, 3});
    EXPECT_TRUE(rows_become(4));
    EXPECT_EQ(letters(), line('D', 1) + line('E', 2) + line('F', 3));
}

}  // namespace
