// The real platform_demo on a private X server, used the way a user would
// with xdotool: menus by mouse, the dialog and message boxes by keyboard
// and by mouse. What the program made of it comes back as its
// ORVANE_DEMO_LOG lines, what the desktop shows from the X server.
#ifdef PLATFORM_DEMO

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "demo_resources.h"
#include "gpi/colors.h"
#include "sdl_fixture.h"
#include "testing/scripted_user.h"
#include "testing/session.h"

namespace sdl_test {
namespace {

// An offset from the top-left corner of an X window, as xdotool's
// `mousemove --window` takes it.
struct Spot {
    LONG x = 0, y = 0;
};

// The centre of `r` (in `hwnd`'s coordinates) from the top-left corner of
// the desktop-level window `top`.
Spot spot_in(HWND top, HWND hwnd, RECTL r) {
    POINTL c{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(hwnd, top, &c, 1);
    RECTL t{};
    WinQueryWindowRect(top, &t);
    return {c.x, t.yTop - 1 - c.y};
}

// Where the demo's windows have what the tests click, from the platform's
// own layout of the same windows headless: the same code, resources and
// font metrics the demo lays them out with.
struct Layout {
    Spot title;                      // the middle of the title bar, in the frame
    Spot dialogs;                    // the action bar's Dialogs, in the frame
    std::map<USHORT, Spot> items;    // the Dialogs pull-down's items, in the frame
    Spot question_no;                // in the Question box
    platform::Surface question_box;  // its pels
    Spot dialog_cancel;              // in the dialog
    // Where a title bar shows only its colour: near its left end.
    Spot main_title, dialog_title, warning_title;
    Spot main_free;  // in the frame, a part of the client no dialog or box covers
};

Layout lay_out_demo() {
    Layout l;
    platform::testing::HeadlessSession session;
    platform::testing::ScriptedUser user(session);
    PlatformRegisterMenu(demo::idMain, demo::mainMenu);
    PlatformRegisterDialog(demo::idControls, demo::controlsDialog);
    ULONG flags = demo::frameFlags;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Platform demo", 0, 0, demo::idMain,
                                    nullptr);
    session.run_until_idle();

    RECTL r{};
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    WinQueryWindowRect(title, &r);
    l.title = spot_in(frame, title, r);
    HWND bar = WinWindowFromID(frame, FID_MENU);
    WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(demo::idDialogsMenu, FALSE), &r);
    l.dialogs = spot_in(frame, bar, r);
    // Open, so the pull-down stands where the demo's will.
    session.click(bar, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
    MENUITEM mi{};
    WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(demo::idDialogsMenu, FALSE), &mi);
    for (const MENUITEMTEMPLATE& t : demo::mainMenu.items[0].submenu)
        if (t.id >= 0 && WinSendMsg(mi.hwndSubMenu, MM_QUERYITEMRECT, MPFROM2SHORT(t.id, FALSE), &r))
            l.items[static_cast<USHORT>(t.id)] = spot_in(frame, mi.hwndSubMenu, r);
    session.press(bar, VK_ESC);

    const demo::DemoBox& question = demo::boxes[1];
    user.on_box(question.text)
        .then([&](platform::testing::ScriptedUser& u, HWND box) {
            HWND no = u.find_control(box, "No");
            RECTL b{};
            WinQueryWindowRect(no, &b);
            l.question_no = spot_in(box, no, b);
            l.question_box = u.session().capture(box);
        })
        .press("No");
    WinMessageBox(HWND_DESKTOP, frame, question.text, demo::boxTitle, demo::idBoxes, question.style);

    auto title_spot = [](HWND top) {
        HWND bar_of_top = WinWindowFromID(top, FID_TITLEBAR);
        RECTL t{};
        WinQueryWindowRect(bar_of_top, &t);
        return spot_in(top, bar_of_top, {4, t.yBottom, 8, t.yTop});
    };
    l.main_title = title_spot(frame);
    RECTL f{};
    WinQueryWindowRect(frame, &f);
    SWP bar_at{};
    WinQueryWindowPos(bar, &bar_at);
    l.main_free = spot_in(frame, frame, {f.xRight - 40, bar_at.y - 40, f.xRight - 20, bar_at.y - 20});
    const demo::DemoBox& warning = demo::boxes[2];
    user.on_box(warning.text).then([&](auto&, HWND box) { l.warning_title = title_spot(box); }).key(VK_NEWLINE);
    WinMessageBox(HWND_DESKTOP, frame, warning.text, demo::boxTitle, demo::idBoxes, warning.style);

    HWND dialog = WinLoadDlg(HWND_DESKTOP, frame, WinDefDlgProc, 0, demo::idControls, nullptr);
    HWND cancel = WinWindowFromID(dialog, DID_CANCEL);
    WinQueryWindowRect(cancel, &r);
    l.dialog_cancel = spot_in(dialog, cancel, r);
    l.dialog_title = title_spot(dialog);
    WinDestroyWindow(dialog);
    WinDestroyWindow(frame);
    return l;
}

class PlatformDemo : public DemoTest {
protected:
    explicit PlatformDemo(bool window_manager = false) : DemoTest(window_manager) {}
    void SetUp() override {
        // Laid out before any program is started: a fork while the
        // session's threads run could copy a lock held.
        static const Layout laid_out = lay_out_demo();
        layout = &laid_out;
        ASSERT_NO_FATAL_FAILURE(DemoTest::SetUp());
        if (IsSkipped()) return;
        demo = std::make_unique<DemoProcess>(*x, PLATFORM_DEMO, DemoProcess::Env{{"ORVANE_DEMO_LOG", "1"}});
        ASSERT_EQ(demo->next("ready", 10000), "") << demo->errors();
        window = appears("Platform demo");
        ASSERT_FALSE(window.empty()) << "no X window is called \"Platform demo\"\n" << demo->errors();
    }
    void TearDown() override {
        // As the task list's Close: the demo ends its loop and exits.
        if (demo && demo->pid() > 0) kill(demo->pid(), SIGTERM);
    }

    // Whether `done` comes to hold within ten seconds.
    static bool eventually(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::string visible(const std::string& name) const {
        std::istringstream ids(xdotool("search --onlyvisible --name '^" + name + "$'"));
        std::string id;
        std::getline(ids, id);
        return id;
    }
    // The mapped window of that exact name, once there is one; "" when none
    // comes in time.
    std::string appears(const std::string& name) const {
        std::string id;
        eventually([&] { return !(id = visible(name)).empty(); });
        return id;
    }
    bool disappears(const std::string& name) const {
        return eventually([&] { return visible(name).empty(); });
    }
    bool takes_keyboard(const std::string& x_window) const {
        return eventually([&] { return xdotool("getwindowfocus") == x_window + "\n"; });
    }
    // The demo's open pull-down: its only mapped window without a name.
    bool pull_down_opens() const {
        std::string search = "search --all --onlyvisible --pid " + std::to_string(demo->pid()) + " --name '^$'";
        return eventually([&] { return !xdotool(search).empty(); });
    }
    void click(const std::string& x_window, Spot s) const {
        xdotool("mousemove --window " + x_window + " " + std::to_string(s.x) + " " + std::to_string(s.y) + " click 1");
    }
    // Dialogs, then one of its items, by mouse.
    void choose(USHORT item) const {
        click(window, layout->dialogs);
        ASSERT_TRUE(pull_down_opens());
        click(window, layout->items.at(item));
    }
    // The window `name` opened, holding the keyboard, ready for keys.
    std::string opened(const std::string& name) const {
        std::string w = appears(name);
        EXPECT_FALSE(w.empty()) << "no window \"" << name << "\" opened";
        if (!w.empty()) {
            EXPECT_TRUE(takes_keyboard(w)) << "\"" << name << "\" did not take the keyboard";
        }
        return w;
    }
    void keys(const std::string& keys) const { xdotool("key --delay 30 " + keys); }
    void double_click(const std::string& x_window, Spot s) const {
        xdotool("mousemove --window " + x_window + " " + std::to_string(s.x) + " " + std::to_string(s.y) +
                " click --repeat 2 --delay 80 1");
    }
    // Presents are coalesced, so the picture may lag by a frame or two.
    std::string difference_until_equal(const std::string& x_window, const platform::Surface& want) const {
        std::string d;
        eventually([&] { return (d = first_difference(want, screenshot(x_window))).empty(); });
        return d;
    }

    // Whether `holds` comes to hold within ten seconds and then keeps
    // holding for half a second: what a window manager does of its own
    // comes a little later than what the test did.
    static bool settles(const std::function<bool()>& holds) {
        if (!eventually(holds)) return false;
        for (int i = 0; i < 25; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!holds()) return false;
        }
        return true;
    }
    // Whether the title bar at `s` in the X window is drawn active.
    bool title_active(const std::string& x_window, Spot s) const {
        platform::Surface pels = screenshot(x_window);
        if (s.x >= pels.width || s.y >= pels.height) return false;
        return pels.at(s.x, pels.height - 1 - s.y) == platform::gpi::sys_color(SYSCLR_ACTIVETITLE);
    }

    // The help box over the dialog closes, and the first keys typed go on into
    // the name field, caret and text as they were; with a window manager
    // (which may give the keyboard to the main window then) and without one
    // (where nobody gives it on unless the program does).
    void types_on_after_the_help_box() {
        ASSERT_NO_FATAL_FAILURE(choose(demo::cmdControls));
        ASSERT_FALSE(opened("Every control").empty());
        keys("End F1");
        ASSERT_FALSE(opened("Demo help").empty());
        keys("Return");
        EXPECT_EQ(demo->next("box"), "1 1");
        keys("x y Return");
        ASSERT_FALSE(opened("Demo").empty());
        keys("Return");
        EXPECT_EQ(demo->next("box"), "105 6");
        EXPECT_EQ(demo->next("dialog"), "100 1 C:\\ORVMONxy");
    }

    const Layout* layout = nullptr;
};

class PlatformDemoUnderOpenbox : public PlatformDemo {
protected:
    PlatformDemoUnderOpenbox() : PlatformDemo(true) {}
};

TEST_F(PlatformDemo, TheDialogKeepsWhatWasTypedOnEnterAndDropsItOnEsc) {
    ASSERT_NO_FATAL_FAILURE(choose(demo::cmdControls));
    ASSERT_FALSE(opened("Every control").empty());
    // The name field has the focus; select what it holds and type over it.
    keys("Home shift+End");
    xdotool("type --delay 30 'D:\\Work 1'");
    keys("Return");
    // OK asks first; Enter takes the box's default, Yes.
    ASSERT_FALSE(opened("Demo").empty());
    keys("Return");
    EXPECT_EQ(demo->next("box"), "105 6");
    EXPECT_EQ(demo->next("dialog"), "100 1 D:\\Work 1");
    EXPECT_TRUE(disappears("Every control"));
    EXPECT_TRUE(disappears("Demo"));

    ASSERT_NO_FATAL_FAILURE(choose(demo::cmdControls));
    ASSERT_FALSE(opened("Every control").empty());
    keys("Home shift+End");
    xdotool("type --delay 30 'dropped'");
    keys("Escape");
    EXPECT_EQ(demo->next("dialog"), "100 2 D:\\Work 1");
    EXPECT_TRUE(disappears("Every control"));
}

// No to "Keep these settings?" keeps nothing: the dialog stays open, and
// cancelled (by mouse: where the keyboard goes once the box is gone is not
// this test's business), it leaves the name as it was.
TEST_F(PlatformDemo, NoToKeepTheseSettingsKeepsNothing) {
    ASSERT_NO_FATAL_FAILURE(choose(demo::cmdControls));
    ASSERT_FALSE(opened("Every control").empty());
    keys("Home shift+End");
    xdotool("type --delay 30 'D:\\Other'");
    keys("Return");
    ASSERT_FALSE(opened("Demo").empty());
    keys("n");
    EXPECT_EQ(demo->next("box"), "105 7");
    std::string dialog = appears("Every control");
    ASSERT_FALSE(dialog.empty());
    click(dialog, layout->dialog_cancel);
    EXPECT_EQ(demo->next("dialog"), "100 2 C:\\ORVMON");
}

TEST_F(PlatformDemo, MessageBoxesAnswerTheKeyboard) {
    struct Case {
        USHORT item;
        const char* keys;
        const char* answer;  // window id, MBID_*
    } cases[] = {
        {demo::cmdBoxOk, "Return", "106 1"},
        {demo::cmdBoxQuestion, "n", "106 7"},           // the mnemonic of ~No
        {demo::cmdBoxQuestion, "Tab Return", "106 7"},  // Enter presses the focused button
        {demo::cmdBoxLong, "Escape", "106 2"},
        {demo::cmdBoxWarning, "Return", "106 1"},  // system modal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("item ") + std::to_string(c.item) + ", keys " + c.keys);
        ASSERT_NO_FATAL_FAILURE(choose(c.item));
        ASSERT_FALSE(opened("Demo").empty());
        keys(c.keys);
        EXPECT_EQ(demo->next("box"), c.answer);
        EXPECT_TRUE(disappears("Demo"));
    }
}

TEST_F(PlatformDemo, AMessageBoxAndTheDialogAnswerTheMouseAlone) {
    ASSERT_NO_FATAL_FAILURE(choose(demo::cmdBoxQuestion));
    std::string box = appears("Demo");
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(difference_until_equal(box, layout->question_box), "") << "the box on X is not the headless one";
    click(box, layout->question_no);
    EXPECT_EQ(demo->next("box"), "106 7");
    EXPECT_TRUE(disappears("Demo"));

    ASSERT_NO_FATAL_FAILURE(choose(demo::cmdControls));
    std::string dialog = appears("Every control");
    ASSERT_FALSE(dialog.empty());
    click(dialog, layout->dialog_cancel);
    EXPECT_EQ(demo->next("dialog"), "100 2 C:\\ORVMON");
    EXPECT_TRUE(disappears("Every control"));
}

// xclip stands for another program: given text, it keeps running as the
// clipboard's owner until it is ended or another program takes the clipboard.
TEST_F(PlatformDemo, TextCrossesTheClipboardToAndFromAnotherProgram) {
    if (!on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
    auto xclip_out = [&](const std::string& selection) {
        return x->run("timeout 5 xclip -o -selection " + selection);
    };
    ASSERT_NO_FATAL_FAILURE(choose(demo::cmdControls));
    ASSERT_FALSE(opened("Every control").empty());
    keys("Home shift+End");
    xdotool("type --delay 30 'Hello from Orvane'");
    keys("shift+Home ctrl+c");
    EXPECT_TRUE(eventually([&] { return xclip_out("clipboard") == "Hello from Orvane"; }))
        << "xclip reads \"" << xclip_out("clipboard") << "\"";
    EXPECT_EQ(xclip_out("primary"), "Hello from Orvane");

    // In: the first line, in code page 437, with '?' for what it has no
    // place for; and out again as UTF-8.
    // Of this run alone: the same test may run on another driver meanwhile.
    std::string file = ::testing::TempDir() + "clipboard_in_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream f(file, std::ios::binary);
        f << "Z\xC3\xBCrich \xE2\x82\xAC 5\nsecond line";
    }
    pid_t owner = std::atoi(x->run("xclip -selection clipboard -i -quiet " + file + " >/dev/null 2>&1 & echo $!").c_str());
    ASSERT_GT(owner, 0);
    EXPECT_TRUE(eventually([&] { return xclip_out("clipboard").rfind("Z\xC3\xBCrich", 0) == 0; }));
    keys("Home shift+End ctrl+v");
    keys("Home shift+End ctrl+c");
    EXPECT_TRUE(eventually([&] { return xclip_out("clipboard") == "Z\xC3\xBCrich ? 5"; }))
        << "xclip reads \"" << xclip_out("clipboard") << "\"";
    // No kill(owner): the copy took the clipboard, which ended xclip, and its
    // pid (no child of ours) may by now be another test's program. One the
    // copy failed to end goes with this test's X server.
    unlink(file.c_str());
    keys("Return");
    ASSERT_FALSE(opened("Demo").empty());
    keys("Return");
    EXPECT_EQ(demo->next("dialog"), "100 1 Z\x81rich ? 5");
}

TEST_F(PlatformDemo, KeysTypedAfterABoxReachTheFieldThatHadTheFocus) { types_on_after_the_help_box(); }
TEST_F(PlatformDemoUnderOpenbox, KeysTypedAfterABoxReachTheFieldThatHadTheFocus) { types_on_after_the_help_box(); }

// A click on the main window while the dialog is open leaves the dialog
// in front, active, with the keyboard and its focus.
TEST_F(PlatformDemoUnderOpenbox, AClickOnTheBlockedMainWindowKeepsTheDialogActive) {
    ASSERT_NO_FATAL_FAILURE(choose(demo::cmdControls));
    std::string dialog = opened("Every control");
    ASSERT_FALSE(dialog.empty());
    keys("End");
    click(window, layout->main_free);
    keys("z");
    EXPECT_TRUE(settles([&] {
        return xdotool("getwindowfocus") == dialog + "\n" && title_active(dialog, layout->dialog_title) &&
               !title_active(window, layout->main_title);
    })) << "the dialog is not the active window";
    keys("Return");
    ASSERT_FALSE(opened("Demo").empty());
    keys("Return");
    EXPECT_EQ(demo->next("box"), "105 6");
    EXPECT_EQ(demo->next("dialog"), "100 1 C:\\ORVMONz");
}

// Dragging the main window by its title bar while the system-modal box is
// up does not make it the active window: the window manager gives it the
// keyboard at the press, and the box takes it back.
TEST_F(PlatformDemoUnderOpenbox, DraggingAWindowASystemModalBoxBlocksLeavesItInactive) {
    ASSERT_NO_FATAL_FAILURE(choose(demo::cmdBoxWarning));
    std::string box = opened("Demo");
    ASSERT_FALSE(box.empty());
    Spot s = layout->main_title;
    xdotool("mousemove --window " + window + " " + std::to_string(s.x + 100) + " " + std::to_string(s.y) +
            " mousedown 1 sleep 0.1 mousemove_relative 20 20 sleep 0.1 mousemove_relative 20 20 sleep 0.1 mouseup 1");
    EXPECT_TRUE(settles([&] {
        return xdotool("getwindowfocus") == box + "\n" && title_active(box, layout->warning_title) &&
               !title_active(window, layout->main_title);
    })) << "the dragged window looks active, or the box lost the keyboard";
    keys("Return");
    EXPECT_EQ(demo->next("box"), "106 1");
}

// Alt+letter in the dialog acts on its control only, and Alt+F4 (the
// window manager's) closes it leaving no menu armed in the main window:
// F10 then enters the action bar as it should.
TEST_F(PlatformDemoUnderOpenbox, AltChordsLeaveNoMenuArmed) {
    ASSERT_NO_FATAL_FAILURE(choose(demo::cmdControls));
    ASSERT_FALSE(opened("Every control").empty());
    keys("alt+r space alt+n End q Return");
    ASSERT_FALSE(opened("Demo").empty());
    keys("Return");
    EXPECT_EQ(demo->next("box"), "105 6");
    EXPECT_EQ(demo->next("dialog"), "100 1 C:\\ORVMONq");

    ASSERT_NO_FATAL_FAILURE(choose(demo::cmdControls));
    ASSERT_FALSE(opened("Every control").empty());
    keys("alt+F4");
    EXPECT_EQ(demo->next("dialog"), "100 2 C:\\ORVMONq");
    EXPECT_TRUE(takes_keyboard(window));
    keys("F10 Return Return");
    EXPECT_FALSE(opened("Every control").empty()) << "F10 found the action bar armed already";
    keys("Escape");
    EXPECT_EQ(demo->next("dialog"), "100 2 C:\\ORVMONq");
}

// _NET_WM_ICON: width, height, then ARGB pels from the top row down. The
// demo's icon is a window: a navy title bar along the top, white below it,
// magenta (transparent) around it.
TEST_F(PlatformDemo, TheFrameGivesTheDesktopItsIcon) {
    std::istringstream in(x->run("xprop -id " + window + " -notype -f _NET_WM_ICON 32c '=$0+\\n' _NET_WM_ICON"));
    std::string name;
    std::getline(in, name, '=');
    ASSERT_EQ(name, "_NET_WM_ICON");
    std::vector<unsigned long> v;
    for (std::string n; std::getline(in, n, ',');) v.push_back(std::stoul(n));
    ASSERT_EQ(v.size(), 2u + 32 * 32);
    ASSERT_EQ(v[0], 32u);
    ASSERT_EQ(v[1], 32u);
    auto pel = [&](int x0, int y_from_top) { return v[2 + static_cast<size_t>(y_from_top) * 32 + x0]; };
    EXPECT_EQ(pel(0, 0) >> 24, 0u) << "the corner is see-through";
    EXPECT_EQ(pel(16, 6), 0xFF000080u) << "the title bar is at the top";
    EXPECT_EQ(pel(16, 20), 0xFFFFFFFFu);
}

// The title bar is the program's, not the window manager's: a double-click
// there reaches the frame, and a drag still moves the window.
TEST_F(PlatformDemoUnderOpenbox, ADoubleClickOnTheTitleBarMaximisesAndASecondRestores) {
    XGeometry normal = geometry();
    double_click(window, layout->title);
    EXPECT_EQ(geometry_until({0, 0, 1024, 768}), (XGeometry{0, 0, 1024, 768}));
    // The title bar of the maximised window is where the screen's top is.
    double_click(window, {layout->title.x, 10});
    EXPECT_EQ(geometry_until(normal), normal);
}

TEST_F(PlatformDemoUnderOpenbox, DraggingTheTitleBarMovesTheWindowAndLaterClicksStillCount) {
    XGeometry start = geometry();
    xdotool("mousemove --window " + window + " " + std::to_string(layout->title.x) + " " +
            std::to_string(layout->title.y) +
            " mousedown 1 sleep 0.2 mousemove_relative --sync 10 10 sleep 0.2 mousemove_relative --sync 40 20"
            " sleep 0.3 mouseup 1");
    XGeometry moved{start.x + 50, start.y + 30, start.width, start.height};
    EXPECT_EQ(geometry_until(moved), moved);
    // The window manager had the release; the program is not left waiting
    // for one.
    click(window, layout->dialogs);
    EXPECT_TRUE(pull_down_opens());
}

// Shift+Esc opens the system menu; its Maximize and Restore act, and Move
// hands the window to the window manager's keyboard move.
TEST_F(PlatformDemoUnderOpenbox, ShiftEscOpensTheSystemMenu) {
    ASSERT_TRUE(takes_keyboard(window));
    XGeometry normal = geometry();
    keys("shift+Escape");
    EXPECT_TRUE(pull_down_opens());
    keys("x");
    EXPECT_EQ(geometry_until({0, 0, 1024, 768}), (XGeometry{0, 0, 1024, 768}));
    keys("shift+Escape r");
    EXPECT_EQ(geometry_until(normal), normal);
    keys("shift+Escape m");
    xdotool("sleep 0.3 key --delay 50 Right Right Return");
    EXPECT_TRUE(eventually([&] { return geometry().x > normal.x; })) << geometry();
    EXPECT_EQ(geometry().y, normal.y);
}

}  // namespace
}  // namespace sdl_test

#endif
