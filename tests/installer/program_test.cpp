// The installer as main() runs it, from the destination dialog to its last
// box and its exit status.
#include "program_fixture.h"

using namespace installer_test;
using platform::testing::ScriptedUser;

namespace {

ScriptedUser* activeUser;  // for steps that run where no test object is at hand

TEST_F(ProgramTest, StartUpTakesTheCommandFileAndSourceFromTheProgramsPath) {
    UseDisk("basic.ins");
    std::string host = disk.path().string();
    struct Case {
        std::string program, commandFile, sourceDir;
    } cases[] = {
        {"A:\\INSTALL", "A:\\INSTALL.INS", "A:\\"},
        {"A:\\INSTALL.EXE", "A:\\INSTALL.INS", "A:\\"},
        {"A:\\DIST.V2\\SETUP.EXE", "A:\\DIST.V2\\SETUP.INS", "A:\\DIST.V2\\"},
        {"INSTALL", "INSTALL.INS", ""},
        // On no drive names are exact: the distribution's INSTALL.INS is
        // found by its own spelling.
        {host + "/install", host + "/INSTALL.INS", host + "/"},
    };
    for (const Case& c : cases) {
        user.on_window(DLG_INSTALLPATH).press("Cancel");
        EXPECT_TRUE(StartInstaller(c.program.c_str())) << c.program;
        EXPECT_EQ(std::string(install.commandFile), c.commandFile) << c.program;
        EXPECT_EQ(std::string(install.sourceDir), c.sourceDir) << c.program;
        // Cancel in the dialog: no window, no box, nothing done, status 0.
        EXPECT_EQ(install.hwndFrame, 0u) << c.program;
        EXPECT_EQ(RunInstaller(), 0) << c.program;
    }
    EXPECT_TRUE(user.boxes().empty());
    EXPECT_TRUE(StatusLines().empty()) << "no copy thread ran";
    EXPECT_FALSE(fs::exists(Installed("")));
}

// 0 when the installation completed or the user ended it; 1 when it failed,
// which the original reported as 0 as well.
TEST_F(ProgramTest, TheExitStatusSaysWhetherTheInstallationFailed) {
    struct Case {
        const char* what;
        const char* commands;  // nullptr: no command file
        std::function<void()> act;
        const char* box;  // the last box, nullptr for none
        int status;
        std::function<void()> afterStop = nullptr;  // on the window thread
    } cases[] = {
        {"complete", "basic.ins", nullptr, "Installation complete!", 0},
        {"a disk prompt refused", "disk_prompt.ins",
         [&] { user.on_box("Insert disk 2").press("Cancel"); }, "Installation canceled", 0},
        {"a stop line, then the Cancel push button", "stop.ins", nullptr, "Installation canceled by operator!", 0,
         [&] { user.press(client(), "Cancel"); }},
        {"a stop line, then the window closed", "stop.ins", nullptr, nullptr, 0,
         [] { WinPostMsg(install.hwndFrame, WM_CLOSE, nullptr, nullptr); }},
        {"a file that cannot be copied", "missing_file.ins", nullptr, "Error copying file.", 1},
        {"no command file", nullptr, nullptr, "Bad or missing INSTALL.INS file", 1},
        {"no copy thread", "basic.ins", [] { platform::dos::refuse_thread_starts(true); },
         "Unable to start copy thread", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(disk.path());
        fs::create_directories(disk.path());
        fs::remove_all(Installed(""));
        if (c.commands) UseDisk(c.commands);
        size_t boxes = user.boxes().size();
        if (c.box) user.on_box(c.box).press("OK");
        if (c.act) c.act();
        ASSERT_TRUE(Start());
        if (c.afterStop) WhenCopyThreadEnds(c.afterStop);
        EXPECT_EQ(Run(), c.status);
        platform::dos::refuse_thread_starts(false);
        std::string last = user.boxes().size() > boxes ? user.boxes().back().text : "";
        EXPECT_EQ(last, c.box ? c.box : "");
        EXPECT_EQ(user.answers_left(), 0);
        if (c.box && std::string(c.box) == "Installation complete!") {
            for (const char* name : {"ORVMON.EXE", "ORVMON.HLP"}) EXPECT_EQ(ReadFile(Installed(name)), Payload(name));
        }
    }
}

// The window has no dialog manager of its own, yet Cancel is reachable
// from the keyboard: Tab to it, then Space or Enter; or Esc anywhere. Enter
// while the window itself has the focus presses nothing.
TEST_F(ProgramTest, TheKeyboardReachesCancel) {
    struct Case {
        const char* what;
        std::vector<uint32_t> keys;
        bool cancels;
    } cases[] = {
        {"Tab, Space", {VK_TAB, VK_SPACE}, true},
        {"Tab, Enter", {VK_TAB, VK_NEWLINE}, true},
        {"Shift+Tab, Enter", {VK_BACKTAB, VK_NEWLINE}, true},
        {"Esc", {VK_ESC}, true},
        {"Enter alone", {VK_NEWLINE}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseDisk("stop.ins");
        size_t boxes = user.boxes().size();
        if (c.cancels) user.on_box("Installation canceled by operator!").press("OK");
        ASSERT_TRUE(Start());
        WhenCopyThreadEnds([&] {
            for (uint32_t vk : c.keys) user.key(client(), vk);
            // What the keys left undone, the window's close ends.
            if (!c.cancels) WinPostMsg(install.hwndFrame, WM_CLOSE, nullptr, nullptr);
        });
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(user.boxes().size() - boxes, c.cancels ? 1u : 0u);
        EXPECT_EQ(install.cancel, c.cancels ? 1u : 0u);
        EXPECT_EQ(user.answers_left(), 0);
        fs::remove_all(Installed(""));
    }
}

}  // namespace

namespace {

struct Desktop {
    int width, height;
    SWP frame;  // x, y, cx, cy: an eighth of the desktop in from each edge
};

class FramePlacementTest : public ProgramTest, public ::testing::WithParamInterface<Desktop> {
protected:
    FramePlacementTest() : ProgramTest({.screen_width = GetParam().width, .screen_height = GetParam().height}) {}
};

TEST_P(FramePlacementTest, TheFrameLiesAnEighthInFromTheDesktopsCorner) {
    UseDisk("stop.ins");
    ASSERT_TRUE(Start());
    SWP swp{};
    WinQueryWindowPos(install.hwndFrame, &swp);
    const SWP& want = GetParam().frame;
    EXPECT_EQ(swp.x, want.x);
    EXPECT_EQ(swp.y, want.y);
    EXPECT_EQ(swp.cx, want.cx);
    EXPECT_EQ(swp.cy, want.cy);
    EXPECT_TRUE(WinIsWindowVisible(install.hwndFrame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), install.hwndFrame);
    char title[64];
    WinQueryWindowText(install.hwndFrame, sizeof title, title);
    EXPECT_STREQ(title, "installer_tests") << "the program's name as it was started";
}

INSTANTIATE_TEST_SUITE_P(Desktops, FramePlacementTest,
                         ::testing::Values(Desktop{640, 480, {0, 360, 480, 60, 80, 0, 0, 0, 0}},
                                           Desktop{1024, 768, {0, 576, 768, 96, 128, 0, 0, 0, 0}},
                                           Desktop{1023, 767, {0, 576, 768, 95, 127, 0, 0, 0, 0}}));

class LayoutTest : public ProgramTest {
protected:
    LayoutTest() {
        UseDisk("stop.ins");
        EXPECT_TRUE(Start());
        const MainWindowLayout& l = install.layout;
        ch = l.charHeight;
        cw = l.charWidth;
        b = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    }
    void Resize(LONG W, LONG H) {
        WinSetWindowPos(client(), 0, 0, 0, W, H, SWP_SIZE);
        session.run_until_idle();
    }
    static SWP Pos(HWND hwnd) {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        return swp;
    }
    static constexpr LONG bw = 199, bh = 47;  // bitmap 400
    LONG ch = 0, cw = 0, b = 0;
};

// From the top: b, the bitmap, a character height to the title's baseline,
// 5 b, the progress window 4 ch high, 3 ch, the status area 5 ch high; the
// Cancel push button b above the bottom, or b below the status area once it
// would reach it, even out of the window.
// However small the user or a stored placement makes the window, it keeps
// room for everything: the logo, the bar, the five status lines, and Cancel
// at the bottom.
TEST_F(LayoutTest, TheWindowIsNeverTooSmallForCancel) {
    LONG roomy = bh + 7 * b + 15 * ch + 1;
    WinSetWindowPos(install.hwndFrame, 0, 0, 0, 300, 250, SWP_SIZE);
    session.run_until_idle();
    SWP client = Pos(this->client()), cancel = Pos(install.hwndCancel);
    EXPECT_GE(client.cy, roomy);
    EXPECT_GE(client.cx, bw);
    EXPECT_EQ(cancel.y, b);
    EXPECT_LE(cancel.x + cancel.cx, client.cx);
}

TEST_F(LayoutTest, TheContentsFollowTheWindowSizeAndCancelHangsBelowTheStatusArea) {
    LONG roomy = bh + 7 * b + 15 * ch + 1;  // the smallest height with Cancel at the bottom
    struct Case {
        LONG W, H, cancelY;
    } cases[] = {
        {760, 545, b},
        {301, roomy, b},
        {400, roomy - 1, 0},
        {400, roomy - 31, -30},
        {1000, 150, 150 - roomy + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        Resize(c.W, c.H);
        const MainWindowLayout& l = install.layout;
        EXPECT_EQ(l.bitmap.x, c.W / 2 - bw / 2);
        EXPECT_EQ(l.bitmap.y, c.H - bh - b);
        EXPECT_EQ(l.title.x, c.W);
        EXPECT_EQ(l.title.y, l.bitmap.y - ch);
        SWP progress = Pos(install.hwndProgress);
        EXPECT_EQ(progress.x, 4);
        EXPECT_EQ(progress.y, l.title.y - 5 * b - 4 * ch);
        EXPECT_EQ(progress.cx, c.W - 7);
        EXPECT_EQ(progress.cy, 4 * ch);
        EXPECT_EQ(l.status.xLeft, 0);
        EXPECT_EQ(l.status.xRight, c.W);
        EXPECT_EQ(l.status.yTop, progress.y - 3 * ch);
        EXPECT_EQ(l.status.yBottom, l.status.yTop - 5 * ch);
        SWP cancel = Pos(install.hwndCancel);
        EXPECT_EQ(cancel.y, c.cancelY);
        if (c.cancelY != b) {
            EXPECT_EQ(cancel.y + cancel.cy + b, l.status.yBottom) << "b below the status area";
        }
        EXPECT_EQ(cancel.x + cancel.cx / 2, c.W / 2 - cw) << "one character left of the centre";
        EXPECT_EQ(cancel.cx, 12 * cw);
        EXPECT_EQ(cancel.cy, 2 * ch);
    }
}

// A font dropped on the window is measured at once and drawn with; the
// positions follow only at the next resize, and Cancel keeps its size.
TEST_F(LayoutTest, ADroppedFontIsMeasuredAgainAndPlacesThingsAtTheNextResize) {
    Resize(600, 500);
    SWP progress = Pos(install.hwndProgress), cancel = Pos(install.hwndCancel);
    char font[] = "24.DejaVu Sans";
    WinSetPresParam(client(), PP_FONTNAMESIZE, sizeof font, font);
    RECTL update{};
    EXPECT_TRUE(WinQueryUpdateRect(client(), &update));
    EXPECT_EQ(update.xRight, 600);
    EXPECT_EQ(update.yTop, 500);
    LONG bigger = install.layout.charHeight;
    EXPECT_GT(bigger, ch);
    session.run_until_idle();
    EXPECT_EQ(Pos(install.hwndProgress).y, progress.y);
    EXPECT_EQ(Pos(install.hwndProgress).cy, progress.cy);
    Resize(600, 499);
    EXPECT_EQ(Pos(install.hwndProgress).cy, 4 * bigger);
    EXPECT_EQ(Pos(install.hwndCancel).cx, cancel.cx) << "never resized";
    EXPECT_EQ(Pos(install.hwndCancel).cy, cancel.cy);
}

// The file being copied when Cancel is pressed is cut off as the program
// ends: it is removed rather than left looking installed.
TEST_F(ProgramTest, CancelDuringACopyShowsItsBoxAndLeavesNoIncompleteFile) {
    UseDisk("basic.ins");
    static std::atomic<bool>* programEnded;
    programEnded = &ended;
    // The user presses Cancel while ORVMON.HLP is being copied; the copy goes
    // on until the program has ended.
    copyCheckHook = [](PCSZ written) {
        if (std::string(written).find("/.ORVMON.HLP.new-") == std::string::npos) return;
        windowThreadAction = [] { ScriptedUser* u = activeUser; u->press(install.hwndMain, "Cancel"); };
        WinPostMsg(install.hwndMain, UM_TEST_ACT, nullptr, nullptr);
        while (!*programEnded) platform::clock().sleep(100);
    };
    activeUser = &user;
    user.on_box("Installation canceled by operator!").press("OK");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(install.cancel, 1u);
    ASSERT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(user.boxes()[0].owner, install.hwndMain);
    EXPECT_EQ(ReadFile(Installed("ORVMON.EXE")), Payload("ORVMON.EXE"));
    EXPECT_FALSE(fs::exists(Installed("ORVMON.HLP")));
}

}  // namespace

namespace {

std::string Golden(const char* name) { return std::string(FIXTURES_DIR) + "/installer/" + name + ".png"; }

// Whole pictures, where the look is the point; ORVANE_UPDATE_GOLDENS=1
// rewrites them (see the README).
TEST_F(ProgramTest, TheWindowsLookAsTheirGoldenPictures) {
    UseDisk("part_way.ins");
    user.on_window(DLG_INSTALLPATH).then([&](ScriptedUser& u, HWND dlg) {
        session.run_until_idle();
        EXPECT_TRUE(platform::testing::MatchesGolden(session.capture(dlg), Golden("path_dialog")));
        u.press(dlg, "Install");
    });
    // Under way: the first file copied, 57 % of the total, the question for
    // the second disk open over the window.
    user.on_box("Insert disk 2").then([&](ScriptedUser& u, HWND box) {
        session.run_until_idle();
        EXPECT_TRUE(platform::testing::MatchesGolden(session.capture(install.hwndFrame), Golden("main_window")));
        WriteFile(disk / "DISK2.TAG", "");
        u.press(box, "OK");
    });
    user.on_box("Installation complete!").then([&](ScriptedUser& u, HWND box) {
        session.run_until_idle();
        EXPECT_TRUE(platform::testing::MatchesGolden(session.capture(box), Golden("install_complete")));
        u.press(box, "OK");
    });
    ASSERT_TRUE(StartInstaller("A:\\INSTALL"));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(user.answers_left(), 0);
}

}  // namespace
