// The help manager as a program uses it: creating an instance, F1 in the
// main window, its menus, dialogs and message boxes, the system commands
// and messages, and every error reported as HM_ERROR.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "help_fixture.h"

using namespace help_test;
using platform::help::PageKind;
namespace fs = std::filesystem;

namespace {

// Adds to the fixture what the tests here share: pressing F1, reading which panel came up, and
// doing both inside a message box. Most tests press F1 or send a message, let the loop run idle,
// then compare the viewer's state and the list of noted errors. The instance belongs to the
// fixture, whose destructor destroys it, so a test that replaces or ends it must leave a live
// handle or 0 in `instance`.
class HelpManagerTest : public HelpTest {
protected:
    // F1 where the keyboard is now, as the user presses it.
    void f1_in(HWND window) {
        session.press(window, VK_F1);
        // Drains the message loop, so a caller that reads viewer() next sees the state after F1
        // has been dealt with.
        session.run_until_idle();
    }
    USHORT shown_panel() const {
        // 0 covers three cases: help is hidden, it shows contents or an index, or it shows help
        // for help. A test that must tell these apart reads viewer() itself.
        platform::help::ViewerState s = viewer();
        return s.visible && s.page == PageKind::panel && !s.help_for_help ? s.panel : 0;
    }
    // Shows a message box from inside the loop and presses F1 in it.
    USHORT f1_in_box(HWND owner, ULONG id) {
        USHORT seen = 0;
        // The box is modal, so WinMessageBox returns only once this handler has dismissed it. The
        // handler must be in place before the box is posted, and the panel has to be read while
        // the box is still open. Help is dismissed before returning, so a second call starts with
        // nothing shown and a 0 from it is not hidden by an older panel.
        user.on_window(id).then([&](platform::testing::ScriptedUser&, HWND box) {
            f1_in(box);
            seen = shown_panel();
            WinSendMsg(instance, HM_DISMISS_WINDOW, nullptr, nullptr);
            WinDismissDlg(box, MBID_OK);
        });
        post_and_run([&] { WinMessageBox(HWND_DESKTOP, owner, "Text", "Box", id, MB_OK | MB_MOVEABLE); });
        return seen;
    }
};

TEST_F(HelpManagerTest, F1InTheMainWindowGivesItsExtendedHelp) {
    // The fixture's constructor created the instance with this record, so the code is the result
    // of that call.
    EXPECT_EQ(init.ulReturnCode, 0u);
    f1_in(frame);
    EXPECT_EQ(shown_panel(), 100);
    platform::help::ViewerState s = viewer();
    char title[64] = "";
    WinQueryWindowText(s.frame, sizeof title, title);
    EXPECT_STREQ(title, "Test Help");
    // The help frame becomes the active window, but the focus goes to the view inside it, which is
    // the window the fixture sends keys to.
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), s.frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), s.view);
    EXPECT_TRUE(help_errors.empty());
}

TEST_F(HelpManagerTest, F1OnAHighlightedMenuItemGivesThatItemsPanel) {
    struct Case {
        const char* what;
        std::vector<uint32_t> keys;  // after F10, which marks "File"
        USHORT panel;
    };
    // The table lists a panel for the first, second and fourth items. The third shows the
    // fallback: three downs reach About, which has no entry, so F1 gives 100, the main window's
    // own panel.
    const Case cases[] = {
        {"Settings, listed", {VK_DOWN}, 110},
        {"Alarms, listed", {VK_DOWN, VK_DOWN}, 111},
        {"About, not listed: the window's help", {VK_DOWN, VK_DOWN, VK_DOWN}, 100},
        {"Index, a system command in the Help menu", {VK_RIGHT, VK_DOWN, VK_DOWN}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with help hidden, so a panel left by the case before cannot pass for
        // this one. Help also took the activation, so the frame has to be made active again before
        // F10.
        WinSendMsg(instance, HM_DISMISS_WINDOW, nullptr, nullptr);
        WinSetActiveWindow(HWND_DESKTOP, frame);
        session.press(frame, VK_F10);
        for (uint32_t k : c.keys) session.press(frame, k);
        session.run_until_idle();
        f1_in(frame);
        EXPECT_EQ(shown_panel(), c.panel);
    }
    EXPECT_TRUE(help_errors.empty());
}

TEST_F(HelpManagerTest, F1InADialogGivesTheFocusedControlsPanelElseTheDialogs) {
    // These are filled while the dialog is open and checked after run_dialog returns. If the
    // handler never ran they stay 0 and the checks fail.
    USHORT on_check = 0, on_ok = 0, by_button = 0;
    HWND back_to = 0;
    run_dialog([&](HWND d) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, help_fixture::check_box_id));
        f1_in(d);
        on_check = shown_panel();
        // The OK button has no panel of its own, so F1 falls back to the dialog's panel, 130,
        // where the check box gave 121.
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, DID_OK));
        f1_in(d);
        on_ok = shown_panel();
        // F1 on OK has already brought up 130, the same panel the Help button should give. Without
        // hiding it first, the button could do nothing and by_button would still be 130.
        WinSendMsg(instance, HM_DISMISS_WINDOW, nullptr, nullptr);
        user.press(d, "Help");
        session.run_until_idle();
        by_button = shown_panel();
        // Closing help gives the keyboard back to the dialog.
        session.press(viewer().view, VK_ESC);
        session.run_until_idle();
        // Has to be asked here, because run_dialog dismisses the dialog as soon as this handler
        // returns.
        back_to = WinQueryActiveWindow(HWND_DESKTOP) == d ? d : 0;
    });
    EXPECT_TRUE(back_to);
    EXPECT_EQ(on_check, 121);
    EXPECT_EQ(on_ok, 130);
    EXPECT_EQ(by_button, 130);
    EXPECT_TRUE(help_errors.empty());
}

TEST_F(HelpManagerTest, F1InAMessageBoxFindsItByItsWindowId) {
    EXPECT_EQ(f1_in_box(frame, help_fixture::box_id), 111);
    // A box the table does not list has its owner's help.
    EXPECT_EQ(f1_in_box(frame, 77), 100);
    EXPECT_TRUE(help_errors.empty());
    // A box owned by no window of the program has no help.
    EXPECT_EQ(f1_in_box(HWND_DESKTOP, help_fixture::box_id), 0);
    EXPECT_TRUE(help_errors.empty());
}

TEST_F(HelpManagerTest, APanelTheLibraryLacksIsAnErrorAndHelpGoesOn) {
    // Puts a known panel on the screen first, so the failed request that follows has something it
    // must leave alone.
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(110), MPFROMSHORT(HM_RESOURCEID));
    session.run_until_idle();
    // The help window stays at what it showed.
    EXPECT_EQ(f1_in_box(frame, help_fixture::lost_box_id), 110);
    // ASSERT rather than EXPECT, since the next check reads element 0, which does not exist if no
    // error was noted.
    ASSERT_EQ(help_errors, (std::vector<ULONG>{HMERR_PANEL_NOT_FOUND}));
    EXPECT_NE(help_errors[0], HMERR_NO_MEMORY);

    help_errors.clear();
    // A panel asked for by message fails in two ways at once: the code is the message's result,
    // and the client gets the same code once as HM_ERROR.
    MRESULT r = WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(4242), MPFROMSHORT(HM_RESOURCEID));
    EXPECT_EQ(LONGFROMMR(r), HMERR_PANEL_NOT_FOUND);
    EXPECT_EQ(help_errors, (std::vector<ULONG>{HMERR_PANEL_NOT_FOUND}));
    // Nothing else changed, and help still works.
    r = WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(120), MPFROMSHORT(HM_RESOURCEID));
    EXPECT_EQ(LONGFROMMR(r), 0u);
    session.run_until_idle();
    EXPECT_EQ(shown_panel(), 120);
}

TEST_F(HelpManagerTest, AWindowTheTableDoesNotKnowIsAnError) {
    HWND other_client = 0;
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU;
    // The second frame's id, 9, is not in the help table. Associating it still succeeds, and the
    // error comes only when F1 looks for its entry.
    HWND other = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "HelpTestClient", "Other", 0, 0, 9, &other_client);
    ASSERT_TRUE(WinAssociateHelpInstance(instance, other));
    WinSetActiveWindow(HWND_DESKTOP, other);
    f1_in(other);
    EXPECT_EQ(help_errors, (std::vector<ULONG>{HMERR_HELPITEM_NOT_FOUND}));
    EXPECT_FALSE(viewer().visible);
    // The frame the test started with is still associated.
    WinSetActiveWindow(HWND_DESKTOP, frame);
    f1_in(frame);
    EXPECT_EQ(shown_panel(), 100);
    WinDestroyWindow(other);
}

TEST_F(HelpManagerTest, TheHelpMessagesAndSystemCommands) {
    struct Case {
        const char* what;
        std::function<void()> ask;
        PageKind page;
        USHORT panel;
        bool help_for_help;
    };
    // Builds the action for a case and runs nothing yet. The message and its parameters are
    // captured by value because the action is called in the loop below, long after this lambda's
    // own arguments are gone.
    auto send = [this](ULONG msg, ULONG mp1 = 0, ULONG mp2 = 0) {
        return [=, this] {
            EXPECT_EQ(LONGFROMMR(WinSendMsg(instance, msg, MPFROMLONG(mp1), MPFROMLONG(mp2))), 0u);
        };
    };
    // The panel number counts only where the page is a panel, so the 0 beside contents and index
    // is a filler that the loop does not compare.
    const Case cases[] = {
        {"HM_DISPLAY_HELP 0, 0: help for help", send(HM_DISPLAY_HELP), PageKind::panel, 1, true},
        {"HM_DISPLAY_HELP of a panel", send(HM_DISPLAY_HELP, 121, HM_RESOURCEID), PageKind::panel, 121, false},
        {"HM_HELP_CONTENTS", send(HM_HELP_CONTENTS), PageKind::contents, 0, false},
        {"HM_HELP_INDEX", send(HM_HELP_INDEX), PageKind::index, 0, false},
        {"HM_EXT_HELP", send(HM_EXT_HELP), PageKind::panel, 100, false},
        {"Overview in the menu", [this] { user.click_menu(frame, {"Help", "Overview"}); }, PageKind::panel, 100, false},
        {"Index in the menu", [this] { user.click_menu(frame, {"Help", "Index"}); }, PageKind::index, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WinSendMsg(instance, HM_DISMISS_WINDOW, nullptr, nullptr);
        // Proves that help is hidden before the case acts, so that being visible afterwards is the
        // work of this case.
        EXPECT_FALSE(viewer().visible);
        c.ask();
        session.run_until_idle();
        platform::help::ViewerState s = viewer();
        EXPECT_TRUE(s.visible);
        EXPECT_EQ(s.page, c.page);
        if (c.page == PageKind::panel) {
            EXPECT_EQ(s.panel, c.panel);
        }
        EXPECT_EQ(s.help_for_help, c.help_for_help);
    }
    EXPECT_TRUE(help_errors.empty());
}

TEST_F(HelpManagerTest, EndingTheAssociationOrTheInstanceEndsHelp) {
    EXPECT_FALSE(WinAssociateHelpInstance(instance, client));  // not a frame
    // Associating instance 0 takes the frame's help away. F1 then does nothing at all: no window
    // appears, and the last check shows that no error was noted either.
    EXPECT_TRUE(WinAssociateHelpInstance(0, frame));
    f1_in(frame);
    EXPECT_FALSE(viewer().visible);
    EXPECT_TRUE(WinAssociateHelpInstance(instance, frame));
    f1_in(frame);
    // Kept now, because once the instance is destroyed this handle is the only way to ask whether
    // its window went too.
    HWND help_window = viewer().frame;
    EXPECT_TRUE(WinIsWindowVisible(help_window));

    EXPECT_TRUE(WinDestroyHelpInstance(instance));
    EXPECT_FALSE(WinIsWindow(session.hab(), help_window));
    // A destroyed handle is refused by both calls, which return FALSE.
    EXPECT_FALSE(WinDestroyHelpInstance(instance));
    EXPECT_FALSE(WinAssociateHelpInstance(instance, frame));
    // The dead handle moves to a local to try a message on it, and `instance` becomes 0 so the
    // fixture's destructor does not destroy it a second time.
    HWND gone = instance;
    instance = 0;
    f1_in(frame);
    EXPECT_EQ(WinSendMsg(gone, HM_HELP_CONTENTS, nullptr, nullptr), nullptr);
    EXPECT_TRUE(help_errors.empty());
}

TEST_F(HelpManagerTest, AProgramMayEndHelpWhileItIsToldOfAnError) {
    // This runs inside HM_ERROR, while the help manager is still busy with the F1 that failed. It
    // must cope with its instance being gone when the client returns.
    on_help_error = [this](ULONG) {
        WinDestroyHelpInstance(instance);
        instance = 0;
    };
    // Opens help first, so the handler destroys an instance whose window is on the screen.
    f1_in(frame);
    EXPECT_EQ(f1_in_box(frame, help_fixture::lost_box_id), 0);
    EXPECT_EQ(help_errors, (std::vector<ULONG>{HMERR_PANEL_NOT_FOUND}));
    EXPECT_EQ(instance, 0u);
    f1_in(frame);
    // Still the one error from the box: with its instance gone, F1 in the frame reports nothing
    // more.
    EXPECT_EQ(help_errors.size(), 1u);
}

TEST_F(HelpManagerTest, AFrameAssociatedAnewLeavesItsOldInstance) {
    HELPINIT second_init = help_init(help_fixture::library);
    HWND second = WinCreateHelpInstance(session.hab(), &second_init);
    ASSERT_TRUE(second);
    ASSERT_TRUE(WinAssociateHelpInstance(second, frame));
    // The frame now belongs to the second instance, so destroying the first must not undo that
    // association. F1 below has to reach the second one.
    EXPECT_TRUE(WinDestroyHelpInstance(instance));
    instance = second;
    f1_in(frame);
    EXPECT_EQ(shown_panel(), 100);
}

// Every failure to create an instance says why in ulReturnCode and leaves
// nothing to destroy.
TEST_F(HelpManagerTest, CreatingFailsWithAReturnCode) {
    fs::path bad = fs::path(::testing::TempDir()) / ("bad-" + std::to_string(getpid()) + ".HLP");
    // The list opened by :ul. is never closed, which makes this library malformed.
    std::ofstream(bad) << ":h1 res=1.A\n:ul.\n";
    // Table 60 sends window 1 to subtable 61, which this test does not register, so the table is
    // found but what it names is not.
    static constexpr HELPITEM lost_subtable[] = {{1, 61, 100}};
    PlatformRegisterHelpTable(60, lost_subtable);
    // The first word is the length of an entry in words. Here each entry has two, window 101 with
    // panel 110, and the 0 ends the list.
    static constexpr USHORT memory_sub[] = {2, 101, 110, 0};
    static HELPTABLE memory_table[] = {{1, const_cast<USHORT*>(memory_sub), 100}, {0, nullptr, 0}};

    struct Case {
        const char* what;
        std::function<void(HELPINIT&)> change;
        ULONG code;
    };
    // The record holds only a pointer to the name, so the string must live until the loop has
    // finished.
    std::string bad_name = bad.string();
    const Case cases[] = {
        {"the record's size", [](HELPINIT& h) { h.cb = 44; }, HMERR_HELP_INST_CALLED_INVALID},
        {"no such help table",
         [](HELPINIT& h) { h.phtHelpTable = reinterpret_cast<PHELPTABLE>(MAKELONG(77, 0xFFFF)); },
         HMERR_HELPTABLE_UNDEFINE},
        {"a subtable the table names is missing",
         [](HELPINIT& h) { h.phtHelpTable = reinterpret_cast<PHELPTABLE>(MAKELONG(60, 0xFFFF)); },
         HMERR_HELPTABLE_UNDEFINE},
        {"no library named", [](HELPINIT& h) { h.pszHelpLibraryName = nullptr; }, HMERR_OPEN_LIB_FILE},
        {"no such library", [](HELPINIT& h) { h.pszHelpLibraryName = const_cast<PSZ>("NOSUCH.HLP"); },
         HMERR_OPEN_LIB_FILE},
        {"a directory", [](HELPINIT& h) { h.pszHelpLibraryName = const_cast<PSZ>(FIXTURES_DIR); }, HMERR_READ_LIB_FILE},
        {"a malformed library", [&](HELPINIT& h) { h.pszHelpLibraryName = bad_name.data(); }, HMERR_INVALID_LIB_FILE},
        {"a table in memory is fine", [](HELPINIT& h) { h.phtHelpTable = memory_table; }, 0},
        {"and so is none", [](HELPINIT& h) { h.phtHelpTable = nullptr; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HELPINIT h = help_init(help_fixture::library);
        // A value that no case expects, so a call that forgets to write the code fails, the
        // successful ones included.
        h.ulReturnCode = 0xDEAD;
        c.change(h);
        HWND made = WinCreateHelpInstance(session.hab(), &h);
        EXPECT_EQ(h.ulReturnCode, c.code);
        EXPECT_EQ(made != 0, c.code == 0);
        if (made) {
            EXPECT_TRUE(WinDestroyHelpInstance(made));
        }
    }
    // With no record there is nowhere to put a code, so the result alone tells of the failure.
    EXPECT_FALSE(WinCreateHelpInstance(session.hab(), nullptr));
    fs::remove(bad);
}

TEST_F(HelpManagerTest, ATableInMemoryAnswersAsAResourceDoes) {
    // Entries of three words: the Alarms item, panel 111, and one extra word, 0xFFFF. A reader
    // that stepped by two would take 0xFFFF for the next window id, while stepping by three lands
    // on the closing 0.
    static constexpr USHORT sub[] = {3, help_fixture::alarms_item, 111, 0xFFFF, 0};
    static HELPTABLE table[] = {{help_fixture::main_id, const_cast<USHORT*>(sub), 120}, {0, nullptr, 0}};
    HELPINIT h = help_init(help_fixture::library);
    h.phtHelpTable = table;
    WinDestroyHelpInstance(instance);
    instance = WinCreateHelpInstance(session.hab(), &h);
    ASSERT_TRUE(WinAssociateHelpInstance(instance, frame));
    f1_in(frame);
    // The fixture's resource table gives 100 for this window, so 120 can only come from the table
    // in memory.
    EXPECT_EQ(shown_panel(), 120);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    session.press(frame, VK_F10);
    session.press(frame, VK_DOWN);
    session.press(frame, VK_DOWN);
    f1_in(frame);
    EXPECT_EQ(shown_panel(), 111);
}

// The real places: beside this test program, in $XDG_DATA_DIRS, and in
// the current directory.
TEST_F(HelpManagerTest, TheLibraryIsFoundWhereAUserPutsIt) {
    std::string name = "PLACES-" + std::to_string(getpid()) + ".HLP";
    fs::path exe_dir = fs::read_symlink("/proc/self/exe").parent_path();
    fs::path data = fs::path(::testing::TempDir()) / ("data-" + std::to_string(getpid()));
    fs::path cwd = fs::path(::testing::TempDir()) / ("cwd-" + std::to_string(getpid()));
    fs::create_directories(data / "orvane");
    fs::create_directories(cwd);
    fs::path was = fs::current_path();
    fs::current_path(cwd);
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    const fs::path in_order[] = {exe_dir / name, data / "orvane" / name, cwd / name};
    // Each copy has one panel, numbered by its place: 1 beside the program, 2 in the data
    // directory, 3 in the current one.
    for (size_t i = 0; i < std::size(in_order); ++i) std::ofstream(in_order[i]) << ":h1 res=" << i + 1 << ".Here\n";
    for (size_t i = 0; i < std::size(in_order); ++i) {
        HELPINIT h = help_init(name);
        HWND made = WinCreateHelpInstance(session.hab(), &h);
        EXPECT_TRUE(made) << in_order[i];
        // The panel number tells which copy was opened. In the first round all three exist and
        // panel 1 must be there; each round then removes its own file, so the next place in order
        // has to answer.
        EXPECT_EQ(LONGFROMMR(WinSendMsg(made, HM_DISPLAY_HELP, MPFROMSHORT(USHORT(i + 1)), nullptr)), 0u);
        WinDestroyHelpInstance(made);
        fs::remove(in_order[i]);
    }
    // All three copies are gone by now, so the same name can no longer be opened.
    HELPINIT h = help_init(name);
    EXPECT_FALSE(WinCreateHelpInstance(session.hab(), &h));
    EXPECT_EQ(h.ulReturnCode, HMERR_OPEN_LIB_FILE);
    // Leaves the temporary directory before it is removed, and gives later tests the directory
    // they started in.
    fs::current_path(was);
    fs::remove_all(data);
    fs::remove_all(cwd);
}

TEST_F(HelpManagerTest, ALibraryWithoutAnIndexSaysSo) {
    fs::path lib = fs::path(::testing::TempDir()) / ("noindex-" + std::to_string(getpid()) + ".HLP");
    std::ofstream(lib) << ":h1 res=100.Only\n";
    // A named string, because help_init keeps only its c_str(); a temporary would be gone before
    // WinCreateHelpInstance reads it.
    std::string name = lib.string();
    HELPINIT h = help_init(name);
    WinDestroyHelpInstance(instance);
    instance = WinCreateHelpInstance(session.hab(), &h);
    ASSERT_TRUE(WinAssociateHelpInstance(instance, frame));
    // The library opens without complaint, since an index is not required. Only asking for it
    // fails, with the code both as the result and as HM_ERROR.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(instance, HM_HELP_INDEX, nullptr, nullptr)), HMERR_INDEX_NOT_FOUND);
    EXPECT_EQ(help_errors, (std::vector<ULONG>{HMERR_INDEX_NOT_FOUND}));
    fs::remove(lib);
}

}  // namespace
