// Standard windows: frame controls, closing, minimise and maximise, the
// erase protocol, font steps, and the action bar by mouse and keyboard.
#include <map>
#include <set>
#include <tuple>

#include "controls/help_hook.h"
#include "controls_fixture.h"
#include "core/window.h"

using namespace controls_test;
using platform::mod_alt;
using platform::mod_ctrl;
using platform::mod_shift;
using namespace platform::testing;

namespace {

// The order of the terms does not matter, as each is a bit of its own: the six control and border
// flags add up to 0x3F, and shell position 0x400, task list 0x800 and icon 0x4000 bring it to the
// 0x4C3F that the first test checks.
constexpr ULONG monitor_flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                                FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;

// Shared ground for the tests below: a hook that records what the client hears, a maker for the
// usual frame, and helpers that find menu items by id, so that no test depends on pixel positions
// inside a menu.
class FrameTest : public ControlsTest {
protected:
    // The menu is registered under id 1 before a frame exists, because monitor_frame passes 1 as
    // the resource id and FCF_MENU makes the frame look it up during creation.
    FrameTest() {
        PlatformRegisterMenu(1, fixtures::monitor_menu);
        // The hook notes three messages and leaves its bool reference untouched, so the message
        // still gets its usual handling. A test that assigns its own client_hook replaces this
        // one, and heard then stays as it was.
        client_hook = [this](HWND, ULONG msg, MPARAM mp1, MPARAM, bool&) -> MRESULT {
            if (msg == WM_COMMAND || msg == WM_HELP || msg == WM_SAVEAPPLICATION)
                heard.push_back({msg, SHORT1FROMMP(mp1)});
            return nullptr;
        };
    }
    // Creates the frame and lets the queue drain, so callers find it placed and painted. Each call
    // overwrites client: after a second call in one test, client belongs to the newer frame.
    HWND monitor_frame() {
        ULONG flags = monitor_flags;
        // The 1 serves as both menu resource id and frame id, which is why a test can read 1 back
        // through QWS_ID. The flags go in through a local copy because the call takes a pointer to
        // a modifiable value.
        HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TestClient", "Orvane", 0, 0, 1, &client);
        session.run_until_idle();
        return f;
    }
    // Asks the menu for the item's rectangle, in the menu's own coordinates, and returns the
    // middle: edges 10 and 30 give 20. The FALSE keeps the search to this menu's own items, so for
    // an item in a pull-down pass the pull-down's handle.
    static POINTL centre_of(HWND menu, USHORT id) {
        RECTL r{};
        WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), &r);
        return {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    }
    // Works for the minimise and maximise buttons too, since that control answers the same item
    // messages as a menu. An item in a pull-down can be clicked only while the pull-down is open,
    // so tests open it first.
    void click_item(HWND menu, USHORT id) {
        POINTL c = centre_of(menu, id);
        session.click(menu, c.x, c.y);
    }
    void point_at(HWND menu, USHORT id) {
        POINTL c = centre_of(menu, id);
        session.mouse_move(menu, c.x, c.y);
    }
    // Gives the window of the pull-down hanging from an item. The handle can be fetched before the
    // pull-down is first opened, and tests do so to check that it is still hidden. The zeroed
    // MENUITEM makes the result null if nothing is filled in.
    HWND submenu(HWND menu, USHORT id) {
        MENUITEM mi{};
        WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), &mi);
        return mi.hwndSubMenu;
    }
    // Pairs of message and low word of mp1, in order of arrival. For WM_COMMAND the second value
    // is the command id; for WM_SAVEAPPLICATION the tests expect 0. Tests with several rounds
    // clear it between them.
    std::vector<std::pair<ULONG, USHORT>> heard;
};

TEST_F(FrameTest, TheMonitorsFlagsMakeEveryFrameControlAndAShellPlacement) {
    EXPECT_EQ(monitor_flags, 0x4C3Fu);
    HWND f = monitor_frame();
    for (ULONG id : {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_MENU, FID_CLIENT})
        EXPECT_TRUE(WinWindowFromID(f, id)) << std::hex << id;
    EXPECT_EQ(WinQueryWindowUShort(f, QWS_ID), 1);
    SWP frame{}, c{};
    WinQueryWindowPos(f, &frame);
    WinQueryWindowPos(client, &c);
    // The creation call gives no size or position, so a sensible width and a place within the 1024
    // pel wide screen show that FCF_SHELLPOSITION was acted on.
    EXPECT_GT(frame.cx, 200);
    EXPECT_GE(frame.x, 0);
    EXPECT_LE(frame.x + frame.cx, 1024);
    // The client fills what the border, title row and menu leave.
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    // Child positions are relative to the frame, so the client's left edge is exactly one border
    // width in, and its width loses a border on both sides.
    EXPECT_EQ(c.x, b);
    EXPECT_EQ(c.cx, frame.cx - 2 * b);
    LONG bar = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    SWP menu{};
    WinQueryWindowPos(WinWindowFromID(f, FID_MENU), &menu);
    // y grows upwards from the frame's bottom edge, so y + cy is a window's top. With a frame 300
    // high, a border of 4 and a title bar of 20, the menu's top would be at 276, and the client's
    // top must meet the menu's bottom.
    EXPECT_EQ(menu.y + menu.cy, frame.cy - b - bar);
    EXPECT_EQ(c.y + c.cy, menu.y);
}

TEST_F(FrameTest, TaskListFramesWithoutATitleShowTheProgramsName) {
    // The bits are 0x1, 0x2, 0x8, 0x200 and 0x800, together 0x0A0B. Without FCF_MENU no menu
    // resource is needed, so the resource id below can be 0.
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_BORDER | FCF_TASKLIST;
    EXPECT_EQ(flags, 0x0A0Bu);
    HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TestClient", nullptr, WS_VISIBLE, 0, 0, &client);
    char title[64];
    WinQueryWindowText(f, sizeof title, title);
    EXPECT_STREQ(title, "controls_tests");
    // A dialog's frame as well, and a title of its own is kept.
    for (PCSZ own : {static_cast<PCSZ>(nullptr), "Own"}) {
        // The template's title is the one thing that varies: null must fall back to the program's
        // name, while "Own" must survive although FCF_TASKLIST is set in both rounds.
        DLGTEMPLATE t{own, 100, 10, 10, 100, 50, FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU | FCF_TASKLIST, {}};
        HWND dlg = WinCreateDlg(HWND_DESKTOP, client, nullptr, &t, nullptr);
        WinQueryWindowText(dlg, sizeof title, title);
        EXPECT_STREQ(title, own ? own : "controls_tests");
        // The dialog was created without being run, so nothing else ends it before the next round
        // makes another with the same id.
        WinDestroyWindow(dlg);
    }
}

TEST_F(FrameTest, CloseFromTheSystemMenuSavesTheApplicationThenQuits) {
    HWND f = monitor_frame();
    platform::testing::MessageLog log;
    // Both windows are watched because the close crosses between them: the frame gets the command
    // and the close, the client the request to save. The filter then drops mouse, paint and other
    // traffic that would make the sequence brittle.
    log.watch(client);
    log.watch(f);
    log.only({WM_SYSCOMMAND, WM_CLOSE, WM_SAVEAPPLICATION, WM_QUIT});
    HWND sys = WinWindowFromID(f, FID_SYSMENU);
    session.click(sys, 5, 5);
    HWND pull = submenu(sys, SC_SYSMENU);
    ASSERT_TRUE(WinIsWindowVisible(pull));
    click_item(pull, SC_CLOSE);
    // One WinGetMsg call yields one message, so the click must already have run the command and
    // the close, leaving WM_QUIT next in the queue. FALSE is how WinGetMsg reports it.
    QMSG m;
    EXPECT_FALSE(WinGetMsg(session.hab(), &m, 0, 0, 0));  // the quit
    // The save is sent, not posted, so the client has finished storing its state before WM_QUIT
    // enters the queue. Were the order reversed, the loop could end with the state unsaved. The
    // command id is compared only where mp1_short1 is given.
    EXPECT_TRUE(same_sequence(log.records(), {
                                                 {f, WM_SYSCOMMAND, posted | mp1_short1, SC_CLOSE},
                                                 {f, WM_SYSCOMMAND, dispatched | mp1_short1, SC_CLOSE},
                                                 {f, WM_CLOSE, posted},
                                                 {f, WM_CLOSE, dispatched},
                                                 {client, WM_SAVEAPPLICATION, sent},
                                                 {f, WM_QUIT, posted},
                                             }));
}

TEST_F(FrameTest, AltF4AndTheHostsCloseButtonCloseTheFrameToo) {
    HWND f = monitor_frame();
    // The condition never becomes true, so a false result stands for the loop having ended on the
    // quit.
    auto until_quit = [this] { return session.run_until([] { return false; }); };
    session.press(client, VK_F4, mod_alt);
    EXPECT_FALSE(until_quit());
    platform::HostEvent e;
    e.type = platform::HostEvent::close;
    // Host events name a surface, not a window handle, so the frame is traced to its top-level
    // window's surface. The frame is still there after the first quit, because closing posts
    // WM_QUIT and does not destroy it.
    e.surface = platform::core::find_window(f)->top->surface_id;
    session.driver().inject(e);
    EXPECT_FALSE(until_quit());
    // One save for each way of closing. The second close starts after the first quit has been
    // read, so it counts as a new one, unlike two closes waiting in the queue together.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), std::make_pair(ULONG(WM_SAVEAPPLICATION), USHORT(0))), 2);
}

// As PM's frames: the system menu's icon double-clicked is its Close, so
// the client stores its state as for every other close; a dialog takes it
// for Cancel. The first click's pull-down goes with it.
TEST_F(FrameTest, ADoubleClickOnTheSystemMenuIconClosesTheWindow) {
    HWND f = monitor_frame();
    HWND sys = WinWindowFromID(f, FID_SYSMENU);
    HWND pull = submenu(sys, SC_SYSMENU);
    // The first of the two clicks opens the pull-down as a single click does, so the second must
    // both take it down and start the close.
    session.double_click(sys, 5, 5);
    EXPECT_FALSE(WinIsWindowVisible(pull));
    EXPECT_FALSE(session.run_until([] { return false; })) << "no quit";
    // Comparing the whole list also proves that no command reached the client and that the state
    // was saved just once.
    EXPECT_EQ(heard, (std::vector<std::pair<ULONG, USHORT>>{{WM_SAVEAPPLICATION, 0}}));

    // With Close disabled it closes nothing, and leaves no menu open.
    f = monitor_frame();
    sys = WinWindowFromID(f, FID_SYSMENU);
    pull = submenu(sys, SC_SYSMENU);
    // Close sits in the pull-down while the message goes to the system menu itself, so TRUE is
    // needed to search submenus. The second pair is mask and new value: only the disabled bit
    // changes.
    WinSendMsg(sys, MM_SETITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    heard.clear();
    session.double_click(sys, 5, 5);
    session.run_until_idle();
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(WinIsWindowVisible(pull));
    EXPECT_TRUE(WinIsWindowVisible(f));

    // The script is queued beforehand because run_dialog does not return until the dialog has
    // ended; the double-click then happens from inside its loop.
    user.on_window(fixtures::gallery_id).then([&](auto& u, HWND dlg) {
        u.session().double_click(WinWindowFromID(dlg, FID_SYSMENU), 5, 5);
    });
    EXPECT_EQ(run_dialog(fixtures::gallery_id, client), static_cast<ULONG>(DID_CANCEL));
}

// A signal's close and the system menu's, say, both waiting at once.
TEST_F(FrameTest, ClosesThatMeetBeforeTheLoopEndsSaveOnce) {
    HWND f = monitor_frame();
    // Both closes are queued before either is dispatched. WM_QUIT is posted while the first is
    // handled, so the second is already waiting ahead of it and must not make the client save
    // again.
    WinPostMsg(f, WM_CLOSE, nullptr, nullptr);
    WinPostMsg(f, WM_CLOSE, nullptr, nullptr);
    EXPECT_FALSE(session.run_until([] { return false; }));
    EXPECT_EQ(std::count(heard.begin(), heard.end(), std::make_pair(ULONG(WM_SAVEAPPLICATION), USHORT(0))), 1);
}

TEST_F(FrameTest, MinMaxButtonsChangeTheStateWinQueryWindowPosReports) {
    HWND f = monitor_frame();
    HWND mm = WinWindowFromID(f, FID_MINMAX);
    SWP swp{};
    click_item(mm, SC_MAXIMIZE);
    WinQueryWindowPos(f, &swp);
    // SWP_MAXIMIZE in the returned flags is the state under test; the width of 1024 adds that the
    // frame really fills the screen and does not merely claim to.
    EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
    EXPECT_EQ(swp.cx, 1024);
    // The maximise button is a restore button now.
    EXPECT_TRUE(WinSendMsg(mm, MM_QUERYITEMRECT, MPFROM2SHORT(SC_RESTORE, FALSE), &swp));
    click_item(mm, SC_RESTORE);
    WinQueryWindowPos(f, &swp);
    EXPECT_FALSE(swp.fl & (SWP_MAXIMIZE | SWP_MINIMIZE));
    click_item(mm, SC_MINIMIZE);
    WinQueryWindowPos(f, &swp);
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
}

// The window manager changes the state by itself too: its own maximise, a
// restore from the task bar, _NET_WM_STATE. The second button shows Restore
// exactly while the frame is maximised, drawn so, and does what it shows.
TEST_F(FrameTest, TheMaximiseButtonFollowsTheStateWhoeverChangesIt) {
    using platform::SurfaceState;
    // One change of state in a case's history. A button step can only maximise or minimise; going
    // back to normal is told as a host step.
    struct Step {
        bool by_host;  // else by the frame's own buttons
        SurfaceState state;
    };
    // A starting size, a history, and what must hold after it: the command the second button
    // shows, and whether the frame is maximised once that button is clicked.
    struct Case {
        const char* what;
        bool screen_sized;  // the window's normal size is the screen's
        std::vector<Step> steps;
        USHORT shows;
        bool maximized_after_click;
    } cases[] = {
        {"maximised and minimised by the buttons, back from the task bar maximised", false,
         {{false, SurfaceState::maximized}, {false, SurfaceState::minimized}, {true, SurfaceState::maximized}},
         SC_RESTORE, false},
        {"minimised by the host while maximised, back maximised", false,
         {{false, SurfaceState::maximized}, {true, SurfaceState::minimized}, {true, SurfaceState::maximized}},
         SC_RESTORE, false},
        {"maximised by the window manager", false, {{true, SurfaceState::maximized}}, SC_RESTORE, false},
        {"maximised by the window manager at the screen's size already", true, {{true, SurfaceState::maximized}},
         SC_RESTORE, false},
        {"maximised by the button, unmaximised by the window manager", false,
         {{false, SurfaceState::maximized}, {true, SurfaceState::normal}}, SC_MAXIMIZE, true},
        {"maximised and minimised by the buttons, back from the task bar normal", false,
         {{false, SurfaceState::maximized}, {false, SurfaceState::minimized}, {true, SurfaceState::normal}},
         SC_MAXIMIZE, true},
    };
    HWND f = monitor_frame();
    HWND mm = WinWindowFromID(f, FID_MINMAX);
    platform::SurfaceId surface = platform::core::find_window(f)->top->surface_id;
    // Positions count from 0, so 1 is the second button. Its command id tells whether it currently
    // stands for Maximise or Restore.
    auto second_button = [&] { return SHORT1FROMMR(WinSendMsg(mm, MM_ITEMIDFROMPOSITION, MPFROMSHORT(1), nullptr)); };
    auto maximized = [&] { return (WinQueryWindowULong(f, QWL_STYLE) & WS_MAXIMIZED) != 0; };
    // How each button looks, from the frame's own commands.
    std::map<USHORT, std::vector<platform::Pixel>> look;
    // The reference pictures rely on the fresh frame being in its normal state: the first capture
    // shows Maximise, and the click turns the button into Restore for the second.
    look[SC_MAXIMIZE] = session.capture(mm).pixels;
    click_item(mm, SC_MAXIMIZE);
    look[SC_RESTORE] = session.capture(mm).pixels;
    // If the two pictures were equal, the later comparisons would pass whichever button was drawn,
    // so the test stops here.
    ASSERT_TRUE(look[SC_MAXIMIZE] != look[SC_RESTORE]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame is reused and the previous case may have left it maximised. Restoring comes
        // first, so that the size set next is the normal size and not that of a maximised window.
        WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_RESTORE);
        // At 0, 0 and 1024 by 768 the normal window already covers the screen, so maximising
        // changes no measurement. The button must then follow the reported state, not a change of
        // size.
        WinSetWindowPos(f, 0, c.screen_sized ? 0 : 100, c.screen_sized ? 0 : 100, c.screen_sized ? 1024 : 500,
                        c.screen_sized ? 768 : 300, SWP_MOVE | SWP_SIZE);
        session.run_until_idle();
        for (const Step& step : c.steps) {
            if (step.by_host) {
                platform::HostEvent e;
                e.type = platform::HostEvent::state;
                e.surface = surface;
                e.new_state = step.state;
                session.driver().inject(e);
                session.run_until_idle();
                continue;
            }
            USHORT command = step.state == SurfaceState::maximized ? SC_MAXIMIZE : SC_MINIMIZE;
            RECTL r{};
            // The item must exist before it is clicked: once the frame is maximised the second
            // button answers to SC_RESTORE, and a missing item would send the click to some other
            // spot.
            ASSERT_TRUE(WinSendMsg(mm, MM_QUERYITEMRECT, MPFROM2SHORT(command, FALSE), &r)) << command;
            click_item(mm, command);
        }
        EXPECT_EQ(second_button(), c.shows);
        EXPECT_TRUE(session.capture(mm).pixels == look[c.shows]) << "drawn as the other button";
        // Shown command and effect must agree: clicking Restore leaves the frame not maximised,
        // clicking Maximise leaves it maximised, and the button then offers the opposite.
        click_item(mm, c.shows);
        EXPECT_EQ(maximized(), c.maximized_after_click);
        EXPECT_EQ(second_button(), c.maximized_after_click ? SC_RESTORE : SC_MAXIMIZE);
    }
}

TEST_F(FrameTest, ClientThatWantsErasingGetsTheWindowColour) {
    for (bool erase : {true, false}) {
        // Installed before the frame is created, so that its very first erase and paint already
        // get these answers. The reply to WM_ERASEBACKGROUND decides whether the system fills the
        // background.
        client_hook = [&](HWND, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
            if (msg == WM_ERASEBACKGROUND) return handled = true, MRFROMLONG(erase);
            if (msg == WM_PAINT) {
                handled = true;
                // The begin and end pair still matters although nothing is drawn: it validates the
                // area, without which WM_PAINT would keep coming and the queue would not fall
                // idle.
                HPS hps = WinBeginPaint(client, 0, nullptr);  // paints nothing
                WinEndPaint(hps);
            }
            return nullptr;
        };
        HWND f = monitor_frame();
        platform::Surface s = session.capture(client);
        // The window colour is white; left alone the client shows the frame's grey.
        EXPECT_EQ(s.at(s.width / 2, s.height / 2), erase ? 0xFFFFFFu : 0xCCCCCCu) << erase;
        WinDestroyWindow(f);
    }
}

TEST_F(FrameTest, CtrlPlusMinusAndZeroStepTheFramesFontDownToNinePels) {
    HWND f = monitor_frame();
    int changes = 0;
    client_hook = [&](HWND, ULONG msg, MPARAM, MPARAM, bool&) -> MRESULT {
        if (msg == WM_PRESPARAMCHANGED) ++changes;
        return nullptr;
    };
    // Reads the font set on the frame itself. QPF_NOINHERIT shuts out values from owners, so an
    // empty string means that the frame has no font of its own.
    auto font = [&] {
        char buf[64] = "";
        WinQueryPresParam(f, PP_FONTNAMESIZE, 0, nullptr, sizeof buf, buf, QPF_NOINHERIT);
        return std::string(buf);
    };
    session.key(client, 0, '+', mod_ctrl);
    EXPECT_EQ(font(), "14.System Proportional");
    // Two steps down lead from 14 to 10. A further full step would pass the lower limit, so the
    // next press stops at 9 and the one after changes nothing.
    session.key(client, 0, '-', mod_ctrl);
    session.key(client, 0, '-', mod_ctrl);
    EXPECT_EQ(font(), "10.System Proportional");
    session.key(client, 0, '-', mod_ctrl);
    EXPECT_EQ(font(), "9.System Proportional");
    session.key(client, 0, '-', mod_ctrl);
    EXPECT_EQ(font(), "9.System Proportional") << "the smallest step";
    // Ctrl+0 removes the frame's own setting instead of writing a default size, hence the empty
    // string.
    session.key(client, 0, '0', mod_ctrl);
    EXPECT_EQ(font(), "");
    // Seven keys would be too many to count blindly: one plus, three minus that take effect and
    // the reset make 5, while the minus at 9 must send nothing.
    EXPECT_EQ(changes, 5) << "the client hears of each change, and only of changes";
}

TEST_F(FrameTest, MenuByMouseSendsCommandsSystemCommandsAndSkipsSeparators) {
    HWND f = monitor_frame();
    std::vector<ULONG> help;
    // Returning true marks the help request as dealt with. A system command is noted by its id and
    // other help messages as 0, so the final check can tell the two apart.
    platform::controls::set_help_handler(f, [&](HWND, ULONG msg, MPARAM mp1, MPARAM) {
        help.push_back(msg == WM_SYSCOMMAND ? SHORT1FROMMP(mp1) : 0);
        return true;
    });
    // Entries may be named with or without the mnemonic's tilde; the three calls use both forms.
    user.click_menu(f, {"Options", "Preferences..."});
    user.click_menu(f, {"~Help", "~Overview"});
    user.click_menu(f, {"Help", "Product information"});
    // A click on a separator chooses nothing and leaves the menu open.
    HWND bar = WinWindowFromID(f, FID_MENU);
    click_item(bar, 20);
    HWND pull = submenu(bar, 20);
    std::vector<RECTL> rects;
    RECTL first{};
    // The separator has no id to ask for, so it is found through its neighbour. y grows upwards,
    // which puts three pels under yBottom just below the index item.
    WinSendMsg(pull, MM_QUERYITEMRECT, MPFROM2SHORT(SC_HELPINDEX, FALSE), &first);
    session.click(pull, 20, first.yBottom - 3);
    EXPECT_TRUE(WinIsWindowVisible(pull));
    // A click outside every menu leaves menu mode.
    session.click(client, 50, 50);
    EXPECT_FALSE(WinIsWindowVisible(pull));
    // Preferences gives 102 and Product information 104. The overview entry is missing here
    // because it went to the help handler as SC_HELPEXTENDED, and the clicks on the separator and
    // the client added nothing.
    EXPECT_EQ(heard, (std::vector<std::pair<ULONG, USHORT>>{{WM_COMMAND, 102}, {WM_COMMAND, 104}}));
    EXPECT_EQ(help, (std::vector<ULONG>{SC_HELPEXTENDED}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

// Each sequence works typed key by key and typed ahead, all of it told
// before the first key is read: a menu that one key opens takes the next.
TEST_F(FrameTest, MenuByKeyboardTypedSlowlyOrAhead) {
    HWND f = monitor_frame();
    // These two values stand in the place of a character when vk is 0. They cannot be mistaken for
    // one, as the characters in the table are letters.
    constexpr uint32_t alt_down = 1, alt_up = 2;  // vk 0: the Alt key alone, down or up
    struct Case {
        const char* what;
        // A character is packed with its modifiers: the low byte is the character, the bits from 8
        // up the modifiers. So 'h' | (mod_alt << 8) splits back into 'h' and mod_alt in type_keys.
        std::vector<std::pair<uint32_t, uint32_t>> keys;  // vk, mods; vk 0: the char in mods, or Alt
        std::vector<std::pair<ULONG, USHORT>> heard;
        bool maximized_before = false, maximized_after = false;
    };
    // Options lists 103 above 102. Opening it selects the first item, so F10, Down, Enter takes
    // 103 and one more Down takes 102. System menu cases expect no message at the client, because
    // their effect shows in the frame's maximised state.
    const Case cases[] = {
        {"F10, Enter opens Options, Enter takes its first item", {{VK_F10, 0}, {VK_ENTER, 0}, {VK_ENTER, 0}},
         {{WM_COMMAND, 103}}},
        {"F10, Down, Enter", {{VK_F10, 0}, {VK_DOWN, 0}, {VK_ENTER, 0}}, {{WM_COMMAND, 103}}},
        {"Alt alone, Down, Down, Enter", {{0, alt_down}, {0, alt_up}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_ENTER, 0}},
         {{WM_COMMAND, 102}}},
        {"Right moves to Help; Up wraps past the separators", {{VK_F10, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_UP, 0}, {VK_ENTER, 0}},
         {{WM_COMMAND, 104}}},
        {"Alt+H opens Help, H takes Help for help", {{0, 'h' | (mod_alt << 8)}, {0, 'h'}}, {{WM_COMMAND, 21}}},
        {"Alt held, O, Alt let go, P takes Preferences",
         {{0, alt_down}, {0, 'o' | (mod_alt << 8)}, {0, alt_up}, {0, 'p'}}, {{WM_COMMAND, 102}}},
        {"Shift+Esc opens the system menu, R restores", {{VK_ESC, mod_shift}, {0, 'r'}}, {}, true, false},
        {"Shift+Esc opens the system menu, X maximises", {{VK_ESC, mod_shift}, {0, 'x'}}, {}, false, true},
        {"Esc twice leaves without a command", {{VK_F10, 0}, {VK_DOWN, 0}, {VK_ESC, 0}, {VK_ESC, 0}}, {}},
    };
    auto type_keys = [&](const Case& c) {
        for (auto [vk, mods] : c.keys) {
            // Alt alone is tested before characters, since both use vk 0. Going down it is sent
            // with mod_alt set, and coming up with no modifiers.
            if (vk == 0 && (mods == alt_down || mods == alt_up))
                session.key(client, VK_ALT, 0, mods == alt_down ? uint32_t{mod_alt} : 0u, mods == alt_down);
            else if (vk == 0)
                session.chord(client, static_cast<uint8_t>(mods & 0xFF), mods >> 8);
            else
                session.press(client, vk, mods);
        }
    };
    for (bool ahead : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ahead ? ", typed ahead" : ", key by key"));
            // Each case sets its own starting state, as the frame is shared by both passes and
            // earlier cases may have maximised it.
            WinSetWindowPos(f, 0, 0, 0, 0, 0, c.maximized_before ? SWP_MAXIMIZE : SWP_RESTORE);
            session.run_until_idle();
            heard.clear();
            if (ahead)
                session.typed_ahead([&] { type_keys(c); });
            else
                type_keys(c);
            session.run_until_idle();
            EXPECT_EQ(heard, c.heard);
            // Whether a command was chosen or the menu was left with Esc, the focus must be back
            // at the client, or the next case's keys would go astray.
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
            EXPECT_EQ((WinQueryWindowULong(f, QWL_STYLE) & WS_MAXIMIZED) != 0, c.maximized_after);
        }
    }
}

TEST_F(FrameTest, ThePointerAcrossTheBarSwitchesPullDownsOnceOneIsOpen) {
    HWND f = monitor_frame();
    HWND bar = WinWindowFromID(f, FID_MENU);
    HWND options = submenu(bar, 10), help = submenu(bar, 20);
    // Merely passing over the bar must not open a menu; the switching tested below begins only
    // after a click has opened one.
    point_at(bar, 20);  // no pull-down open: nothing opens
    EXPECT_FALSE(WinIsWindowVisible(help));
    click_item(bar, 10);
    ASSERT_TRUE(WinIsWindowVisible(options));
    point_at(bar, 20);
    EXPECT_TRUE(WinIsWindowVisible(help));
    EXPECT_FALSE(WinIsWindowVisible(options));
    // Down into the pull-down and back to its own bar item changes nothing.
    point_at(help, 21);
    // Coming back to the item whose pull-down is open must not be taken for a switch or a toggle
    // that closes it.
    point_at(bar, 20);
    EXPECT_TRUE(WinIsWindowVisible(help));
    point_at(bar, 10);
    EXPECT_TRUE(WinIsWindowVisible(options));
    EXPECT_FALSE(WinIsWindowVisible(help));
    click_item(options, 102);
    // Exactly one command proves that the wandering between menus chose nothing on its way.
    EXPECT_EQ(heard, (std::vector<std::pair<ULONG, USHORT>>{{WM_COMMAND, 102}}));
}

TEST_F(FrameTest, AClickOnADisabledItemKeepsTheMenuOpenAndItsTextReadable) {
    HWND f = monitor_frame();
    HWND bar = WinWindowFromID(f, FID_MENU);
    HWND help = submenu(bar, 20);
    // Sent to the bar with TRUE, so that item 21 is found inside the Help pull-down.
    WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(21, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    click_item(bar, 20);
    click_item(help, 21);
    EXPECT_TRUE(WinIsWindowVisible(help));
    EXPECT_TRUE(heard.empty());
    // Highlighted under the pointer, the greyed text still shows.
    RECTL r{};
    WinSendMsg(help, MM_QUERYITEMRECT, MPFROM2SHORT(21, FALSE), &r);
    platform::Surface s = session.capture(help);
    // Gathers the distinct colours in the item's rectangle. Text drawn in the highlight's own
    // colour would leave just one, so two or more show that it can be told from its background.
    std::set<platform::Pixel> colours;
    for (LONG y = r.yBottom; y < r.yTop; ++y)
        for (LONG x = r.xLeft; x < r.xRight; ++x) colours.insert(s.at(x, y));
    EXPECT_GE(colours.size(), 2u) << "the highlighted disabled item shows no text";
    // The refused click must leave the menu working as well as visible: an enabled item can still
    // be chosen directly.
    click_item(help, 104);
    EXPECT_EQ(heard, (std::vector<std::pair<ULONG, USHORT>>{{WM_COMMAND, 104}}));
}

// The system menu's items, as a letter for each one enabled: Restore, Move,
// Size, miNimize, maXimize, Close.
std::string enabled_system_items(HWND pull) {
    std::string on;
    // The order of this table is the order of the letters in the result, so callers can compare
    // with a plain string. A normal window gives "MSNXC": everything but Restore.
    const std::pair<USHORT, char> items[] = {{SC_RESTORE, 'R'},  {SC_MOVE, 'M'},     {SC_SIZE, 'S'},
                                             {SC_MINIMIZE, 'N'}, {SC_MAXIMIZE, 'X'}, {SC_CLOSE, 'C'}};
    for (auto [id, letter] : items)
        if (WinSendMsg(pull, MM_ISITEMVALID, MPFROM2SHORT(id, FALSE), nullptr)) on += letter;
    return on;
}

TEST_F(FrameTest, TheSystemMenuOffersWhatTheWindowsStateAllows) {
    HWND f = monitor_frame();
    HWND pull = submenu(WinWindowFromID(f, FID_SYSMENU), SC_SYSMENU);
    std::vector<std::string> texts;
    for (USHORT id : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}) {
        // The buffer starts empty for each id, so a missing text shows up as "" and not as the
        // previous item's. The size passed with the id is the limit for the copy.
        char buf[32] = "";
        WinSendMsg(pull, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof buf), buf);
        texts.push_back(buf);
    }
    // The tilde precedes the mnemonic letter that the keyboard tests type, and the tab separates
    // the item's name from its shortcut.
    EXPECT_EQ(texts, (std::vector<std::string>{"~Restore", "~Move", "~Size", "Mi~nimize", "Ma~ximize", "~Close\tAlt+F4"}));
    struct Case {
        const char* what;
        ULONG swp;
        uint32_t vk, mods;  // the key that opens it
        // The letters enabled_system_items should return. A maximised window can be neither moved,
        // sized nor maximised again, leaving "RNC"; a minimised one offers Restore, Maximise and
        // Close.
        const char* enabled;
    } cases[] = {
        {"normal, Alt+Space", SWP_RESTORE, VK_SPACE, mod_alt, "MSNXC"},
        {"maximised, Shift+Esc", SWP_MAXIMIZE, VK_ESC, mod_shift, "RNC"},
        {"minimised, Alt+Space", SWP_MINIMIZE, VK_SPACE, mod_alt, "RXC"},
    };
    for (const Case& c : cases) {
        WinSetWindowPos(f, 0, 0, 0, 0, 0, c.swp);
        session.press(client, c.vk, c.mods);
        EXPECT_TRUE(WinIsWindowVisible(pull)) << c.what;
        EXPECT_EQ(enabled_system_items(pull), c.enabled) << c.what;
        // The first Esc closes the pull-down and the second leaves menu mode, so that the next
        // case's opening key starts from the client again.
        session.press(client, VK_ESC);
        session.press(client, VK_ESC);
        EXPECT_FALSE(WinIsWindowVisible(pull)) << c.what;
    }
}

// Move and Size go to the window manager's own keyboard move and size; a
// disabled one, chosen by its mnemonic, does nothing and leaves the menu open.
TEST_F(FrameTest, MoveAndSizeAreHandedToTheWindowManager) {
    HWND f = monitor_frame();
    HWND pull = submenu(WinWindowFromID(f, FID_SYSMENU), SC_SYSMENU);
    platform::SurfaceId surface = platform::core::find_window(f)->top->surface_id;
    // The letters are the mnemonics of Move and Size. Choosing either must close the menu before
    // the window manager takes over.
    for (char mnemonic : {'m', 's'}) {
        session.press(client, VK_SPACE, mod_alt);
        session.key(client, 0, static_cast<uint8_t>(mnemonic));
        EXPECT_FALSE(WinIsWindowVisible(pull));
    }
    using platform::HostMove;
    // The driver keeps a running list of requests, so both entries appear in the order chosen,
    // each for this frame's surface.
    EXPECT_EQ(session.driver().host_moves(), (std::vector<std::pair<platform::SurfaceId, HostMove>>{
                                                 {surface, HostMove::keyboard_move}, {surface, HostMove::keyboard_size}}));
    WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    session.press(client, VK_SPACE, mod_alt);
    session.key(client, 0, 'm');
    EXPECT_TRUE(WinIsWindowVisible(pull));
    // Still two: Move is disabled while the frame is maximised, so its mnemonic handed nothing on.
    EXPECT_EQ(session.driver().host_moves().size(), 2u);
}

// In a dialog Esc cancels, but Shift+Esc opens the system menu, whose
// Close cancels too; a box without a system menu takes it for Esc.
TEST_F(FrameTest, ShiftEscOpensADialogsSystemMenu) {
    // Called for its client, which owns the dialog and the message box below; the frame itself is
    // not needed.
    monitor_frame();
    std::string enabled;
    user.on_window(fixtures::gallery_id)
        .key(VK_ESC, mod_shift)
        .then([&](auto&, HWND dlg) {
            HWND pull = submenu(WinWindowFromID(dlg, FID_SYSMENU), SC_SYSMENU);
            // The enabled letters are read while the menu is open, and a menu that failed to open
            // leaves a text that cannot match the expected one.
            enabled = WinIsWindowVisible(pull) ? enabled_system_items(pull) : "(not open)";
        })
        .type("c");
    EXPECT_EQ(run_dialog(fixtures::gallery_id, client), static_cast<ULONG>(DID_CANCEL));
    // The dialog's menu offers Move and Close alone, as its frame can be neither sized, minimised
    // nor maximised.
    EXPECT_EQ(enabled, "MC");
    user.on_box("Sure?").key(VK_ESC, mod_shift);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Sure?", "Orvane", 1, MB_OKCANCEL), static_cast<ULONG>(MBID_CANCEL));
}

TEST_F(FrameTest, ADoubleClickOnTheTitleBarMaximisesAndASecondRestores) {
    HWND f = monitor_frame();
    HWND title = WinWindowFromID(f, FID_TITLEBAR);
    SWP before{}, swp{};
    WinQueryWindowPos(f, &before);
    // No time is advanced between the two clicks, so the test's clock leaves them close enough to
    // count as a double-click.
    auto double_click = [&] {
        session.click(title, 40, 8);
        session.click(title, 40, 8);
        WinQueryWindowPos(f, &swp);
    };
    double_click();
    EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
    EXPECT_EQ(swp.cx, 1024);
    double_click();
    EXPECT_FALSE(swp.fl & SWP_MAXIMIZE);
    // The exact position and size from before must return, not just a state that is no longer
    // maximised.
    EXPECT_EQ(std::tie(swp.x, swp.y, swp.cx, swp.cy), std::tie(before.x, before.y, before.cx, before.cy));
    // Clicks far enough apart in time are two clicks.
    session.click(title, 40, 8);
    session.advance(1000);
    session.click(title, 40, 8);
    WinQueryWindowPos(f, &swp);
    EXPECT_FALSE(swp.fl & SWP_MAXIMIZE);
}

TEST_F(FrameTest, ADialogsTitleBarIgnoresADoubleClick) {
    monitor_frame();
    SWP swp{};
    user.on_window(fixtures::gallery_id)
        .then([&](auto& u, HWND dlg) {
            HWND title = WinWindowFromID(dlg, FID_TITLEBAR);
            u.session().click(title, 40, 8);
            u.session().click(title, 40, 8);
            // Read inside the script, while the dialog still exists; once run_dialog has returned
            // there is no window left to ask.
            WinQueryWindowPos(dlg, &swp);
        })
        .press("Cancel");
    run_dialog(fixtures::gallery_id, client);
    EXPECT_FALSE(swp.fl & (SWP_MAXIMIZE | SWP_MINIMIZE));
}

// The host is asked to take a drag once the pointer has moved a few pels;
// the headless one has no window manager, so the title bar moves the frame
// itself. A maximised frame stays put.
TEST_F(FrameTest, DraggingTheTitleBarMovesTheFrameOnceThePointerMoves) {
    HWND f = monitor_frame();
    HWND title = WinWindowFromID(f, FID_TITLEBAR);
    platform::SurfaceId surface = platform::core::find_window(f)->top->surface_id;
    SWP start{}, swp{};
    WinQueryWindowPos(f, &start);
    // Time is advanced first, so that a press soon after the previous drag is not taken as the
    // second half of a double-click, which would maximise the frame.
    auto drag = [&](int dx, int dy) {
        session.advance(1000);
        session.mouse_down(title, 40, 8);
        session.mouse_move(title, 40 + dx, 8 + dy);
        session.mouse_up(title, 40 + dx, 8 + dy);
        WinQueryWindowPos(f, &swp);
    };
    // Two pels across and one up stay within the tolerance, so neither the frame moves nor is the
    // host asked.
    drag(2, 1);
    EXPECT_EQ(std::tie(swp.x, swp.y), std::tie(start.x, start.y)) << "a click that wobbles is no drag";
    EXPECT_TRUE(session.driver().host_moves().empty());
    drag(30, -20);
    EXPECT_EQ(std::tie(swp.x, swp.y), std::make_tuple(start.x + 30, start.y - 20));
    // One request in total, made by the longer drag. The frame then moves by the pointer's own
    // distance, 30 to the right and 20 down, as y grows upwards.
    EXPECT_EQ(session.driver().host_moves(),
              (std::vector<std::pair<platform::SurfaceId, platform::HostMove>>{{surface, platform::HostMove::drag}}));
    WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    // Maximising changes the position, so the reference point is read again before checking that
    // the drag leaves it alone.
    WinQueryWindowPos(f, &start);
    drag(30, -20);
    EXPECT_EQ(std::tie(swp.x, swp.y), std::tie(start.x, start.y));
}

}  // namespace
