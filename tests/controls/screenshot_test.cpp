// Screenshots of a dialog and of each kind of message box, written as PNG
// files for a person to look at, with the invariants a picture must keep.
#include "controls_fixture.h"
#include "core/surface.h"

using namespace controls_test;

namespace {

// Whether a window's picture has pels of this colour.
bool shows(const platform::Surface& s, platform::Pixel p) {
    // An exact match on a single pel is enough, so this tells that something was drawn in the
    // colour, not where or how much.
    for (platform::Pixel q : s.pixels)
        if (q == p) return true;
    return false;
}

constexpr platform::Pixel black = 0x000000, white = 0xFFFFFF, title_blue = 0x000080;

TEST_F(ControlsTest, ScreenshotsOfDialogsShowTitleTextAndControls) {
    main_window();
    for (ULONG id : {fixtures::drive_limits_id, fixtures::destination_id, fixtures::gallery_id}) {
        // The callback runs while run_dialog below is waiting in the dialog; it keeps its own copy
        // of the id.
        user.on_window(id).then([&, id](auto& u, HWND dlg) {
            // Gives the gallery some text, a checked button and a moved focus, so that its picture
            // shows more than the initial state.
            if (id == fixtures::gallery_id) {
                u.set_text(dlg, 11, "Orvane");
                u.check(dlg, "Repeat");
                u.key(dlg, VK_TAB);
            }
            if (id == fixtures::drive_limits_id) u.check(dlg, "C:");
            // Lets the paints that these changes left waiting take place; captured earlier, the
            // picture could show the old state.
            session.run_until_idle();
            platform::Surface s = session.capture(dlg);
            EXPECT_TRUE(session.screenshot(dlg, shot_path("dialog_" + std::to_string(id))));
            EXPECT_TRUE(shows(s, title_blue)) << "an active title bar";
            EXPECT_TRUE(shows(s, black)) << "text";
            EXPECT_TRUE(shows(s, white)) << "fields and bevels";
            // Ends the dialog so that run_dialog returns and the loop can go on to the next one.
            WinDismissDlg(dlg, 1);
        });
        run_dialog(id, client);
    }
}

TEST_F(ControlsTest, ScreenshotsOfEachMessageBox) {
    main_window();
    struct Case {
        const char* name;
        const char* text;
        ULONG style;
    };
    const Case cases[] = {
        {"ok", "Installation canceled by operator!", MB_OK},
        {"question", "Save current settings?", MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE},
        {"exclamation", "Remaining space on drive C is 1234K", MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL | MB_MOVEABLE},
        {"hand", "Failed to load help manager", MB_OK | MB_ICONHAND},
        {"okcancel_long",
         "A longer message that has to be wrapped over more than one line, so that the box stays a readable width "
         "on any desktop and nothing is cut off at its edge.",
         MB_OKCANCEL | MB_ICONASTERISK | MB_HELP},
    };
    for (const Case& c : cases) {
        // The box is found by its text, which differs from case to case. The action is queued
        // first because WinMessageBox blocks.
        user.on_box(c.text).then([&](auto&, HWND box) {
            session.run_until_idle();
            // The short name makes the file name, so the first case is written as box_ok.
            EXPECT_TRUE(session.screenshot(box, shot_path(std::string("box_") + c.name)));
            platform::Surface s = session.capture(box);
            EXPECT_TRUE(shows(s, black));
            // Closes each box with the same result whatever its buttons are. Even the MB_YESNO
            // box, which has no OK button, returns MBID_OK, so one check serves every case.
            WinDismissDlg(box, MBID_OK);
        });
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, c.text, "Orvane", 105, c.style), static_cast<ULONG>(MBID_OK));
    }
}

}  // namespace
