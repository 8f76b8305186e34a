// The dialog manager: building from templates, modality, keys, results.
#include <vector>

#include "controls/help_hook.h"
#include "controls/look.h"
#include "core/window.h"
#include "controls_fixture.h"

using namespace controls_test;
using platform::mod_alt;
using platform::mod_shift;

namespace {

FONTMETRICS default_metrics(HWND any) {
    FONTMETRICS fm{};
    HPS hps = WinGetPS(any);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return fm;
}

TEST_F(ControlsTest, DialogUnitsBecomePelsByTheDialogFontsMetrics) {
    HWND frame = main_window();
    FONTMETRICS fm = default_metrics(frame);
    // A width of 0 would turn every expected width below into borders and margins alone, so the
    // test stops here.
    ASSERT_GT(fm.lAveCharWidth, 0);
    // Positions are copied out while the dialog is open, since its windows are gone once
    // run_dialog returns.
    struct Seen {
        SWP entry{}, ok{}, dlg{};
    } seen;
    user.on_window(fixtures::gallery_id).then([&](auto&, HWND dlg) {
        WinQueryWindowPos(WinWindowFromID(dlg, 11), &seen.entry);
        WinQueryWindowPos(WinWindowFromID(dlg, DID_OK), &seen.ok);
        WinQueryWindowPos(dlg, &seen.dlg);
        // 7 is passed only here, so getting it back shows that the dismissal value itself is
        // returned.
        WinDismissDlg(dlg, 7);
    });
    EXPECT_EQ(run_dialog(fixtures::gallery_id, client), 7u);
    LONG cw = fm.lAveCharWidth, ch = fm.lMaxBaselineExt;
    int border = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    // Entry field 11 at (50, 80) size 100 × 10, its margin around that;
    // OK 51 × 14.
    int margin = platform::controls::look::field_margin;
    // A horizontal unit is a quarter of the average character width, a vertical one an eighth of
    // the line height. With a width of 6, x 50 gives 50 * 6 / 4 = 75 pels; multiplying first
    // matters, as 6 / 4 alone would round to 1. The margin grows outward, so it is taken off the
    // position once and added to the size twice.
    EXPECT_EQ(seen.entry.x, border + 50 * cw / 4 - margin);
    EXPECT_EQ(seen.entry.y, border + 80 * ch / 8 - margin);
    EXPECT_EQ(seen.entry.cx, 100 * cw / 4 + 2 * margin);
    EXPECT_EQ(seen.entry.cy, 10 * ch / 8 + 2 * margin);
    EXPECT_EQ(seen.ok.cx, 51 * cw / 4);
    EXPECT_EQ(seen.ok.cy, 14 * ch / 8);
    // The template's size is the interior; border and title bar come around it.
    EXPECT_EQ(seen.dlg.cx, 200 * cw / 4 + 2 * border);
    // The title bar adds to the height only; the border counts on both sides.
    EXPECT_EQ(seen.dlg.cy, 100 * ch / 8 + 2 * border + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
}

TEST_F(ControlsTest, InitDlgGetsTheCreateParamsAndTheFocusGoesToTheFirstTabStop) {
    HWND frame = main_window();
    int params = 42;
    PVOID seen_params = nullptr;
    HWND seen_focus_arg = 0, focus_after = 0;
    dialog_hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, bool&) -> MRESULT {
        // mp1 names the window due to get the focus, mp2 carries the caller's pointer. The hook
        // only looks, so normal handling goes on.
        if (msg == WM_INITDLG) seen_params = mp2, seen_focus_arg = HWNDFROMMP(mp1);
        return nullptr;
    };
    user.on_window(fixtures::destination_id).then([&](auto&, HWND dlg) {
        focus_after = WinQueryFocus(HWND_DESKTOP);
        EXPECT_EQ(focus_after, WinWindowFromID(dlg, 101));
    }).key(VK_ESC);
    EXPECT_EQ(run_dialog(fixtures::destination_id, client, &params), static_cast<ULONG>(DID_CANCEL));
    // The address is compared, not the 42 behind it: the pointer must come through unchanged.
    EXPECT_EQ(seen_params, &params);
    EXPECT_EQ(seen_focus_arg, focus_after);
    (void)frame;
}

TEST_F(ControlsTest, OwnerIsDisabledWhileTheDialogIsOpenAndEnabledAfter) {
    HWND frame = main_window();
    // Both start as true, so a hook or answer that never ran fails the checks below.
    bool enabled_during = true, enabled_in_init = true;
    dialog_hook = [&](HWND, ULONG msg, MPARAM, MPARAM, bool&) -> MRESULT {
        // Reading the state during WM_INITDLG pins down the order: the owner is disabled before
        // the dialog procedure gets to set up.
        if (msg == WM_INITDLG) enabled_in_init = WinIsWindowEnabled(frame);
        return nullptr;
    };
    user.on_window(fixtures::gallery_id).then([&](auto&, HWND) { enabled_during = WinIsWindowEnabled(frame); })
        .press("Cancel");
    EXPECT_EQ(run_dialog(fixtures::gallery_id, client), static_cast<ULONG>(DID_CANCEL));
    EXPECT_FALSE(enabled_in_init);
    EXPECT_FALSE(enabled_during);
    // The dialog was given the client as owner, yet it is the frame around it that is disabled and
    // enabled again.
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

TEST_F(ControlsTest, DefaultAndCancelKeysAndClosing) {
    HWND frame = main_window();
    struct Case {
        const char* what;
        std::function<void(platform::testing::Answer&)> act;
        ULONG result;
    };
    const Case cases[] = {
        {"Enter presses the default button", [](auto& a) { a.key(VK_ENTER); }, DID_OK},
        {"Enter on a focused push button presses it",
         [](auto& a) { a.key(VK_TAB).key(VK_TAB).key(VK_ENTER); }, DID_CANCEL},
        {"Esc cancels", [](auto& a) { a.key(VK_ESC); }, DID_CANCEL},
        {"Alt+F4 cancels", [](auto& a) { a.key(VK_F4, mod_alt); }, DID_CANCEL},
        {"the host's close button cancels",
         [this](auto& a) {
             // The surface exists only while the dialog is open, so its id is looked up inside the
             // answer. The close event then enters through the driver, as one from the host would.
             a.then([this](auto&, HWND dlg) {
                 platform::HostEvent e;
                 e.type = platform::HostEvent::close;
                 e.surface = platform::core::find_window(dlg)->top->surface_id;
                 session.driver().inject(e);
             });
         },
         DID_CANCEL},
    };
    for (const Case& c : cases) {
        // Queues the keys for the dialog that the next line opens; each case gets a fresh one.
        c.act(user.on_window(fixtures::destination_id));
        EXPECT_EQ(run_dialog(fixtures::destination_id, client), c.result) << c.what;
    }
    (void)frame;
}

TEST_F(ControlsTest, MissingTemplateGivesDidErrorAndLeavesTheOwnerAlone) {
    HWND frame = main_window();
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client, TestDlgProc, 0, 4711, nullptr), static_cast<ULONG>(DID_ERROR));
    // With no dialog there would be nothing to enable the owner again, so a failed load must not
    // leave it disabled.
    EXPECT_TRUE(WinIsWindowEnabled(frame));
}

TEST_F(ControlsTest, TabOrderFollowsTheTemplateAndSkipsTexts) {
    main_window();
    std::vector<ULONG> order;
    user.on_window(fixtures::drive_limits_id).then([&](auto& u, HWND dlg) {
        for (int i = 0; i < 50; ++i) {
            // Recorded before the Tab, so the first entry is the control that had the focus at
            // opening.
            order.push_back(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID));
            u.key(dlg, VK_TAB);
        }
        // Shift+Tab walks back.
        u.key(dlg, VK_TAB, mod_shift);
        // Fifty Tabs from stop 0 lead to stop 50; one step back is stop 49, the last one the loop
        // recorded.
        order.push_back(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID));
    }).key(VK_ESC);
    run_dialog(fixtures::drive_limits_id, client);
    std::vector<ULONG> want;
    // The first six rows alternate between the two columns: 201, 301, 202, 302 and so on. After
    // the buttons, each later block runs down one column and then the other.
    for (int n = 0; n < 6; ++n) want.push_back(201 + n), want.push_back(301 + n);
    want.insert(want.end(), {1, 2, 998});
    for (int n = 6; n < 20; ++n) want.push_back(201 + n);
    for (int n = 6; n < 20; ++n) want.push_back(301 + n);
    for (int n = 20; n < 26; ++n) want.push_back(201 + n);
    for (int n = 20; n < 26; ++n) want.push_back(301 + n);
    // 12 + 3 + 14 + 14 + 6 + 6 stops. Fifty Tabs stay short of the 55, so the walk never wraps.
    ASSERT_EQ(want.size(), 55u);
    std::vector<ULONG> expected(want.begin(), want.begin() + 50);
    // want[49] is 321: 49 stops come before it, the last of them 226.
    expected.push_back(want[49]);
    EXPECT_EQ(order, expected);
}

TEST_F(ControlsTest, ArrowsMoveWithinAGroupAndMnemonicsReachTheirControls) {
    main_window();
    std::vector<ULONG> focus;
    bool repeat_checked = false;
    user.on_window(fixtures::gallery_id).then([&](auto& u, HWND dlg) {
        auto now = [] { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); };
        session.key(dlg, 0, 'n', mod_alt);
        focus.push_back(now());  // the text's mnemonic: the entry field after it
        // Alt+R does two things at once: it moves the focus to check box 13 and toggles it, which
        // the next two lines record.
        session.key(dlg, 0, 'r', mod_alt);
        focus.push_back(now());
        repeat_checked = u.checked(dlg, 13);
        u.key(dlg, VK_DOWN);
        focus.push_back(now());  // 13 and 14 are one group
        u.key(dlg, VK_DOWN);
        focus.push_back(now());  // and it wraps within it
    }).key(VK_ESC);
    run_dialog(fixtures::gallery_id, client);
    EXPECT_EQ(focus, (std::vector<ULONG>{11, 13, 14, 13}));
    EXPECT_TRUE(repeat_checked);
}

TEST_F(ControlsTest, HelpKeyAndHelpButtonReachTheFramesHelpHandler) {
    HWND frame = main_window();
    std::vector<std::pair<HWND, ULONG>> asked;
    platform::controls::set_help_handler(frame, [&](HWND asking, ULONG msg, MPARAM mp1, MPARAM) {
        // Any message other than WM_HELP is noted as 0, which matches neither expected id.
        asked.push_back({asking, msg == WM_HELP ? SHORT1FROMMP(mp1) : 0u});
        return true;
    });
    HWND dlg_seen = 0;
    user.on_window(fixtures::gallery_id).then([&](auto& u, HWND dlg) {
        dlg_seen = dlg;
        u.key(dlg, VK_F1);
        u.press(dlg, "Help");
    }).key(VK_ESC);
    run_dialog(fixtures::gallery_id, client);
    ASSERT_EQ(asked.size(), 2u);
    // The handler belongs to the frame, but the window it is told of is the dialog.
    EXPECT_EQ(asked[0], std::make_pair(dlg_seen, 11u));   // F1 names the focus control
    EXPECT_EQ(asked[1], std::make_pair(dlg_seen, 998u));  // the help button itself
}

TEST_F(ControlsTest, TimersKeepTickingWhileADialogIsOpen) {
    main_window();
    int ticks = 0;
    client_hook = [&](HWND, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_TIMER) ++ticks, handled = true;
        return nullptr;
    };
    WinStartTimer(session.hab(), client, 1, 1000);
    int ticks_at_open = -1;
    user.on_window(fixtures::gallery_id).then([&](auto&, HWND dlg) {
        // Ticks that came before the dialog opened are not counted: 5000 ms at one tick per 1000
        // must add exactly 5 to this.
        ticks_at_open = ticks;
        session.advance(5000);
        WinDismissDlg(dlg, 1);
    });
    run_dialog(fixtures::gallery_id, client);
    EXPECT_EQ(ticks - ticks_at_open, 5);
}

TEST_F(ControlsTest, QuitPostedInADialogEndsItAndThenTheOuterLoop) {
    main_window();
    int after_quit = 0;
    client_hook = [&](HWND, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_USER + 1) ++after_quit, handled = true;
        return nullptr;
    };
    user.on_window(fixtures::gallery_id).then([&](auto&, HWND) {
        // The quit is posted ahead of WM_USER + 1, so that message is still waiting when the quit
        // is met.
        WinPostMsg(client, WM_QUIT, nullptr, nullptr);
        WinPostMsg(client, WM_USER + 1, nullptr, nullptr);
    });
    ULONG result = 0;
    bool returned = false;
    // inner is a copy of the counting hook, taken before the assignment replaces it; a reference
    // would make the new hook call itself without end.
    client_hook = [&, inner = client_hook](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, bool& handled) -> MRESULT {
        if (msg == WM_USER) {
            handled = true;
            // Runs inside the dispatch of WM_USER, so the dialog's message loop is nested in the
            // loop below.
            result = WinDlgBox(HWND_DESKTOP, client, TestDlgProc, 0, fixtures::gallery_id, nullptr);
            returned = true;
            return nullptr;
        }
        return inner(h, msg, mp1, mp2, handled);
    };
    WinPostMsg(client, WM_USER, nullptr, nullptr);
    // WinGetMsg returns false on WM_QUIT, so this loop ends only if the quit that closed the
    // dialog reaches it as well.
    QMSG m;
    while (WinGetMsg(session.hab(), &m, 0, 0, 0)) WinDispatchMsg(session.hab(), &m);
    EXPECT_TRUE(returned);
    // Nobody pressed a button: a dialog ended by a quit reports DID_CANCEL.
    EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
    EXPECT_EQ(after_quit, 0);  // what came after the quit is not run
}

}  // namespace
