// The default push button: the one Enter presses, and the one drawn with
// the default emphasis, follows the focus.
#include "controls_fixture.h"
#include "gpi/colors.h"

using namespace controls_test;
using platform::mod_shift;

namespace {

class DefaultButtonTest : public ControlsTest {
protected:
    // The default emphasis is a second dark outline inside the first.
    bool drawn_default(HWND button) {
        session.run_until_idle();
        platform::Surface s = session.capture(button);
        return s.at(1, s.height / 2) == platform::gpi::sys_color(SYSCLR_BUTTONDEFAULT);
    }
};

// The push button with the focus is the one drawn as the default and the
// one Enter presses; with the focus elsewhere it is the BS_DEFAULT one.
TEST_F(DefaultButtonTest, FollowsTheFocusAsEnterDoes) {
    main_window();
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> keys;  // vk, mods
        ULONG drawn_default;
        ULONG enter_gives;
    };
    const Case cases[] = {
        {"the entry field: OK", {}, DID_OK, DID_OK},
        {"Cancel", {{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}}, DID_CANCEL, DID_CANCEL},
        {"OK itself", {{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}}, DID_OK, DID_OK},
        {"from Cancel back to a check box: OK again",
         {{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, mod_shift}, {VK_TAB, mod_shift}}, DID_OK, DID_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.on_window(fixtures::gallery_id).then([&](auto& u, HWND dlg) {
            for (auto [vk, mods] : c.keys) u.key(dlg, vk, mods);
            for (ULONG id : {DID_OK, DID_CANCEL, 998})
                EXPECT_EQ(drawn_default(WinWindowFromID(dlg, id)), id == c.drawn_default) << "button " << id;
        }).key(VK_NEWLINE);
        EXPECT_EQ(run_dialog(fixtures::gallery_id, client), c.enter_gives);
    }
    // A box: Tab from Yes to No moves the emphasis with it.
    user.on_box("Save current settings?").then([&](auto& u, HWND box) {
        HWND yes = u.find_control(box, "Yes"), no = u.find_control(box, "No");
        EXPECT_TRUE(drawn_default(yes));
        EXPECT_FALSE(drawn_default(no));
        u.key(box, VK_TAB);
        EXPECT_FALSE(drawn_default(yes));
        EXPECT_TRUE(drawn_default(no));
    }).key(VK_NEWLINE);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Save current settings?", "Orvane", 105,
                            MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE),
              static_cast<ULONG>(MBID_NO));
}

}  // namespace
