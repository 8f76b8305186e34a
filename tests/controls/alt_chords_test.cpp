// Alt chords in dialogs and boxes: Alt+letter, Alt+F4, and Alt alone.
#include "controls/menu.h"
#include "controls_fixture.h"
#include "core/window.h"

using namespace controls_test;
using platform::mod_alt;

namespace {

class ChordTest : public ControlsTest {
protected:
    HWND focus() const { return WinQueryFocus(HWND_DESKTOP); }
    USHORT focus_id() const { return WinQueryWindowUShort(focus(), QWS_ID); }
    // Whether the menu is in menu mode or has an item highlighted.
    static bool highlighted(HWND menu) {
        const auto& m = platform::controls::state_of<platform::controls::MenuState>(menu);
        return m.mode || m.selected >= 0;
    }
};

// Alt+letter acts on its control and nothing else: letting Alt go after
// it never arms the system menu, so Space and Tab work on at once.
TEST_F(ChordTest, AltLetterActsOnItsControlOnly) {
    main_window();
    struct Case {
        const char* what;
        uint8_t letter;
        USHORT focus_after;
        bool repeat_checked;  // after the chord and a Space
    };
    const Case cases[] = {
        {"a check box's mnemonic checks it; Space takes it back", 'r', 13, false},
        {"a text's mnemonic moves to the field after it; Space types", 'n', 11, false},
        {"an upper-case letter is the same mnemonic", 'R', 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.on_window(fixtures::gallery_id).then([&](auto& u, HWND dlg) {
            HWND sys = WinWindowFromID(dlg, FID_SYSMENU);
            u.hold_and_press(dlg, mod_alt, 0, c.letter);
            EXPECT_EQ(focus_id(), c.focus_after);
            EXPECT_FALSE(highlighted(sys));
            u.key(dlg, VK_SPACE);
            EXPECT_EQ(u.checked(dlg, 13), c.repeat_checked);
            u.key(dlg, VK_TAB);
            EXPECT_NE(focus_id(), c.focus_after) << "Tab moves on";
            EXPECT_FALSE(highlighted(sys));
        }).key(VK_ESC);
        EXPECT_EQ(run_dialog(fixtures::gallery_id, client), static_cast<ULONG>(DID_CANCEL));
    }
    // Alt alone still opens the system menu, and alone again leaves it.
    user.on_window(fixtures::gallery_id).then([&](auto& u, HWND dlg) {
        HWND field = focus();
        HWND sys = WinWindowFromID(dlg, FID_SYSMENU);
        u.key(dlg, VK_ALT);
        EXPECT_EQ(focus(), sys);
        u.key(dlg, VK_ALT);
        EXPECT_EQ(focus(), field);
        EXPECT_FALSE(highlighted(sys));
    }).key(VK_ESC);
    run_dialog(fixtures::gallery_id, client);
}

// Alt+F4 closes a box or a dialog; the Alt let go afterwards reaches the
// owner, whose action bar must not take it for Alt alone. A window
// manager may take the F4 itself and close the window, then tell of the
// Alt still held once the owner has the keyboard.
TEST_F(ChordTest, AltF4OnABoxOrDialogLeavesNoMenuHighlightedInTheOwner) {
    PlatformRegisterMenu(1, fixtures::monitor_menu);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TestClient", "Orvane", 0, 0, 1, &client);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);
    session.run_until_idle();
    HWND bar = WinWindowFromID(frame, FID_MENU);
    // What comes while the box or dialog is open, then what comes after it
    // has gone, once its loop has ended.
    struct Way {
        const char* what;
        std::function<void(HWND)> in_modal;
        std::function<void()> after;
    };
    const Way ways[] = {
        {"the program takes Alt+F4",
         [&](HWND modal) {
             session.key(modal, VK_ALT, 0, mod_alt, true);
             session.key(modal, VK_F4, 0, mod_alt, true);
         },
         [&] {
             session.key(frame, VK_F4, 0, mod_alt, false);
             session.key(frame, VK_ALT, 0, 0, false);
         }},
        {"the window manager takes Alt+F4",
         [&](HWND modal) {
             session.key(modal, VK_ALT, 0, mod_alt, true);
             platform::HostEvent e;
             e.type = platform::HostEvent::close;
             e.surface = platform::core::find_window(modal)->top->surface_id;
             session.driver().inject(e);
             session.run_until_idle();
         },
         [&] {
             session.host_focus(frame);
             session.key(frame, VK_ALT, 0, mod_alt, true);
             session.key(frame, VK_ALT, 0, 0, false);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        user.on_box("Sure?").then([&](auto&, HWND box) { way.in_modal(box); });
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Sure?", "Orvane", 1, MB_OKCANCEL),
                  static_cast<ULONG>(MBID_CANCEL));
        way.after();
        EXPECT_FALSE(highlighted(bar));
        EXPECT_EQ(focus(), client);

        user.on_window(fixtures::gallery_id).then([&](auto&, HWND dlg) { way.in_modal(dlg); });
        EXPECT_EQ(run_dialog(fixtures::gallery_id, client), static_cast<ULONG>(DID_CANCEL));
        way.after();
        EXPECT_FALSE(highlighted(bar));
        EXPECT_EQ(focus(), client);
    }
    // Nor does an Alt the host tells again as the keyboard arrives, after
    // its release was seen.
    session.key(frame, VK_ALT, 0, mod_alt, true);
    session.key(frame, VK_ALT, 0, 0, false);
    session.press(client, VK_ESC);
    session.host_focus(frame);
    session.key(frame, VK_ALT, 0, mod_alt, true, true);
    session.key(frame, VK_ALT, 0, 0, false);
    EXPECT_FALSE(highlighted(bar));
    // Alt alone in the main window still enters the action bar.
    session.press(client, VK_ALT);
    EXPECT_TRUE(highlighted(bar));
    session.press(client, VK_ESC);
}

}  // namespace
