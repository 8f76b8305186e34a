/*
 * Drives the monitor's low-space alarm through survey passes over fake drives and checks the
 * boxes, tones and countdowns that follow. A test sets up its drives with watch(), scripts the
 * answers through a ScriptedUser, then runs survey() or lets a paint run the pass. The script has
 * to be in place first, because the boxes open inside the pass. A watched drive alarms when its
 * free space is under its minimum and its entry in monitor.alarmCountdown is 0; the alarm starts
 * that countdown and CountDownAlarms() lowers it. Entries count from A:, so C: is 2 and D: is 3.
 */
#include "monitor_fixture.h"
#include "pmctl.h"
#include "testing/scripted_user.h"

using namespace monitor_test;
using platform::RecordedSound;

namespace {

const RecordedSound low_tone{RecordedSound::beep, 800, 100};
const RecordedSound high_tone{RecordedSound::beep, 1200, 150};

TEST_F(MonitorTest, TwoLowDrivesGiveTwoBoxesInDriveOrderEachFollowedByItsTones) {
    open_window();
    // D: is set up before C:, so boxes that followed the order of these calls instead of the drive
    // letters would fail. Both are low: 1024K free against 2048K, and 512K against 1024K.
    watch('D', 100 * MiB, 1 * MiB, 2048);
    watch('C', 100 * MiB, 512 * KiB, 1024);
    platform::testing::ScriptedUser user(session);
    // No pass here makes 99 sounds, so the check below also fails if D:'s box never opens and the
    // callback never runs.
    size_t sounds_at_second_box = 99;
    user.on_box("drive C").press("OK");
    user.on_box("drive D").then([&](auto&, HWND) { sounds_at_second_box = session.driver().sounds().size(); }).press("OK");
    survey();

    ASSERT_EQ(user.boxes().size(), 2u);
    const auto& first = user.boxes()[0];
    EXPECT_EQ(first.text, "Remaining space on drive C is 512K");
    EXPECT_EQ(first.title, "Orvane");
    EXPECT_EQ(first.window_id, 106u);
    EXPECT_EQ(first.style, 0x5020u);
    EXPECT_EQ(first.owner, monitor.frame);
    EXPECT_EQ(user.boxes()[1].text, "Remaining space on drive D is 1024K");
    EXPECT_EQ(sounds_at_second_box, 2u);  // C:'s tones sounded before D:'s box
    EXPECT_EQ(session.driver().sounds(), (std::vector<RecordedSound>{low_tone, high_tone, low_tone, high_tone}));
    EXPECT_EQ(monitor.alarmCountdown[2], 120);
    EXPECT_EQ(monitor.alarmCountdown[3], 120);
}

// In K the box says what it always said; readable, it gives the size as
// the row does.
TEST_F(MonitorTest, TheAlarmGivesTheFreeSpaceInTheUnitsTheRowsShow) {
    open_window();
    for (auto [units, text] : {std::pair{SizeUnits::kilobytes, "Remaining space on drive D is 24576K"},
                               {SizeUnits::readable, "Remaining space on drive D is 24.0 MiB"}}) {
        SCOPED_TRACE(text);
        monitor.sizeUnits = units;
        // The first round's alarm leaves a countdown running, which would hold back the box of the
        // second; 24 MiB free is under the 100 MiB minimum both times.
        monitor.alarmCountdown[3] = 0;
        watch('D', 1 * GiB, 24 * MiB, 100 * 1024);
        platform::testing::ScriptedUser user(session);
        user.on_box("drive D").press("OK");
        survey();
        ASSERT_EQ(user.boxes().size(), 1u);
        EXPECT_EQ(user.boxes()[0].text, text);
        EXPECT_EQ(user.boxes()[0].window_id, 106u);
    }
}

TEST_F(MonitorTest, FreeSpaceEqualToTheMinimumRaisesNothingAndResetsTheCountdown) {
    open_window();
    // Exactly on the boundary: 1 MiB is 1024K, the minimum itself, and the alarm needs less than
    // that. The 50 set next shows that a pass finding enough space clears a running countdown
    // instead of letting it run out.
    watch('C', 100 * MiB, 1 * MiB, 1024);
    monitor.alarmCountdown[2] = 50;
    platform::testing::ScriptedUser user(session);
    survey();
    EXPECT_TRUE(user.boxes().empty());
    EXPECT_EQ(monitor.alarmCountdown[2], 0);
}

TEST_F(MonitorTest, CountdownIsTwoMinutesOfTicks) {
    open_window();
    // The countdown is 120 seconds divided by the interval, rounded down: 120 / 7 gives 17 and 120
    // / 45 gives 2. An interval of 0 counts as 1, so it neither divides by zero nor leaves the
    // drive without a countdown.
    for (auto [interval, ticks] : {std::pair{1u, 120}, {60u, 2}, {7u, 17}, {45u, 2}, {0u, 120}}) {
        monitor.settings.checkInterval = interval;
        monitor.alarmCountdown[2] = 0;
        watch('C', 100 * MiB, 0, 1);
        platform::testing::ScriptedUser user(session);
        user.on_box("drive C").press("OK");
        survey();
        EXPECT_EQ(monitor.alarmCountdown[2], ticks) << "interval " << interval;
    }
}

// What the pass is given decides the whole pass, the alarm's countdown too.
TEST_F(MonitorTest, TheCountdownComesFromTheRecordThePassWasGiven) {
    open_window();
    watch('C', 100 * MiB, 0, 1);
    // Copied after watch(), so the record holds C: and its minimum. The two intervals are then set
    // apart: 60 in the record gives a countdown of 2, while 1 in monitor.settings would give 120.
    MonitorSettings given = monitor.settings;
    given.checkInterval = 60;
    monitor.settings.checkInterval = 1;
    platform::testing::ScriptedUser user(session);
    user.on_box("drive C").press("OK");
    HPS hps = WinGetPS(monitor.client);
    SurveyDrives(hps, given, monitor.clientWidth, monitor.clientHeight);
    WinReleasePS(hps);
    EXPECT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(monitor.alarmCountdown[2], 2);
}

TEST_F(MonitorTest, WaitingDriveAlarmsAgainOnlyWhenItsCountdownRunsOut) {
    open_window();
    monitor.settings.checkInterval = 60;
    monitor.settings.repeatAlarms = 1;
    watch('C', 100 * MiB, 0, 1);
    platform::testing::ScriptedUser user(session);
    // The same answer has to serve the repeated alarm too, hence always().
    user.on_box("drive C").press("OK").always();
    survey();  // Ready -> Waiting, countdown 2
    ASSERT_EQ(user.boxes().size(), 1u);
    CountDownAlarms();
    survey();  // countdown 1: nothing shown
    EXPECT_EQ(user.boxes().size(), 1u);
    CountDownAlarms();
    survey();  // the tick that brings it to 0 alarms at once
    EXPECT_EQ(user.boxes().size(), 2u);

    // Without repeated alarms the countdown stands still.
    monitor.settings.repeatAlarms = 0;
    // The second alarm set the countdown to 2 again; five ticks would use that up if they still
    // counted.
    for (int i = 0; i < 5; ++i) CountDownAlarms();
    EXPECT_EQ(monitor.alarmCountdown[2], 2);
}

TEST_F(MonitorTest, UnwatchedDriveKeepsCountingDownAndAlarmsAtOnceWhenWatchedAgain) {
    open_window();
    monitor.settings.checkInterval = 60;
    monitor.settings.repeatAlarms = 1;
    watch('C', 100 * MiB, 0, 1);
    platform::testing::ScriptedUser user(session);
    user.on_box("drive C").press("OK").always();
    survey();
    ASSERT_EQ(monitor.alarmCountdown[2], 2);
    // An empty mask takes C: out of the pass but leaves its countdown of 2, which the two ticks
    // below bring to 0. The survey after them shows no box, since the drive is not watched.
    monitor.settings.driveMask = 0;
    CountDownAlarms();
    CountDownAlarms();
    survey();
    EXPECT_EQ(monitor.alarmCountdown[2], 0);
    EXPECT_EQ(user.boxes().size(), 1u);
    // Bit 2 is C:. Its countdown has already run out, so the first pass that sees it again alarms
    // without a further tick.
    monitor.settings.driveMask = 1u << 2;
    survey();
    EXPECT_EQ(user.boxes().size(), 2u);
}

TEST_F(MonitorTest, FreeSpaceOverTwoTebibytesIsShownUnsigned) {
    open_window();
    // 3 TiB is 3221225472K, over the 2147483647 a signed 32-bit number holds, so a signed
    // conversion would print a negative size. The minimum is the largest 32-bit value, just under
    // 4 TiB in K, which keeps the drive low.
    watch('C', 6 * TiB, 3 * TiB, 0xFFFFFFFFu);
    platform::testing::ScriptedUser user(session);
    user.on_box("drive C").press("OK");
    survey();
    ASSERT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(user.boxes()[0].text, "Remaining space on drive C is 3221225472K");
}

// The shell runs a pass for every paint; the first paint can alarm before
// the survey timer has ticked at all.
MRESULT PaintingClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        SurveyDrives(hps, monitor.settings, monitor.clientWidth, monitor.clientHeight);
        WinEndPaint(hps);
        return nullptr;
    }
    return PlainWndProc(hwnd, msg, mp1, mp2);
}

TEST_F(MonitorTest, APaintPassAlarmsBeforeAnyTick) {
    WinRegisterClass(session.hab(), "PaintingClient", PaintingClientProc, 0, 0);
    watch('C', 100 * MiB, 0, 1);
    // The script comes before the windows, as the alarm is raised by a paint and not by a call the
    // test makes itself.
    platform::testing::ScriptedUser user(session);
    user.on_box("drive C").press("OK");
    monitor.frame = WinCreateWindow(HWND_DESKTOP, "MonitorTest", "Orvane", WS_VISIBLE, 50, 50, 400, 200, 0,
                                    HWND_TOP, 1, nullptr, nullptr);
    // This test builds its windows by hand because the client needs the class whose paint runs a
    // pass; monitor.client and monitor.frame must still be set, since the pass and its box use
    // them.
    monitor.client = WinCreateWindow(monitor.frame, "PaintingClient", "", WS_VISIBLE, 0, 0, 400, 200,
                                     monitor.frame, HWND_TOP, 0x8008, nullptr, nullptr);
    session.run_until_idle();
    EXPECT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(session.driver().sounds().size(), 2u);
}

// A close that comes while the box is open ends the box unanswered: the
// tones would only hold up the program's end.
TEST_F(MonitorTest, AnAlarmEndedByACloseSoundsNoTones) {
    open_window();
    watch('C', 100 * MiB, 512 * KiB, 1024);
    platform::testing::ScriptedUser user(session);
    // Nothing is pressed: the close is posted, so it is handled by the message loop that runs
    // while the box is up.
    user.on_box("drive C").then([&](auto&, HWND) { WinPostMsg(monitor.frame, WM_CLOSE, nullptr, nullptr); });
    survey();
    ASSERT_EQ(user.boxes().size(), 1u);
    EXPECT_TRUE(session.driver().sounds().empty());
}

}  // namespace
