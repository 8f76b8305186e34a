// The real orvmon on a private X server, with a real FUSE mount as drive D:
// that hangs, fails or goes away while it runs, and a healthy one as E:
// whose calls show each survey tick from outside. What the user sees is
// read off the window's pixels: one red band a drive row.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "fault_fs.h"
#include "orvmon_run.h"

using namespace reliability;

namespace {

constexpr ULONG C = 1u << 2, D = 1u << 3, E = 1u << 4;

class MonitorHungMount : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_FUSE();
        SKIP_WITHOUT_TOOLS("Xvfb", "xdotool", "import");
        x = std::make_unique<sdl_test::XServer>();
        ASSERT_TRUE(x->running()) << x->log();
        d = std::make_unique<FaultFs>(run.dir() / "d-backing", run.dir() / "d");
        e = std::make_unique<FaultFs>(run.dir() / "e-backing", run.dir() / "e");
        ASSERT_TRUE(d->mounted()) << d->error();
        ASSERT_TRUE(e->mounted()) << e->error();
        std::ofstream(run.drive_map()) << "D: " << d->mountpoint().string() << "\nE: " << e->mountpoint().string()
                                       << "\n";
        run.store(OrvmonRun::Watching(C | D | E));
        run.start(x.get());
        window = find_window(*x, "Orvane");
        ASSERT_FALSE(window.empty()) << run.errors();
        ASSERT_TRUE(eventually([&] { return rows() == 3; })) << "C:, D: and E: each a row";
    }
    void TearDown() override {
        if (run.pid() > 0) {
            EXPECT_EQ(run.stop(), 0) << run.errors();
        }
        EXPECT_EQ(run.errors(), "");
    }

    int rows() const { return gauge_rows(*x, window); }
    // The monitor's survey ticks as E: sees them.
    long long ticks() { return e->count("statfs"); }
    bool ticks_go_on(int n = 2) {
        long long from = ticks();
        return eventually([&] { return ticks() >= from + n; });
    }
    long long asked(FaultFs& fs) { return fs.count("statfs") + fs.count("getattr"); }
    void keys(const std::string& k) { type_keys(*x, window, k); }
    bool box_shows(const std::string& title) { return !find_window(*x, title).empty(); }
    bool box_goes(const std::string& title) {
        return eventually([&] { return x->run("xdotool search --onlyvisible --name '^" + title + "$'").empty(); });
    }

    OrvmonRun run;
    std::unique_ptr<sdl_test::XServer> x;
    std::unique_ptr<FaultFs> d, e;
    std::string window;
};

// While D: hangs the window goes on: ticks come every second, a paint of a
// new size draws the two rows left, the menu opens a box and the box
// closes; D: was asked once, and is back at the tick after it answers.
TEST_F(MonitorHungMount, AHungDriveIsNotReadyAndTheWindowGoesOn) {
    ASSERT_TRUE(d->set("statfs hang"));
    ASSERT_TRUE(d->wait_held());
    EXPECT_TRUE(eventually([&] { return rows() == 2; })) << "D: still drawn while it hangs";
    long long d_asked = asked(*d);

    EXPECT_TRUE(ticks_go_on()) << "the survey timer stopped";
    x->run("xdotool windowsize --sync " + window + " 500 200");
    EXPECT_TRUE(eventually([&] { return rows() == 2; })) << "the window at its new size shows no rows";
    keys("alt+h p");
    EXPECT_TRUE(box_shows("About")) << "the menu did not open the About box";
    EXPECT_TRUE(ticks_go_on()) << "ticks stopped under the box";
    keys("Escape");
    EXPECT_TRUE(box_goes("About"));
    EXPECT_TRUE(ticks_go_on());
    EXPECT_EQ(asked(*d), d_asked) << "the hung mount was asked again";
    EXPECT_EQ(d->held(), 1);

    d->heal();
    EXPECT_TRUE(eventually([&] { return rows() == 3; })) << "D: did not come back once it answered";
    EXPECT_GT(asked(*d), d_asked);
}

// A mount that fails answers at once: its row goes at the next tick, and
// comes back when the mount does; it is asked every tick meanwhile.
TEST_F(MonitorHungMount, AFailingDriveDropsItsRowUntilItAnswers) {
    for (const char* rule : {"statfs eio", "statfs enotconn"}) {
        SCOPED_TRACE(rule);
        ASSERT_TRUE(d->set(rule));
        EXPECT_TRUE(eventually([&] { return rows() == 2; }));
        long long from = asked(*d);
        EXPECT_TRUE(ticks_go_on());
        EXPECT_GT(asked(*d), from) << "a failing mount is asked again at the next tick";
        d->heal();
        EXPECT_TRUE(eventually([&] { return rows() == 3; }));
    }
}

// Unmounted while a query to it hangs, then its server killed: the row
// goes, the monitor runs on and keeps D:'s letter, and a new mount at the
// same place is D: again.
TEST_F(MonitorHungMount, AHungMountTakenAwayLosesNothingAndComesBack) {
    std::string map_before;
    ASSERT_TRUE(d->set("statfs hang"));
    ASSERT_TRUE(d->wait_held());
    EXPECT_TRUE(eventually([&] { return rows() == 2; }));
    {
        std::ifstream in(run.drive_map());
        std::stringstream s;
        s << in.rdbuf();
        map_before = s.str();
    }
    d->unmount();
    EXPECT_TRUE(ticks_go_on());
    EXPECT_EQ(rows(), 2);
    d->kill();
    EXPECT_TRUE(ticks_go_on());
    EXPECT_TRUE(run.running());

    d = std::make_unique<FaultFs>(run.dir() / "d-backing", run.dir() / "d");
    ASSERT_TRUE(d->mounted()) << d->error();
    EXPECT_TRUE(eventually([&] { return rows() == 3; })) << "the new mount is not drawn as D:";
    std::ifstream in(run.drive_map());
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str().substr(0, map_before.size()), map_before) << "the drive map lost or moved a letter";
}

}  // namespace
