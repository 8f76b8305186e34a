// The monitor as main() runs it, for a whole simulated day at a 1-second
// interval on the virtual clock: a drive that stays low raises its alarm
// every two minutes, one alarm box is left open for three hours, and
// nothing the run uses piles up.
#include <algorithm>
#include <gtest/gtest.h>

#include "../monitor/monitor_fixture.h"
#include "shell.h"
#include "testing/census.h"
#include "testing/scripted_user.h"

using namespace monitor_test;
using platform::testing::Census;
using platform::testing::ScriptedUser;
using platform::testing::take_census;

namespace {

constexpr platform::Millis hour = 3600 * 1000;
// Room for the allocator's own bookkeeping to settle, and for the test's
// record of the boxes it answered; a leak of a few bytes a tick is more.
constexpr size_t heap_slack = 256 * 1024;

void ExpectNoGrowth(const Census& from, const Census& now, const char* when) {
    SCOPED_TRACE(when);
    // A drive worker idle for half a minute of real time ends by itself:
    // fewer threads is not a leak.
    Census same = now;
    same.heap = from.heap;
    same.threads = std::min(now.threads, from.threads);
    EXPECT_EQ(same, from) << "now " << now;
    EXPECT_LE(now.heap, from.heap + heap_slack) << "the heap grew from " << from.heap << " to " << now.heap;
}

class MonitorDay : public MonitorTest {
protected:
    // A simulated day is some 86,000 passes, which the sanitizers make slow.
    MonitorDay() : MonitorTest({.watchdog_seconds = 1200}) {}
    ~MonitorDay() override {
        if (WinIsWindow(0, monitor.frame)) WinDestroyWindow(monitor.frame);
    }
};

TEST_F(MonitorDay, ADayOfTicksAndAlarmsLeavesNothingBehind) {
    MonitorSettings s{};
    s.checkInterval = 1;
    s.repeatAlarms = 1;
    s.showDriveLetter = 1;
    s.showVolumeLabel = 1;
    s.driveMask = (1u << 2) | (1u << 3) | (1u << 4);
    s.minimumFreeK[3] = 50 * 1024;  // D: has 10 MiB free: always low
    drives->set('C', {100 * MiB, 60 * MiB, "SYSTEM"});
    drives->set('D', {100 * MiB, 10 * MiB, "DATA"});
    drives->set('E', {2 * TiB, 1 * TiB, "BACKUP"});
    ASSERT_TRUE(WriteSettings(monitor.profile, s));
    PrfCloseProfile(monitor.profile);

    ScriptedUser user(session);
    platform::Millis hold_from = 5 * hour;
    bool held = false;
    Census before_hold, after_hold;
    user.on_box("Remaining space on drive D")
        .then([&](ScriptedUser&, HWND) {
            if (held || session.clock().now() < hold_from) return;
            held = true;
            session.run_until_idle();
            before_hold = take_census();
            session.advance(3 * hour);
            after_hold = take_census();
        })
        .press("OK")
        .always();
    // The first paint already finds D: low.
    ASSERT_EQ(StartMonitor((dir / "orvmon").c_str()), 0);
    session.run_until_idle();

    session.advance(hour);  // the first hour settles the allocator and the caches
    Census start = take_census();
    int measured = drives->measurements('C');
    size_t boxes = user.boxes().size();
    // Hour by hour; the box held open takes three of them at once.
    while (session.clock().now() < 24 * hour) {
        session.advance(hour);
        ExpectNoGrowth(start, take_census(), ("at " + std::to_string(session.clock().now() / hour) + " h").c_str());
    }
    ASSERT_TRUE(held) << "no alarm came after hour 5";
    ExpectNoGrowth(before_hold, after_hold, "three hours with the alarm box open");

    // Every tick of the last 23 hours surveyed, but those while the box
    // stood open; an alarm every two minutes, and none while it stood open.
    int ticks = drives->measurements('C') - measured;
    EXPECT_NEAR(ticks, 20 * 3600, 5);
    EXPECT_NEAR(double(user.boxes().size() - boxes), 20 * 30, 2);
}

}  // namespace
