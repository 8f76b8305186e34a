// Focus and activation around modal windows, with the host's window
// manager doing what window managers do: giving the keyboard to the owner
// of a box that has just closed, or to a window the user clicks or drags
// while a modal window blocks it.
#include "controls_fixture.h"
#include "core/window.h"
#include "gpi/colors.h"

using namespace controls_test;

namespace {

platform::SurfaceId surface(HWND hwnd) { return platform::core::find_window(hwnd)->top->surface_id; }

class FocusTest : public ControlsTest {
protected:
    // Whether the frame's title bar is drawn in the active colours.
    bool title_active(HWND frame) {
        session.run_until_idle();
        platform::Surface s = session.capture(WinWindowFromID(frame, FID_TITLEBAR));
        return s.at(2, 2) == platform::gpi::sys_color(SYSCLR_ACTIVETITLE);
    }
    HWND focus() const { return WinQueryFocus(HWND_DESKTOP); }
};

// The gallery's entry field holds "ab", the caret at its end, when the box
// or the nested dialog opens; after it has gone the window manager gives
// the keyboard to the main window, and the key typed there must still
// reach the field.
TEST_F(FocusTest, FocusComesBackAfterABoxOrANestedDialog) {
    HWND frame = main_window();
    enum class Opens { question_on_ok, box_on_help, dialog_on_help };
    Opens opens = Opens::question_on_ok;
    dialog_hook = [&](HWND dlg, ULONG msg, MPARAM mp1, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK && opens == Opens::question_on_ok) {
            handled = WinMessageBox(HWND_DESKTOP, dlg, "Keep these settings?", "Demo", 105, MB_YESNO) != MBID_YES;
        } else if (msg == WM_HELP) {
            handled = true;
            if (opens == Opens::box_on_help) WinMessageBox(HWND_DESKTOP, dlg, "Help was asked for.", "Help", 1, MB_OK);
            if (opens == Opens::dialog_on_help) WinDlgBox(HWND_DESKTOP, dlg, WinDefDlgProc, 0, fixtures::destination_id, 0);
        }
        return nullptr;
    };
    struct Case {
        const char* what;
        Opens opens;
        uint32_t vk;  // what opens it
        std::function<void()> answer;
    };
    const Case cases[] = {
        {"Enter, then No in the question by mouse", Opens::question_on_ok, VK_NEWLINE,
         [&] { user.on_box("Keep these").press("No"); }},
        {"F1, then Enter in the help box", Opens::box_on_help, VK_F1, [&] { user.on_box("Help was").key(VK_NEWLINE); }},
        {"F1, then Esc in a nested dialog", Opens::dialog_on_help, VK_F1,
         [&] { user.on_window(fixtures::destination_id).key(VK_ESC); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opens = c.opens;
        c.answer();
        user.on_window(fixtures::gallery_id).then([&](auto& u, HWND dlg) {
            u.set_text(dlg, 11, "ab");
            HWND field = focus();
            u.key(dlg, c.vk);
            EXPECT_EQ(focus(), field);
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dlg);
            session.host_focus(frame);
            session.type(frame, "c");
            EXPECT_EQ(u.text_of(dlg, 11), "abc");
            EXPECT_EQ(focus(), field);
            EXPECT_TRUE(title_active(dlg));
            EXPECT_FALSE(title_active(frame));
            EXPECT_EQ(session.driver().stacking().front(), surface(dlg));
        }).key(VK_ESC);
        EXPECT_EQ(run_dialog(fixtures::gallery_id, client), static_cast<ULONG>(DID_CANCEL));
        EXPECT_EQ(user.answers_left(), 0);
    }
    // And once the dialog has gone the main window has the focus back.
    EXPECT_EQ(focus(), client);
    EXPECT_TRUE(title_active(frame));
}

// A click on a window that a modal window blocks brings the innermost
// modal window forward, its focus where it was and its title active.
TEST_F(FocusTest, AClickOnABlockedWindowBringsTheModalWindowForward) {
    HWND frame = main_window();
    user.on_window(fixtures::gallery_id).then([&](auto& u, HWND dlg) {
        u.set_text(dlg, 11, "ab");
        HWND field = focus();
        session.host_focus(frame);  // a click-to-focus window manager first
        session.click(client, 30, 30);
        EXPECT_EQ(focus(), field);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dlg);
        EXPECT_EQ(session.driver().stacking().front(), surface(dlg));
        EXPECT_TRUE(title_active(dlg));
        EXPECT_FALSE(title_active(frame));
        session.type(dlg, "c");
        EXPECT_EQ(u.text_of(dlg, 11), "abc");

        // With a box open over the dialog, the box is the one.
        user.on_box("Sure?").then([&](auto& u2, HWND box) {
            HWND yes = focus();
            session.host_focus(dlg);
            session.click(client, 30, 30);
            EXPECT_EQ(focus(), yes);
            EXPECT_EQ(session.driver().stacking().front(), surface(box));
            EXPECT_TRUE(title_active(box));
            u2.press(box, "No");
        });
        WinMessageBox(HWND_DESKTOP, dlg, "Sure?", "Demo", 1, MB_YESNO);
        EXPECT_EQ(focus(), field);
    }).key(VK_ESC);
    run_dialog(fixtures::gallery_id, client);
}

// While a system-modal box is up, no other window of the program becomes
// active: not by the window manager's drag, nor by the platform's own.
TEST_F(FocusTest, DraggingAWindowASystemModalBoxBlocksLeavesItInactive) {
    HWND frame = main_window();
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND other = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TestClient", "Other", 0, 0, 0, nullptr);
    WinSetWindowPos(other, HWND_TOP, 600, 100, 300, 200, SWP_MOVE | SWP_SIZE);
    session.run_until_idle();
    HWND before = focus();
    user.on_window(106).then([&](auto& u, HWND box) {
        HWND ok = focus();
        // The window manager: the press on the title bar focuses the window,
        // the drag moves it.
        session.host_focus(other);
        session.host_move(other, 620, 120);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), box);
        EXPECT_EQ(focus(), ok);
        EXPECT_FALSE(title_active(other));
        EXPECT_FALSE(title_active(frame));
        EXPECT_TRUE(title_active(box));
        EXPECT_EQ(session.driver().stacking().front(), surface(box));
        // Without a window manager the title bar is ours to drag.
        HWND title = WinWindowFromID(other, FID_TITLEBAR);
        session.mouse_down(title, 20, 5);
        session.mouse_move(title, 60, 5);
        session.mouse_up(title, 60, 5);
        SWP swp{};
        WinQueryWindowPos(other, &swp);
        EXPECT_EQ(swp.x, 620);
        EXPECT_FALSE(title_active(other));
        EXPECT_TRUE(title_active(box));
        u.key(box, VK_NEWLINE);
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Remaining space on drive C is 10K", "Orvane", 106,
                            MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL | MB_MOVEABLE),
              static_cast<ULONG>(MBID_OK));
    EXPECT_EQ(focus(), before);
}

}  // namespace
