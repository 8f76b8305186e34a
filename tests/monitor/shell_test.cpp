// The monitor as it runs: started as main() starts it, its real window
// procedure, menu and dialogs, driven by the scripted user over fake drives
// and a profile of the test's own, on the virtual clock.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/window.h"
#include "gpi/font.h"
#include "doscalls.h"
#include "dos/hard_errors.h"
#include "monitor_fixture.h"
#include "monitor_window.h"
#include "pmctl.h"
#include "shell.h"
#include "testing/golden.h"
#include "testing/message_log.h"
#include "testing/scripted_user.h"

using namespace monitor_test;
using platform::core::Via;
using platform::testing::MessageLog;
using platform::testing::ScriptedUser;
using platform::testing::same_sequence;
using platform::testing::sent;

namespace {

// Q: is never watched: its countdown shows the ticks alone.
constexpr int C = 2, D = 3, E = 4, Q = 16;

// Runs the whole monitor inside the test session. A test sets up the drives and puts an earlier
// run's data in the profile with store() and store_placement(), calls start(), and then moves time
// with session.advance(). The state of the running monitor is read and changed directly, and a
// test that starts it again destroys the earlier frame first.
class ShellTest : public MonitorTest {
protected:
    explicit ShellTest(platform::testing::SessionOptions options = {}) : MonitorTest(options) {}
    ~ShellTest() override {
        if (WinIsWindow(0, monitor.frame)) WinDestroyWindow(monitor.frame);
    }

    // As main() starts it, with its program file in the test's directory,
    // so its profile is the test's.
    void start() {
        // The open profile is closed first because StartMonitor finds the same file through the
        // program's folder. A failed ASSERT leaves start() but not the test that called it, so the
        // checks after the call still run.
        PrfCloseProfile(monitor.profile);
        ASSERT_EQ(StartMonitor((dir / "orvmon").c_str()), 0);
        session.run_until_idle();
    }
    // What an earlier run stored.
    void store(const MonitorSettings& s) { Profile([&](HINI ini) { WriteSettings(ini, s); }); }
    void store_placement(LONG x, LONG y, LONG cx, LONG cy, bool minimized = false) {
        Profile([&](HINI ini) {
            // SWP has its size before its position and y before x, so after the flags the
            // arguments go in reversed.
            SWP swp{0, cy, cx, y, x, 0, 0, 0, 0};
            PrfWriteProfileData(ini, PROFILE_APP, "WINDOWSIZE", &swp, sizeof swp);
            PrfWriteProfileString(ini, PROFILE_APP, "MINIMIZED", minimized ? "1" : "0");
        });
    }
    // Opens and closes the file around each use, so that the test holds no handle of its own while
    // the monitor starts or ends. The callback must not keep the handle.
    void Profile(const std::function<void(HINI)>& use) {
        HINI ini = PrfOpenProfile(session.hab(), (dir / "ORVMON.INI").c_str());
        use(ini);
        PrfCloseProfile(ini);
    }
    SWP stored_placement() {
        // The query's result is not checked: a missing record leaves these zeros, which then fail
        // the caller's comparison.
        SWP swp{};
        ULONG length = sizeof swp;
        Profile([&](HINI ini) { PrfQueryProfileData(ini, PROFILE_APP, "WINDOWSIZE", &swp, &length); });
        return swp;
    }
    std::string stored_minimized() {
        char text[8] = "";
        Profile([&](HINI ini) { PrfQueryProfileString(ini, PROFILE_APP, "MINIMIZED", "", text, sizeof text); });
        return text;
    }
    // Runs the loop until the program would end.
    bool runs_to_its_end() { return !session.run_until([] { return false; }); }

    // C:, D: and E: watched with the least minimum, 1 K, drawn with their
    // letters; every other drive has the minimum a new one gets.
    static MonitorSettings ThreeDrives() {
        // Fields not set below stay zero, so volume labels are hidden until a test turns them on.
        // With an interval of 1, each second of virtual time brings one tick.
        MonitorSettings s{};
        s.driveMask = (1u << C) | (1u << D) | (1u << E);
        for (ULONG& m : s.minimumFreeK) m = 1;
        s.checkInterval = 1;
        s.repeatAlarms = 1;
        s.showDriveLetter = 1;
        return s;
    }
    // The baseline of row `row` (0 at the top) and the middle of the bar.
    LONG baseline(int row) {
        // Rows run from the top but y counts from the bottom: in a client 150 high with lines of
        // 16, row 0 has its baseline at 134 and row 1 at 118. The font is measured at each call,
        // so the result follows a change of font or height.
        HPS hps = WinGetPS(monitor.client);
        FONTMETRICS fm;
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        return monitor.clientHeight - fm.lMaxBaselineExt * (row + 1);
    }
    // One pel above the baseline lies inside the bar. Its middle is red on a nearly full drive,
    // green on an empty one, and white where no row is drawn.
    Pixel bar(int row) { return pel(monitor.clientWidth / 2, baseline(row) + 1); }
    int ticks(const MessageLog& log) {
        int n = 0;
        for (const auto& r : log.via(Via::dispatched)) n += r.msg == WM_TIMER;
        return n;
    }
};

TEST_F(ShellTest, StartUpAppliesTheDefaultsOnlyWhenNoRecordIsStored) {
    struct Case {
        const char* what;
        bool stored;
        ULONG mask;
    };
    const Case cases[] = {
        {"first run: every drive but A: and B:", false, (1u << C) | (1u << D) | (1u << E)},
        {"a stored record", true, 1u << D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "ORVMON.INI");
        // The cases share one monitor object, so the settings are cleared; values from the case
        // before could otherwise pass for loaded ones.
        monitor.settings = {};
        for (char letter : {'A', 'C', 'D', 'E'}) drives->set(letter, {100 * MiB, 60 * MiB, ""});
        if (c.stored) {
            MonitorSettings s = ThreeDrives();
            s.driveMask = 1u << D;
            store(s);
        }
        // Pop-ups are turned on first, so that finding them off below shows that the start did it.
        DosError(FERR_ENABLEHARDERR);
        start();
        EXPECT_EQ(monitorFrameFlags, 0x4C3Fu);
        EXPECT_EQ(monitor.settings.driveMask, c.mask);
        EXPECT_EQ(monitor.settings.minimumFreeK[C], c.stored ? 1u : 100 * MiB / 10240);
        EXPECT_TRUE(WinIsWindowVisible(monitor.frame));
        EXPECT_FALSE(platform::dos::hard_error_popups_enabled());
        char title[16];
        WinQueryWindowText(monitor.frame, sizeof title, title);
        EXPECT_STREQ(title, "Orvane");
        // The first paint drew the rows: used red on the left of the first.
        EXPECT_EQ(pel(30, baseline(0) + 1), red);
        WinDestroyWindow(monitor.frame);
    }
}

TEST_F(ShellTest, APaintSurveysWithoutCountingDownATimerOfAnyIdTicks) {
    store(ThreeDrives());
    for (char letter : {'C', 'D', 'E'}) drives->set(letter, {100 * MiB, 60 * MiB, ""});
    start();
    // Q: is not watched, so this countdown loses one at each tick and nothing else touches it. The
    // measurements of C: count the surveys, one for each.
    monitor.alarmCountdown[Q] = 50;
    int measured = drives->measurements('C');
    WinInvalidateRect(monitor.client, nullptr, FALSE);
    session.run_until_idle();
    EXPECT_EQ(drives->measurements('C'), measured + 1);
    EXPECT_EQ(monitor.alarmCountdown[Q], 50);
    measured = drives->measurements('C');
    // A WM_TIMER with an id of 7 counts like the monitor's own: 50 becomes 49 after one more
    // survey. The three seconds that follow bring three real ticks, which leave 46.
    WinPostMsg(monitor.client, WM_TIMER, MPFROMSHORT(7), nullptr);
    session.run_until_idle();
    EXPECT_EQ(monitor.alarmCountdown[Q], 49);
    EXPECT_EQ(drives->measurements('C'), measured + 1);
    session.advance(3000);
    EXPECT_EQ(monitor.alarmCountdown[Q], 46);
}

TEST_F(ShellTest, ATickWhileItsAlarmBoxIsOpenIsDroppedWholeAndTheNextOneRuns) {
    store(ThreeDrives());
    for (char letter : {'C', 'D', 'E'}) drives->set(letter, {100 * MiB, 60 * MiB, ""});
    start();
    // That is 71,680 K against the 61,440 K free. It is set after start(), because a drive already
    // low at start-up would raise its box there, before the script is ready.
    monitor.settings.minimumFreeK[C] = 70 * 1024;  // C: is low from the next tick on
    monitor.alarmCountdown[Q] = 50;
    int countdown_in_box = -1, measured_in_box = -1, measured_at_box = -1;
    ScriptedUser user(session);
    // The callback runs inside the box's own message loop, while the tick that raised it is still
    // unfinished. Ticks that fall due here therefore reach the window procedure a second time.
    user.on_box("drive C")
        .then([&](ScriptedUser&, HWND) {
            measured_at_box = drives->measurements('E');
            session.advance(5000);  // five ticks fall due while the box waits
            countdown_in_box = monitor.alarmCountdown[Q];
            measured_in_box = drives->measurements('E');
        })
        .press("OK");
    session.advance(1000);
    ASSERT_EQ(user.boxes().size(), 1u);
    // The tick that raised the box counted down once; those in the box did nothing.
    EXPECT_EQ(countdown_in_box, 49);
    EXPECT_EQ(measured_in_box, measured_at_box);
    // Read afresh after the box; one more second must then take off exactly one, which shows that
    // ticks count again.
    int after_box = monitor.alarmCountdown[Q];
    session.advance(1000);
    EXPECT_EQ(monitor.alarmCountdown[Q], after_box - 1);
}

TEST_F(ShellTest, PreferencesStopTheTimerAndANewIntervalTakesEffectAtOnce) {
    store(ThreeDrives());
    for (char letter : {'C', 'D', 'E'}) drives->set(letter, {100 * MiB, 60 * MiB, ""});
    start();
    MessageLog log;
    log.watch(monitor.client);
    int ticks_in_dialog = -1;
    ScriptedUser user(session);
    user.on_window(400)
        .then([&](ScriptedUser&, HWND) {
            // Ten seconds would be ten ticks at the old interval of 1. None may arrive, since the
            // timer stands still while the dialog is open.
            session.advance(10000);
            ticks_in_dialog = ticks(log);
        })
        .set_spin(401, 5)
        .press("OK");
    // The answers must be scripted before click_menu, which returns only when the dialog and the
    // question after it are done.
    user.on_box("Save current settings?").press("No");
    user.click_menu(monitor.frame, {"Options", "Preferences..."});
    EXPECT_EQ(user.answers_left(), 0);
    EXPECT_EQ(ticks_in_dialog, 0);
    EXPECT_EQ(monitor.settings.checkInterval, 5u);
    log.clear();
    // The new interval runs from the end of the dialog: no tick at 4,999 ms, the first at 5,000
    // and the second 5,000 later.
    session.advance(4999);
    EXPECT_EQ(ticks(log), 0);
    session.advance(1);
    EXPECT_EQ(ticks(log), 1);
    session.advance(5000);
    EXPECT_EQ(ticks(log), 2);
}

TEST_F(ShellTest, NewDriveLimitsShowAtTheNextTickNotAtOnce) {
    store(ThreeDrives());
    drives->set('C', {100 * MiB, 100 * MiB, ""});  // green
    drives->set('D', {100 * MiB, 1 * KiB, ""});    // red
    drives->set('E', {100 * MiB, 100 * MiB, ""});  // green
    start();
    // Row 1 is D:, nearly full and so red. Once D: is unchecked, E: takes its place, and E: is all
    // free and green, so this one pel shows whether the rows have been laid out again.
    ASSERT_EQ(bar(1), red);
    ScriptedUser user(session);
    user.on_window(200).check("D:", false).press("OK");
    user.on_box("Save current settings?").press("No");
    user.click_menu(monitor.frame, {"Options", "Drive  limits..."});
    EXPECT_EQ(user.answers_left(), 0);
    EXPECT_EQ(bar(1), red) << "the rows changed before the next tick";
    session.advance(1000);
    EXPECT_EQ(bar(1), green) << "E: moved up at the tick";
}

TEST_F(ShellTest, AFontChangeRedrawsAtOnceAndANarrowWindowStillLaysRowsOutAHundredWide) {
    MonitorSettings s = ThreeDrives();
    s.driveMask = 1u << C;
    s.showDriveLetter = 0;
    store(s);
    drives->set('C', {100 * MiB, 1 * KiB, ""});
    store_placement(50, 50, 300, 150);
    start();
    LONG old_row = baseline(0);
    // Small enough to leave a bar at 100 pels.
    char font[] = "7.DejaVu Sans";
    // Nothing runs the message loop between this call and the checks, so the pels show what was
    // drawn during the call itself. The size passed includes the string's closing zero.
    WinSetPresParam(monitor.client, PP_FONTNAMESIZE, sizeof font, font);
    LONG row = baseline(0);
    ASSERT_NE(row, old_row);
    EXPECT_EQ(pel(20, row + 1), red) << "drawn at the new size at once";
    EXPECT_EQ(pel(20, old_row + 1), white);

    // The frame's width less the client's is what the borders take; adding 80 to it gives a client
    // of exactly 80.
    SWP frame{}, client{};
    WinQueryWindowPos(monitor.frame, &frame);
    WinQueryWindowPos(monitor.client, &client);
    // Below the frame's least size, which only SWP_NOADJUST passes.
    WinSetWindowPos(monitor.frame, 0, 0, 0, frame.cx - client.cx + 80, frame.cy, SWP_SIZE | SWP_NOADJUST);
    session.run_until_idle();
    EXPECT_EQ(monitor.clientWidth, 80);
    EXPECT_EQ(monitor.clientRect.xRight, 80);
    // At 100 pels the bar ends left of the 80 shown; at 80 it would not.
    HPS hps = WinGetPS(monitor.client);
    // Works out where the bar ends: 100 less 10 and the width of the number text. Laid out at 80
    // it would end 20 pels further left, and the pel at xR - 2 would be white, not red.
    LONG xR = 100 - (10 + TextWidth(hps, "2222222222K"));
    WinReleasePS(hps);
    ASSERT_GT(xR, 12);
    EXPECT_EQ(pel(xR - 2, row + 1), red);
    EXPECT_EQ(pel(xR, row + 1), white);
}

// Nothing changed, nothing is sent to the host; one row changed, only it.
TEST_F(ShellTest, ATickSendsTheHostOnlyTheRowsThatChanged) {
    store(ThreeDrives());
    for (char letter : {'C', 'D', 'E'}) drives->set(letter, {100 * MiB, 60 * MiB, ""});
    start();
    // One tick goes by first, so that work left over from the start is not counted among the
    // presents below.
    session.advance(1000);
    platform::SurfaceId surface = platform::core::find_window(monitor.frame)->top->surface_id;
    auto host = [&] { return *session.driver().surface(surface); };
    int presents = host().presents;
    session.advance(3000);
    EXPECT_EQ(host().presents, presents);

    drives->set('D', {100 * MiB, 30 * MiB, ""});
    session.advance(1000);
    EXPECT_EQ(host().presents, presents + 1);
    SWP client{};
    WinQueryWindowPos(monitor.client, &client);
    HPS hps = WinGetPS(monitor.client);
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    // The presented rectangles count from the frame's corner and baseline() from the client's,
    // hence the client's offset. A row reaches from the descender below its baseline to the
    // ascender above it.
    LONG y = baseline(1) + client.y;
    platform::Rect row{client.x, y - fm.lMaxDescender, client.x + client.cx, y + fm.lMaxAscender};
    // With no rectangles the loop below would pass without checking anything.
    ASSERT_FALSE(host().last_presented.empty());
    for (const platform::Rect& r : host().last_presented)
        EXPECT_TRUE(row.contains(r)) << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1 << " outside D:'s row";
}

// A pel changed behind the monitor's back stays until a row is drawn over
// it: a tick draws only the rows whose figures changed, and whatever
// erases the window first has every row drawn again.
TEST_F(ShellTest, ATickDrawsOnlyTheRowsThatChangedAndWhatErasesHasThemAllDrawn) {
    store(ThreeDrives());
    for (char letter : {'C', 'D', 'E'}) drives->set(letter, {100 * MiB, 60 * MiB, ""});
    start();
    session.advance(1000);
    // Has to be a colour that no row is drawn in, or a mark painted over could still seem to be
    // there.
    constexpr Pixel blue = 0x0000FF;
    std::vector<platform::Point> marks;
    // Finds the places with the font and size of that moment and keeps them, so that marked()
    // looks at the same pels after the rows have moved. Its text has an x for each mark still
    // there.
    auto mark = [&] {
        marks.clear();
        for (int row = 0; row < 3; ++row) {
            marks.push_back({monitor.clientWidth / 2, baseline(row) + 1});
            scribble(marks.back().x, marks.back().y, blue);
        }
    };
    auto marked = [&] {
        std::string rows;
        for (platform::Point at : marks) rows += pel(at.x, at.y) == blue ? 'x' : '-';
        return rows;
    };
    mark();
    session.advance(3000);
    EXPECT_EQ(marked(), "xxx");
    drives->set('D', {100 * MiB, 30 * MiB, ""});
    session.advance(1000);
    EXPECT_EQ(marked(), "x-x");

    char font[] = "12.DejaVu Sans";
    SWP frame{};
    WinQueryWindowPos(monitor.frame, &frame);
    // The cases run in this order on one window and keep each other's effects, so the one that
    // removes C: and leaves two rows comes last. For the wider column, 10 TiB is 10,737,418,240 K,
    // eleven digits where the other drives need five.
    struct Case {
        const char* what;
        std::function<void()> erase;
        int rows;
    } cases[] = {
        {"a paint", [&] { WinInvalidateRect(monitor.client, nullptr, FALSE); }, 3},
        {"a new font", [&] { WinSetPresParam(monitor.client, PP_FONTNAMESIZE, sizeof font, font); }, 3},
        {"a wider window", [&] { WinSetWindowPos(monitor.frame, 0, 0, 0, frame.cx + 40, frame.cy, SWP_SIZE); }, 3},
        {"a wider number column", [&] { drives->set('E', {20 * TiB, 10 * TiB, ""}); }, 3},
        {"a drive gone, the rows below it moving up", [&] { drives->set('C', {100 * MiB, 60 * MiB, "", false}); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mark();
        c.erase();
        session.advance(1000);
        // All three marks must be gone even when two rows are left, since the old third row has to
        // be erased.
        EXPECT_EQ(marked(), "---");
        for (int row = 0; row < c.rows; ++row) EXPECT_NE(bar(row), white) << "row " << row << " not drawn";
    }
}

// What a tick asks of the drives, when nothing changed: one look at the
// drive letters and one measurement of each watched drive, and labels only
// while the rows show them.
TEST_F(ShellTest, AQuietTickLooksAtTheDrivesOnceAndMeasuresEachWatchedDriveOnce) {
    store(ThreeDrives());
    // F: is present but not watched, so its measurements must not rise: that is the i < 3 below.
    for (char letter : {'C', 'D', 'E', 'F'}) drives->set(letter, {100 * MiB, 60 * MiB, "DATA"});
    start();
    session.advance(2000);
    for (bool labels : {false, true}) {
        SCOPED_TRACE(labels ? "labels shown" : "labels hidden");
        monitor.settings.showVolumeLabel = labels;
        // The first tick after the switch may have to draw the rows anew, so it is let pass and
        // the counts are taken around the next one.
        session.advance(1000);
        int looks = drives->looks(), asked = drives->labels();
        int measured[4];
        for (int i = 0; i < 4; ++i) measured[i] = drives->measurements(static_cast<char>('C' + i));
        session.advance(1000);
        EXPECT_EQ(drives->looks(), looks + 1);
        EXPECT_EQ(drives->labels(), asked + (labels ? 3 : 0));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(drives->measurements(static_cast<char>('C' + i)), measured[i] + (i < 3)) << char('C' + i);
    }
}

TEST_F(ShellTest, EveryWayOfClosingStoresThePlacementOnce) {
    ScriptedUser user(session);
    // Plays another program destroying the host's window. The surface is looked up at the moment
    // of the call, because each start brings a new frame.
    auto destroyed_by_host = [&] {
        platform::HostEvent e;
        e.type = platform::HostEvent::destroyed;
        e.surface = platform::core::find_window(monitor.frame)->top->surface_id;
        session.driver().inject(e);
    };
    struct Case {
        const char* what;
        std::function<void()> close;
    };
    // Closes come by key, by mouse, as posted messages and as events from the host. One case
    // queues two of them, which must still store just once. Where Preferences is open the script
    // presses no button, so the close itself has to end the dialog.
    const Case cases[] = {
        {"Close in the system menu",
         [&] {
             // Alt+Space opens the system menu, and the letter c then picks Close in it.
             session.press(monitor.client, VK_SPACE, platform::mod_alt);
             session.key(monitor.client, 0, 'c');
         }},
        {"Alt+F4", [&] { session.press(monitor.client, VK_F4, platform::mod_alt); }},
        {"a double-click on the system menu's icon",
         [&] { session.double_click(WinWindowFromID(monitor.frame, FID_SYSMENU), 5, 5); }},
        {"the window manager's close",
         [&] {
             platform::HostEvent e;
             e.type = platform::HostEvent::close;
             e.surface = platform::core::find_window(monitor.frame)->top->surface_id;
             session.driver().inject(e);
         }},
        {"a signal's close as the menu's Close comes",
         [&] {
             WinPostMsg(monitor.frame, WM_CLOSE, nullptr, nullptr);
             WinPostMsg(monitor.frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
         }},
        {"a signal's close while Preferences is open",
         [&] {
             user.on_window(400).then([&](ScriptedUser&, HWND) { WinPostMsg(monitor.frame, WM_CLOSE, nullptr, nullptr); });
             user.click_menu(monitor.frame, {"Options", "Preferences..."});
         }},
        {"another program destroying the window", [&] { destroyed_by_host(); }},
        {"another program destroying the window while Preferences is open",
         [&] {
             user.on_window(400).then([&](ScriptedUser&, HWND) { destroyed_by_host(); });
             user.click_menu(monitor.frame, {"Options", "Preferences..."});
         }},
    };
    store(ThreeDrives());
    drives->set('C', {100 * MiB, 60 * MiB, ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "ORVMON.INI");
        store(ThreeDrives());
        start();
        // Set after the start, while the new profile holds no placement at all, so the numbers
        // found later must have been stored by the close.
        WinSetWindowPos(monitor.frame, 0, 120, 90, 410, 170, SWP_MOVE | SWP_SIZE);
        MessageLog log;
        log.watch(monitor.client);
        log.only({WM_SAVEAPPLICATION});
        c.close();
        EXPECT_TRUE(runs_to_its_end());
        // The log keeps WM_SAVEAPPLICATION alone, so the whole log must be one such message. It
        // has to be sent: a posted one could still be in the queue when the loop ends.
        EXPECT_TRUE(same_sequence(log.records(), {{monitor.client, WM_SAVEAPPLICATION, sent}}));
        SWP swp = stored_placement();
        EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{120, 90, 410, 170}));
        EXPECT_EQ(stored_minimized(), "0");
        WinDestroyWindow(monitor.frame);
    }
}

TEST_F(ShellTest, AMinimisedWindowKeepsItsNormalPlacementForTheNextStart) {
    store(ThreeDrives());
    drives->set('C', {100 * MiB, 60 * MiB, ""});
    store_placement(100, 80, 420, 200);
    start();
    WinPostMsg(monitor.frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), nullptr);
    session.run_until_idle();
    WinPostMsg(monitor.frame, WM_CLOSE, nullptr, nullptr);
    EXPECT_TRUE(runs_to_its_end());
    EXPECT_EQ(stored_minimized(), "1");
    SWP swp = stored_placement();
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{100, 80, 420, 200}));

    WinDestroyWindow(monitor.frame);
    // The second start reads what the first one stored. Restoring the window then brings out the
    // rectangle that was set behind its minimised state.
    start();
    SWP now{};
    WinQueryWindowPos(monitor.frame, &now);
    EXPECT_TRUE(now.fl & SWP_MINIMIZE);
    WinPostMsg(monitor.frame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
    session.run_until_idle();
    WinQueryWindowPos(monitor.frame, &now);
    EXPECT_EQ((std::vector<LONG>{now.x, now.y, now.cx, now.cy}), (std::vector<LONG>{100, 80, 420, 200}));
}

// Whatever placement was stored, the window comes up at least as large as
// its title bar and one gauge row, at most as large as the screen, and on
// the screen; a placement that was sane stays as it was. What
// it came up as is what the next close stores.
TEST_F(ShellTest, AStoredPlacementIsMadeSaneBeforeItIsUsedAndSavedSoAtTheNextClose) {
    constexpr LONG W = 1024, H = 768, huge = 0x7fffffff;
    // kept marks placements that must come through unchanged; the others need only be made to fit.
    // The sizes pass the 16-bit limits at 32,767, 32,768 and 65,536, and with x at huge - 10 the
    // right edge, 420 further on, would overflow a LONG if it were simply added up.
    struct Case {
        LONG x, y, cx, cy;
        bool kept;
    } cases[] = {
        {100, 80, 420, 200, true},
        {0, 0, 0, 0, false},
        {10, 10, -1, -1, false},
        {10, 10, 1, 1, false},
        {10, 10, 12, 7, false},
        {0, 0, W, H, true},
        {0, 0, 32767, 32767, false},
        {0, 0, 32768, 32768, false},
        {0, 0, 65536, 65536, false},
        {0, 0, huge, huge, false},
        {-5000, 80, 420, 200, false},
        {5000, 80, 420, 200, false},
        {100, -5000, 420, 200, false},
        {100, 5000, 420, 200, false},
        {-huge, -huge, 420, 200, false},
        {huge - 10, huge - 10, 420, 200, false},
        // Larger than this screen, as from a larger one.
        {300, 200, 1600, 1000, false},
    };
    store(ThreeDrives());
    drives->set('C', {100 * MiB, 60 * MiB, ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.cx << "x" << c.cy);
        store_placement(c.x, c.y, c.cx, c.cy);
        start();
        SWP seen{};
        WinQueryWindowPos(monitor.frame, &seen);
        TRACKINFO ti{};
        // The least size is asked of the frame and not written down here, so the checks follow
        // what the frame itself enforces.
        WinSendMsg(monitor.frame, WM_QUERYTRACKINFO, MPFROMSHORT(TF_MOVE), &ti);
        EXPECT_GT(ti.ptlMinTrackSize.y, 40) << "a title bar, an action bar and a row";
        EXPECT_GE(seen.cx, ti.ptlMinTrackSize.x);
        EXPECT_GE(seen.cy, ti.ptlMinTrackSize.y);
        EXPECT_LE(seen.cx, W);
        EXPECT_LE(seen.cy, H);
        EXPECT_GE(seen.x, 0) << "the whole window is on the screen";
        EXPECT_GE(seen.y, 0);
        EXPECT_LE(seen.x + seen.cx, W);
        EXPECT_LE(seen.y + seen.cy, H);
        if (c.kept) {
            EXPECT_EQ((std::vector<LONG>{seen.x, seen.y, seen.cx, seen.cy}), (std::vector<LONG>{c.x, c.y, c.cx, c.cy}));
        }
        WinPostMsg(monitor.frame, WM_CLOSE, nullptr, nullptr);
        EXPECT_TRUE(runs_to_its_end());
        SWP saved = stored_placement();
        // Compared with what was seen on the screen and not with c: after one close the corrected
        // placement has replaced the stored one, and the next start has nothing to correct.
        EXPECT_EQ((std::vector<LONG>{saved.x, saved.y, saved.cx, saved.cy}),
                  (std::vector<LONG>{seen.x, seen.y, seen.cx, seen.cy}));
        WinDestroyWindow(monitor.frame);
    }
}

class SmallScreenShellTest : public ShellTest {
protected:
    SmallScreenShellTest() : ShellTest({.screen_width = 800, .screen_height = 600}) {}
};

// Ctrl+Plus grows the font only as long as every dialog still fits the
// screen; past that it beeps, as at the smallest size. At the largest size
// it reaches, the largest dialog opens whole on the screen.
TEST_F(SmallScreenShellTest, TheFontGrowsOnlyWhileItsDialogsFitTheScreen) {
    store(ThreeDrives());
    drives->set('C', {100 * MiB, 60 * MiB, ""});
    start();
    // Forty presses are more than the font has sizes to grow through on this screen, so the last
    // ones must be refused with a beep.
    for (int i = 0; i < 40; ++i) {
        session.key(monitor.client, 0, '+', platform::mod_ctrl);
        session.run_until_idle();
    }
    // The font is kept as text such as 12.DejaVu Sans; strtol reads the size and stops at the dot.
    long size = std::strtol(platform::gpi::window_font(monitor.client).presparam.c_str(), nullptr, 10);
    EXPECT_GT(size, 12);
    EXPECT_LT(size, 40) << "the font grew past what the dialogs can show on 800 x 600";
    auto sounds = session.driver().sounds();
    ASSERT_FALSE(sounds.empty()) << "no beep at the largest size";
    EXPECT_EQ(sounds.back().kind, platform::RecordedSound::alarm);
    for (ULONG id : {200u, 400u}) {
        SCOPED_TRACE(id);
        ScriptedUser user(session);
        SWP box{}, ok{};
        // The positions are read before Cancel, since the dialog is gone when click_menu returns.
        // They start as zeros, so a box.cx above 0 shows that the callback ran.
        user.on_window(id)
            .then([&](ScriptedUser&, HWND dlg) {
                WinQueryWindowPos(dlg, &box);
                WinQueryWindowPos(WinWindowFromID(dlg, DID_OK), &ok);
            })
            .press("Cancel");
        user.click_menu(monitor.frame, {"Options", id == 200 ? "Drive  limits..." : "Preferences..."});
        EXPECT_GT(box.cx, 0);
        EXPECT_GE(box.x, 0);
        EXPECT_GE(box.y, 0);
        EXPECT_LE(box.x + box.cx, 800);
        EXPECT_LE(box.y + box.cy, 600);
        EXPECT_GE(ok.y, 0) << "OK lies inside the dialog";
        EXPECT_LE(ok.x + ok.cx, box.cx);
    }
}

// The picture a user sees: three drives, labels shown, D: below its
// minimum, after its alarm has been answered; in K as the record always
// had it, and in the readable sizes of the Preferences setting.
TEST_F(ShellTest, MainWindowLooksAsItShould) {
    struct Case {
        const char* units;
        const char* alarm;
        const char* golden;
    };
    for (const Case& c : {Case{"0", "Remaining space on drive D is 209715200K", "main_window"},
                          Case{"1", "Remaining space on drive D is 200 GiB", "main_window_readable"}}) {
        SCOPED_TRACE(c.golden);
        std::filesystem::remove(dir / "ORVMON.INI");
        MonitorSettings s = ThreeDrives();
        s.showVolumeLabel = 1;
        // In K, these minimums are 20 GiB, 300 GiB and 1 GiB. D:, with 200 GiB free, is the one
        // drive below its own, so a single box is expected.
        s.minimumFreeK[C] = 20 * 1024 * 1024;
        s.minimumFreeK[D] = 300 * 1024 * 1024;
        s.minimumFreeK[E] = 1024 * 1024;
        store(s);
        store_placement(40, 300, 460, 150);
        Profile([&](HINI ini) { PrfWriteProfileString(ini, PROFILE_APP, "SIZEUNITS", c.units); });
        drives->set('C', {250 * GiB, 120 * GiB, "HOME"});
        drives->set('D', {2 * TiB, 200 * GiB, "DATA"});
        drives->set('E', {32 * GiB, 28 * GiB, "USB STICK"});
        // The alarm comes up while start() runs, so its answer has to be scripted before that
        // call.
        ScriptedUser user(session);
        user.on_box("drive D").press("OK");
        start();
        ASSERT_EQ(user.boxes().size(), 1u);
        EXPECT_EQ(user.boxes()[0].text, c.alarm);
        EXPECT_TRUE(platform::testing::MatchesGolden(session.capture(monitor.frame),
                                                     std::string(FIXTURES_DIR) + "/monitor/" + c.golden + ".png"));
        // The screenshot the README and the software centres show.
        if (c.units == std::string("1")) {
            // The readable picture is held against a second file as well, so a change of its look
            // has to renew both.
            EXPECT_TRUE(platform::testing::MatchesGolden(
                session.capture(monitor.frame),
                std::string(FIXTURES_DIR) + "/../../dist/screenshots/orvmon-main-window.png"));
        }
        WinDestroyWindow(monitor.frame);
    }
}

}  // namespace
