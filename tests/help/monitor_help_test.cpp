// The monitor's help as its user meets it: the real monitor started as
// main() starts it, with its own help library, F1 in its window, menus,
// dialogs and boxes, the Help menu, the help errors and a missing library.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "../monitor/monitor_fixture.h"
#include "help/help_library.h"
#include "help/viewer.h"
#include "help_setup.h"
#include "help_tables.h"
#include "monitor_resources.h"
#include "pmctl.h"
#include "pmhelp.h"
#include "shell.h"
#include "testing/golden.h"
#include "testing/scripted_user.h"

using namespace monitor_test;
using platform::RecordedSound;
using platform::help::PageKind;
using platform::help::ViewerState;
using platform::testing::ScriptedUser;
namespace fs = std::filesystem;

namespace {

// Runs the real monitor in a headless session, with drives and a profile that the test controls.
// Answers to boxes and dialogs are set up before the step that raises them, because they open and
// close inside that call. What the help window shows is then read through viewer() and
// shown_panel().
class MonitorHelpTest : public MonitorTest {
protected:
    // Some tests end the monitor themselves; its frame is then gone and the exit step is not run
    // again. A derived destructor runs before the base fixture's, so EndMonitor still has the
    // fixture around it.
    ~MonitorHelpTest() override {
        if (WinIsWindow(0, monitor.frame)) EndMonitor();
    }

    void start() {
        // EndMonitor leaves the profile of the last run open, so it is closed before StartMonitor
        // begins another run.
        PrfCloseProfile(monitor.profile);
        ASSERT_EQ(StartMonitor((dir / "orvmon").c_str()), 0);
        session.run_until_idle();
    }
    // The monitor with C: watched, half full, far above its minimum.
    void start_with_help() {
        MonitorSettings s{};
        // Bit 2 is C:, counting from A: as bit 0. With 50 MiB free and a minimum of 1024 KiB, no
        // alarm comes until a test lowers the free space.
        s.driveMask = 1u << 2;
        for (ULONG& m : s.minimumFreeK) m = 1024;
        // One second between checks, so session.advance(1000) brings the next one.
        s.checkInterval = 1;
        s.showDriveLetter = 1;
        store(s);
        drives->set('C', {100 * MiB, 50 * MiB, "HOME"});
        start();
        ASSERT_TRUE(monitor.help);
    }
    void store(const MonitorSettings& s) {
        HINI ini = PrfOpenProfile(session.hab(), (dir / "ORVMON.INI").c_str());
        WriteSettings(ini, s);
        PrfCloseProfile(ini);
    }

    ViewerState viewer() const { return platform::help::viewer_state(monitor.help); }
    // The panel of the monitor's library that the help window shows, or 0.
    USHORT shown_panel() const {
        ViewerState s = viewer();
        // Contents, index and search pages give 0, and so does help for help, whose panel numbers
        // belong to another library.
        return s.visible && s.page == PageKind::panel && !s.help_for_help ? s.panel : 0;
    }
    void close_help() {
        // Dismissing takes the window away but keeps the instance, so the next F1 can show it
        // again.
        if (monitor.help) WinSendMsg(monitor.help, HM_DISMISS_WINDOW, nullptr, nullptr);
        session.run_until_idle();
    }
    void f1_in(HWND window) {
        session.press(window, VK_F1);
        session.run_until_idle();
    }
    void key(uint32_t vk, uint32_t mods = 0) {
        session.press(viewer().view, vk, mods);
        session.run_until_idle();
    }
    void command(USHORT id) {
        // Posted, not sent, as a menu does it: the handler then runs inside the message loop,
        // where a dialog can run its course.
        WinPostMsg(monitor.client, WM_COMMAND, MPFROMSHORT(id), nullptr);
        session.run_until_idle();
    }
    // Opens a dialog from its menu item and runs `inside` while it is open,
    // then cancels it.
    void in_dialog(USHORT item, ULONG dialog, std::function<void(HWND)> inside) {
        // The answer is set up first, since the dialog opens and closes within command(); that
        // also lets the handler use these locals by reference. ran shows that the dialog did open:
        // without it, checks inside a handler that was never called would seem to pass.
        bool ran = false;
        user.on_window(dialog).then([&](ScriptedUser&, HWND d) {
            inside(d);
            ran = true;
            WinDismissDlg(d, DID_CANCEL);
        });
        command(item);
        EXPECT_TRUE(ran);
    }
    USHORT f1_on(HWND dialog, ULONG control) {
        // A panel left from the control before could otherwise be taken for this one's answer,
        // even if F1 did nothing.
        close_help();
        // F1 is pressed in the dialog but asks about the control with the focus, so the focus is
        // moved first.
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, control));
        f1_in(dialog);
        return shown_panel();
    }
    std::vector<platform::controls::MessageBoxRecord> help_error_boxes() const {
        std::vector<platform::controls::MessageBoxRecord> out;
        for (const auto& b : user.boxes())
            if (b.title == "Help Error") out.push_back(b);
        return out;
    }

    ScriptedUser user{session};
};

TEST_F(MonitorHelpTest, F1OnEachPreferencesControlGivesItsPanelElseTheDialogs) {
    start_with_help();
    struct Case {
        ULONG control;
        USHORT panel;
    };
    // The three buttons have no panel of their own and fall back to the dialog's, 2004.
    const Case cases[] = {
        {DID_INTERVAL, 2005}, {DID_REPEATALARMS, 2006}, {DID_SHOWLETTER, 2022}, {DID_SHOWLABEL, 2023},
        {DID_OK, 2004},       {DID_CANCEL, 2004},       {DID_DIALOGHELP, 2004},
    };
    // Stays 0 unless the Help button brings up a panel of the monitor's library, so the check
    // after the dialog also catches a handler that did not run.
    USHORT by_button = 0;
    in_dialog(IDM_PREFERENCES, DLG_PREFERENCES, [&](HWND d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.control);
            EXPECT_EQ(f1_on(d, c.control), c.panel);
        }
        close_help();
        user.press(d, "Help");
        session.run_until_idle();
        by_button = shown_panel();
    });
    EXPECT_EQ(by_button, 2004);
    EXPECT_TRUE(user.boxes().empty());
}

TEST_F(MonitorHelpTest, F1AnywhereInDriveLimitsGivesItsPanel) {
    start_with_help();
    in_dialog(IDM_DRIVELIMITS, DLG_DRIVELIMITS, [&](HWND d) {
        // The offset is the drive counted from A: as 0, so 2 is C: and 25 is Z:. Only C: is
        // watched, yet the others give the same panel. The 0u, 2u and ULONG() give the elements
        // one type, as a range for over a braced list requires.
        for (ULONG control : {DID_DRIVECHECK + 0u, DID_DRIVECHECK + 2u, DID_DRIVEMINIMUM + 2u, DID_DRIVECHECK + 25u,
                              ULONG(DID_OK), ULONG(DID_CANCEL), ULONG(DID_DIALOGHELP)}) {
            SCOPED_TRACE(control);
            EXPECT_EQ(f1_on(d, control), 2003);
        }
    });
    EXPECT_TRUE(user.boxes().empty());
}

TEST_F(MonitorHelpTest, F1OnAMarkedMenuItemGivesItsPanel) {
    start_with_help();
    struct Case {
        const char* item;
        std::vector<uint32_t> keys;  // after F10, which marks Options
        USHORT panel;
    };
    // Each Down moves one item. For Overview, Right goes from Options to Help, the first Down
    // marks Contents and the second Overview. The key counts follow the order of the menu, so a
    // new or moved item changes them.
    const Case cases[] = {
        {"Drive limits", {VK_DOWN}, 2002},
        {"Preferences", {VK_DOWN, VK_DOWN}, 2001},
        {"Contents", {VK_RIGHT, VK_DOWN}, 2007},
        {"Overview", {VK_RIGHT, VK_DOWN, VK_DOWN}, 2012},
        {"Index", {VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN}, 2011},
        {"Help for help", {VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, 2010},
        {"Product information", {VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, 2020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        close_help();
        // The help window of the case before may have been active; F10 must reach the monitor's
        // menu.
        WinSetActiveWindow(HWND_DESKTOP, monitor.frame);
        session.press(monitor.frame, VK_F10);
        for (uint32_t k : c.keys) session.press(monitor.frame, k);
        session.run_until_idle();
        f1_in(monitor.frame);
        EXPECT_EQ(shown_panel(), c.panel);
        // The menu is left as F1 found it; Esc twice closes it.
        WinSetActiveWindow(HWND_DESKTOP, monitor.frame);
        session.press(monitor.frame, VK_ESC);
        session.press(monitor.frame, VK_ESC);
        session.run_until_idle();
    }
    EXPECT_TRUE(user.boxes().empty());
}

// Each step closes the help window before the next, so a page left from one menu item cannot pass
// for the answer of another.
TEST_F(MonitorHelpTest, TheHelpMenuAndF1InTheWindow) {
    start_with_help();
    f1_in(monitor.frame);
    EXPECT_EQ(shown_panel(), 2000);
    ViewerState s = viewer();
    char title[64] = "";
    WinQueryWindowText(s.frame, sizeof title, title);
    EXPECT_STREQ(title, "Orvane Help");
    close_help();

    user.click_menu(monitor.frame, {"Help", "Contents"});
    session.run_until_idle();
    EXPECT_TRUE(viewer().visible);
    EXPECT_EQ(viewer().page, PageKind::contents);
    // The contents list every panel, the overview first.
    ASSERT_FALSE(viewer().targets.empty());
    EXPECT_EQ(viewer().targets.front(), 2000);
    close_help();

    user.click_menu(monitor.frame, {"Help", "Overview"});
    session.run_until_idle();
    EXPECT_EQ(shown_panel(), 2000);
    close_help();

    user.click_menu(monitor.frame, {"Help", "Index"});
    session.run_until_idle();
    EXPECT_EQ(viewer().page, PageKind::index);
    close_help();

    user.click_menu(monitor.frame, {"Help", "Help for help..."});
    session.run_until_idle();
    EXPECT_TRUE(viewer().visible);
    // shown_panel() gives 0 for this library, so the flag is checked instead.
    EXPECT_TRUE(viewer().help_for_help);
    close_help();

    EXPECT_TRUE(user.boxes().empty());
}

TEST_F(MonitorHelpTest, F1InTheSaveQuestionAndTheAlarmGivesTheirPanels) {
    start_with_help();
    USHORT in_question = 0, in_alarm = 0;
    // F1 has to be pressed while the box waits, so the handler does it. The panel is noted in a
    // variable and compared after the box has closed.
    user.on_box("Save current settings?").then([&](ScriptedUser& u, HWND box) {
        f1_in(box);
        in_question = shown_panel();
        close_help();
        u.press(box, "No");
    });
    user.on_window(DLG_PREFERENCES).press("OK");
    command(IDM_PREFERENCES);
    EXPECT_EQ(in_question, 2009);

    // C: falls below its minimum: the alarm box is system modal, and its
    // help can still be read.
    drives->set('C', {100 * MiB, 512 * KiB, "HOME"});
    bool help_took_keys = false;
    user.on_box("Remaining space on drive C").then([&](ScriptedUser& u, HWND box) {
        f1_in(box);
        in_alarm = shown_panel();
        key(VK_TAB);
        // Tab marks a link, so an index of 0 or more shows that the key reached the help window
        // past the system modal box.
        help_took_keys = viewer().selected >= 0;
        close_help();
        u.press(box, "OK");
    });
    // A second later the check finds 512 KiB free against the minimum of 1024 KiB and raises the
    // alarm.
    session.advance(1000);
    session.run_until_idle();
    EXPECT_EQ(in_alarm, 2008);
    EXPECT_TRUE(help_took_keys);
}

TEST_F(MonitorHelpTest, LinksPreviousAndSearchInTheMonitorsHelp) {
    start_with_help();
    f1_in(monitor.frame);
    ASSERT_EQ(shown_panel(), 2000);
    // The overview's first link is to Preferences.
    key(VK_TAB);
    key(VK_ENTER);
    EXPECT_EQ(shown_panel(), 2004);
    key(VK_BACKSPACE);
    EXPECT_EQ(shown_panel(), 2000);

    session.chord(viewer().view, 's', platform::mod_alt);
    session.run_until_idle();
    EXPECT_EQ(viewer().page, PageKind::search);
    session.type(viewer().view, "repeat alarms");
    session.run_until_idle();
    ASSERT_FALSE(viewer().targets.empty());
    EXPECT_EQ(viewer().targets.front(), 2006);
    // The first hit is already chosen, so Enter opens panel 2006 without a Tab.
    key(VK_ENTER);
    EXPECT_EQ(shown_panel(), 2006);
    key(VK_ESC);
    EXPECT_FALSE(viewer().visible);
}

TEST_F(MonitorHelpTest, ANoMemoryErrorEndsHelpForTheRestOfTheRun) {
    start_with_help();
    // Kept because monitor.help is cleared; the old handle then shows that the instance was
    // destroyed and not just forgotten.
    HWND instance = monitor.help;
    user.on_box("Help terminated due to error").press("OK");
    WinSendMsg(monitor.client, HM_ERROR, MPFROMLONG(HMERR_NO_MEMORY), nullptr);
    session.run_until_idle();
    std::vector<platform::controls::MessageBoxRecord> boxes = help_error_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Help terminated due to error");
    EXPECT_EQ(boxes[0].window_id, 1u);
    EXPECT_EQ(boxes[0].style, ULONG(MB_OK | MB_MOVEABLE));
    EXPECT_EQ(boxes[0].owner, HWND_DESKTOP);
    EXPECT_EQ(monitor.help, NULLHANDLE);
    EXPECT_FALSE(WinIsWindow(0, instance));

    // The items stay and do nothing; F1 finds no help.
    for (const char* item : {"Contents", "Overview", "Index", "Help for help..."})
        user.click_menu(monitor.frame, {"Help", item});
    f1_in(monitor.frame);
    // Still the one box from the error: four menu items and F1 added none.
    EXPECT_EQ(user.boxes().size(), 1u);
    EXPECT_TRUE(WinIsWindowVisible(monitor.frame));
    // And the exit step has nothing left to destroy.
    EndMonitor();
}

TEST_F(MonitorHelpTest, AnotherErrorSaysHelpWasNotFoundAndHelpGoesOn) {
    start_with_help();
    // always(), because two boxes come: one when the help instance is asked for panel 2999, one
    // from the message sent by hand.
    user.on_box("Can't find help").always().press("OK");
    // A panel the library lacks, as a newer help table might name.
    WinSendMsg(monitor.help, HM_DISPLAY_HELP, MPFROMSHORT(2999), MPFROMSHORT(HM_RESOURCEID));
    session.run_until_idle();
    // Any other code, sent as the help manager sends it.
    WinSendMsg(monitor.client, HM_ERROR, MPFROMLONG(HMERR_HELPITEM_NOT_FOUND), nullptr);
    session.run_until_idle();
    std::vector<platform::controls::MessageBoxRecord> boxes = help_error_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, "Can't find help");
        EXPECT_EQ(b.window_id, 1u);
        EXPECT_EQ(b.style, ULONG(MB_OK | MB_MOVEABLE));
        EXPECT_EQ(b.owner, HWND_DESKTOP);
    }
    ASSERT_TRUE(monitor.help);
    user.click_menu(monitor.frame, {"Help", "Contents"});
    session.run_until_idle();
    EXPECT_EQ(viewer().page, PageKind::contents);
}

// A library that is not there, or not one the help manager can show: the
// monitor says so once, with the error alarm, and runs on without help.
TEST_F(MonitorHelpTest, WithoutItsLibraryTheMonitorSaysSoAndRunsOn) {
    struct Case {
        const char* what;
        const char* library;  // nullptr: none at all
    };
    // The malformed library is well formed up to its link, but that leads to panel 2001, which it
    // does not have, so the whole library is refused.
    const Case cases[] = {
        {"missing", nullptr},
        {"malformed", ":h1 res=2000.Overview\n:p.A :link reftype=hd res=2001.link:elink. to nothing.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(InstalledHelpLibrary());
        if (c.library) std::ofstream(InstalledHelpLibrary()) << c.library;
        // The pass before left 40 MiB free, so the drive is set back. The sounds are cleared so
        // that the list compared below holds those of this start alone.
        drives->set('C', {100 * MiB, 50 * MiB, "HOME"});
        session.driver().clear_sounds();
        // A new user for each case, so that u.boxes() starts empty and counts this start only.
        ScriptedUser u(session);
        u.on_box("Failed to load help manager").press("OK");
        start();
        ASSERT_EQ(u.boxes().size(), 1u);
        const auto& b = u.boxes()[0];
        EXPECT_EQ(b.title, "Orvane");
        EXPECT_EQ(b.window_id, 107u);
        EXPECT_EQ(b.style, ULONG(MB_OK | MB_ICONHAND));
        EXPECT_EQ(b.owner, monitor.frame);
        EXPECT_EQ(session.driver().sounds(),
                  (std::vector<RecordedSound>{{RecordedSound::alarm, 0, 0, platform::AlarmKind::error}}));
        EXPECT_EQ(monitor.help, NULLHANDLE);

        // It runs on: shown, and watching its drives.
        EXPECT_TRUE(WinIsWindowVisible(monitor.frame));
        drives->set('C', {100 * MiB, 40 * MiB, "HOME"});
        session.advance(1000);
        session.run_until_idle();
        // The help items and F1 do nothing and show nothing.
        for (const char* item : {"Contents", "Help for help...", "Overview", "Index"})
            u.click_menu(monitor.frame, {"Help", item});
        f1_in(monitor.frame);
        EXPECT_EQ(u.boxes().size(), 1u);
        // The profile stays open, as it does after a real run; the next
        // start closes it.
        EndMonitor();
    }
}

TEST_F(MonitorHelpTest, TheExitStepEndsHelpAndItsWindow) {
    start_with_help();
    f1_in(monitor.frame);
    // Both handles are read first, since EndMonitor clears monitor.help and viewer() goes through
    // it.
    HWND instance = monitor.help, window = viewer().frame;
    ASSERT_TRUE(WinIsWindowVisible(window));
    EndMonitor();
    EXPECT_EQ(monitor.help, NULLHANDLE);
    EXPECT_FALSE(WinIsWindow(0, instance));
    EXPECT_FALSE(WinIsWindow(0, window));
}

TEST_F(MonitorHelpTest, TheOverviewLooksAsItShould) {
    start_with_help();
    f1_in(monitor.frame);
    ASSERT_EQ(shown_panel(), 2000);
    HWND window = viewer().frame;
    // The capture is compared with a stored picture, so the window gets a fixed size and does not
    // depend on where help opens by default.
    WinSetWindowPos(window, HWND_TOP, 40, 40, 560, 480, SWP_MOVE | SWP_SIZE);
    session.run_until_idle();
    EXPECT_TRUE(platform::testing::MatchesGolden(session.capture(window),
                                                 std::string(FIXTURES_DIR) + "/help/orvmon_overview.png"));
}

// ---- the library itself, and the build's check of it ---------------------

std::string Read(const fs::path& p) {
    // Binary, so the bytes come back unchanged for the comparison with the check's output. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MonitorHelpLibrary, EveryPanelIsInTheIndexAndTheTableFindsEachOne) {
    platform::help::ParseResult r = platform::help::parse_library(Read(ORVMON_HLP));
    ASSERT_TRUE(r.library) << r.error.line << ": " << r.error.what;
    std::set<USHORT> indexed;
    for (const auto& e : r.library->index) indexed.insert(e.panel);
    for (const auto& p : r.library->panels) EXPECT_TRUE(indexed.count(p.id)) << "panel " << p.id << " is in no index entry";
    // Each of these is a panel that an F1 test above expects.
    for (USHORT id : {2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2020, 2022, 2023})
        EXPECT_TRUE(r.library->find(id)) << id;
}

// Runs the build's check on a library: its status and what it said.
std::pair<int, std::string> Check(const std::string& library, const fs::path& out) {
    fs::path src = out.parent_path() / "SOURCE.HLP";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it.
    std::ofstream(src) << library;
    std::string command = std::string(ORVMON_HELP_CHECK) + " " + src.string() + " " + out.string() + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string said;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) said.append(buf, n);
    // Closed only after its output is read to the end, since a full pipe would hold the program
    // up. A program ended by a signal counts as -1, which matches neither of the statuses expected
    // below.
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

TEST(MonitorHelpLibrary, TheBuildRefusesALibraryThatLacksAPanelOrHasABrokenLink) {
    fs::path dir = fs::path(::testing::TempDir()) / ("help-check-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "ORVMON.HLP";
    std::string whole = Read(ORVMON_HLP);

    auto [status, said] = Check(whole, out);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(Read(out), whole);
    // Removed so that an ORVMON.HLP found later could only come from a refused library.
    fs::remove(out);

    struct Case {
        const char* what;
        std::string library;
        std::string says;
    };
    // 2023 renumbered, its links with it: only the table misses it.
    std::string without_2023 = whole;
    // The search starts from the top each time and still ends, because the text put in does not
    // contain the text searched for. Both are 9 characters long.
    for (size_t at; (at = without_2023.find("res=2023.")) != std::string::npos;) without_2023.replace(at, 9, "res=2029.");
    const Case cases[] = {
        {"a panel of the table missing", without_2023, "no panel 2023, which the help table names"},
        {"a link to nothing", whole + ":p.See :link reftype=hd res=2999.this:elink..\n", "2999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [st, text] = Check(c.library, out);
        EXPECT_EQ(st, 1);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        // A refused library must leave no output behind that a build could pick up.
        EXPECT_FALSE(fs::exists(out));
    }
    fs::remove_all(dir);
}

}  // namespace
