// A change of font, by the keys or by the program, lays out again what it
// reaches: a dialog's units follow its font, a message box is measured
// again, a frame's title row and action bar grow with the text. At every
// size no control's text is wider than the control, and descenders show
// whole in entry fields and spin buttons at their templates' heights.
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/look.h"
#include "controls_fixture.h"
#include "core/window.h"
#include "gpi/font.h"

using namespace controls_test;
using platform::mod_ctrl;
namespace gpi = platform::gpi;
namespace look = platform::controls::look;

namespace {

constexpr ULONG type_sizes_id = 910;
constexpr USHORT short_field = 11, tall_field = 12, text_spin = 13;

// Entry fields and a spin button at the lowest heights templates give
// them, which hold text with descenders.
const DLGTEMPLATE type_sizes = {
    "Type sizes", type_sizes_id, 20, 20, 180, 90, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU,
    {
        {WC_STATIC, -1, "~Folder:", 8, 70, 40, 8, WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC},
        {WC_ENTRYFIELD, short_field, "", 50, 70, 120, 8, WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL},
        {WC_ENTRYFIELD, tall_field, "", 50, 54, 120, 12, WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL},
        {WC_SPINBUTTON, text_spin, "", 50, 36, 60, 12, WS_VISIBLE | WS_TABSTOP | SPBS_MASTER | SPBS_JUSTLEFT},
        {WC_BUTTON, 14, "~Keep a copy", 8, 22, 90, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {WC_BUTTON, DID_OK, "OK", 8, 4, 51, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT},
        {WC_BUTTON, DID_CANCEL, "Cancel", 64, 4, 51, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    }};

// A main window with the monitor's action bar.
constexpr ULONG frame_flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;

SWP pos(HWND h) {
    SWP s{};
    WinQueryWindowPos(h, &s);
    return s;
}

std::string class_of(HWND h) { return platform::core::find_window(h)->window_class->name; }

int text_width(HWND h, const std::string& s) {
    return gpi::text_width(gpi::window_font(h), platform::controls::without_mnemonic(s));
}

// The width the look leaves a control for its label: a push button's
// border, default outline and bevel, a check box's square.
LONG label_room(HWND h) {
    LONG cx = pos(h).cx;
    if (class_of(h) != WC_BUTTON) return cx;
    ULONG style = WinQueryWindowStyle(h);
    if ((style & 0x0F) == BS_AUTOCHECKBOX || (style & 0x0F) == BS_CHECKBOX) {
        HPS hps = WinGetPS(h);
        LONG side = look::check_box_side(hps);
        WinReleasePS(hps);
        return cx - side - 4;
    }
    return cx - 2 * 6;
}

// Every label fits its control, every control with text is at least a
// line high, and every control lies inside the window's interior.
void expect_labels_fit(HWND window, const std::string& where) {
    RECTL in{};
    WinQueryWindowRect(window, &in);
    int line = gpi::window_font(window).height();
    for (HWND h = WinQueryWindow(window, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        ULONG id = WinQueryWindowUShort(h, QWS_ID);
        if (id >= FID_SYSMENU && id <= FID_CLIENT) continue;
        SWP s = pos(h);
        std::string cls = class_of(h), text = platform::controls::window_text(h);
        std::string what = where + ", " + (text.empty() ? "control " + std::to_string(id) : "\"" + text + "\"");
        EXPECT_GE(s.x, in.xLeft) << what;
        EXPECT_GE(s.y, in.yBottom) << what;
        EXPECT_LE(s.x + s.cx, in.xRight) << what;
        EXPECT_LE(s.y + s.cy, in.yTop) << what;
        EXPECT_GE(s.cy, line) << what;
        if (cls == WC_STATIC) {
            // A word-broken static: each of its lines fits, and all of them
            // fit its height.
            HPS hps = WinGetPS(h);
            int lines = 0;
            for (size_t at = 0; at < text.size(); ++lines) {
                RECTL r{0, 0, s.cx, s.cy};
                LONG used = WinDrawText(hps, static_cast<LONG>(text.size() - at), text.c_str() + at, &r, 0, 0,
                                        DT_WORDBREAK | DT_MNEMONIC | DT_QUERYEXTENT);
                ASSERT_GT(used, 0) << what;
                EXPECT_LE(r.xRight - r.xLeft, s.cx) << what;
                at += static_cast<size_t>(used);
            }
            WinReleasePS(hps);
            EXPECT_LE(lines * line, s.cy) << what;
        } else if (cls == WC_BUTTON) {
            EXPECT_LE(text_width(h, text), label_room(h)) << what;
        }
    }
}

class FontLayoutTest : public ControlsTest {
protected:
    FontLayoutTest() { PlatformRegisterDialog(type_sizes_id, type_sizes); }

    // Taken in turn: Ctrl+Minus three times from the default stops at the
    // smallest step; Ctrl+0, then Ctrl+Plus four times, reaches 20 pels.
    struct Size {
        const char* name;
        std::vector<char> keys;
        int em;
    };
    const std::vector<Size> sizes = {
        {"default", {}, 12}, {"smallest", {'-', '-', '-'}, 9}, {"large", {'0', '+', '+', '+', '+'}, 20}};

    void keys(HWND window, const std::vector<char>& ks) {
        for (char k : ks) session.key(window, 0, static_cast<uint8_t>(k), mod_ctrl);
    }
    static int em(HWND h) { return gpi::window_font(h).metrics.lEmHeight; }
};

TEST_F(FontLayoutTest, DialogsGrowWithTheirFontAndEveryLabelFits) {
    main_window();
    for (ULONG id : {fixtures::destination_id, fixtures::gallery_id, fixtures::drive_limits_id, type_sizes_id}) {
        user.on_window(id).then([&, id](auto&, HWND dlg) {
            SWP first = pos(dlg);
            for (const Size& size : sizes) {
                keys(dlg, size.keys);
                std::string where = "dialog " + std::to_string(id) + " at " + size.name;
                ASSERT_EQ(em(dlg), size.em) << where;
                // The template's units are the new font's.
                FONTMETRICS fm = gpi::window_font(dlg).metrics;
                SWP ok = pos(WinWindowFromID(dlg, DID_OK));
                EXPECT_EQ(ok.cx, 51 * fm.lAveCharWidth / 4) << where;
                EXPECT_EQ(ok.cy, 14 * fm.lMaxBaselineExt / 8) << where;
                // The top left corner stays, unless the desktop ends first.
                SWP now = pos(dlg);
                EXPECT_EQ(now.x, first.x) << where;
                if (now.y > 0) {
                    EXPECT_EQ(now.y + now.cy, first.y + first.cy) << where;
                }
                expect_labels_fit(dlg, where);
                session.run_until_idle();
                EXPECT_TRUE(session.screenshot(dlg, shot_path("font_dialog_" + std::to_string(id) + "_" + size.name)));
            }
            WinDismissDlg(dlg, DID_OK);
        });
        EXPECT_EQ(run_dialog(id, client), static_cast<ULONG>(DID_OK));
    }
}

TEST_F(FontLayoutTest, AFontTheProgramSetsLaysTheDialogOutAsTheKeysDo) {
    main_window();
    user.on_window(type_sizes_id).then([&](auto&, HWND dlg) {
        SWP before = pos(dlg);
        char font[] = "20.System Proportional";
        WinSetPresParam(dlg, PP_FONTNAMESIZE, sizeof font, font);
        SWP after = pos(dlg);
        EXPECT_GT(after.cx, before.cx * 3 / 2);
        expect_labels_fit(dlg, "the program's 20 pels");
        // A control's own font is its own: the dialog's units stay.
        char small[] = "9.System Proportional";
        WinSetPresParam(WinWindowFromID(dlg, DID_OK), PP_FONTNAMESIZE, sizeof small, small);
        EXPECT_EQ(pos(dlg).cx, after.cx);
        WinRemovePresParam(dlg, PP_FONTNAMESIZE);
        EXPECT_EQ(pos(dlg).cx, before.cx);
        EXPECT_EQ(pos(dlg).cy, before.cy);
        WinDismissDlg(dlg, DID_OK);
    });
    run_dialog(type_sizes_id, client);
}

TEST_F(FontLayoutTest, DialogsAndBoxesTakeTheFontOfTheWindowThatOwnsThem) {
    HWND frame = main_window();
    HWND dlg = WinLoadDlg(HWND_DESKTOP, frame, TestDlgProc, 0, type_sizes_id, nullptr);
    session.run_until_idle();
    ASSERT_EQ(em(dlg), 12);
    SWP before = pos(dlg);
    char font[] = "20.System Proportional";
    WinSetPresParam(frame, PP_FONTNAMESIZE, sizeof font, font);
    EXPECT_EQ(em(dlg), 20);
    EXPECT_GT(pos(dlg).cx, before.cx * 3 / 2) << "laid out again for the owner's new font";
    expect_labels_fit(dlg, "modeless dialog");
    WinDestroyWindow(dlg);
    int box_em = 0;
    user.on_box("Saved.").then([&](auto&, HWND box) {
        box_em = em(box);
        expect_labels_fit(box, "box");
    }).press("OK");
    WinMessageBox(HWND_DESKTOP, client, "Saved.", "Orvane", 1, MB_OK);
    EXPECT_EQ(box_em, 20);
}

// The pels of the field's text box that are not its background: the ink of
// the text, which is all of the glyphs' pels when nothing is cut off.
int ink_in(HWND field, const RECTL& box, platform::testing::HeadlessSession& session) {
    platform::Surface s = session.capture(field);
    auto at = [&](LONG x, LONG y) { return s.at(static_cast<int>(x), static_cast<int>(y)); };
    platform::Pixel back = at(box.xRight - 1, box.yTop - 1);
    int n = 0;
    for (LONG y = box.yBottom; y < box.yTop; ++y)
        for (LONG x = box.xLeft; x < box.xRight; ++x) n += at(x, y) != back;
    return n;
}

TEST_F(FontLayoutTest, DescendersShowWholeInEntryFieldsAndSpinButtonsAtEverySize) {
    main_window();
    const std::string text = "g j p q y";
    user.on_window(type_sizes_id).then([&](auto&, HWND dlg) {
        for (USHORT id : {short_field, tall_field, text_spin}) WinSetDlgItemText(dlg, id, text.c_str());
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_OK));
        for (const Size& size : sizes) {
            keys(dlg, size.keys);
            session.run_until_idle();
            const gpi::Font& f = gpi::window_font(dlg);
            int glyph_pels = 0;
            for (unsigned char c : text)
                for (const gpi::GlyphRun& r : f.glyphs[c].runs) glyph_pels += r.x1 - r.x0;
            for (USHORT id : {short_field, tall_field, text_spin}) {
                HWND h = WinWindowFromID(dlg, id);
                RECTL box = look::inset(platform::controls::window_rect(h), look::field_margin);
                if (id == text_spin) box.xRight -= 16;  // the arrows
                EXPECT_EQ(ink_in(h, box, session), glyph_pels) << "control " << id << " at " << size.name;
            }
        }
        WinDismissDlg(dlg, DID_OK);
    });
    run_dialog(type_sizes_id, client);
}

TEST_F(FontLayoutTest, AMessageBoxIsMeasuredAgainForItsNewFont) {
    main_window();
    const char* text = "The destination drive has too little free space for every file. Make room, or choose "
                       "another drive, and try again.";
    user.on_box(text).then([&](auto&, HWND box) {
        for (const Size& size : sizes) {
            keys(box, size.keys);
            std::string where = std::string("box at ") + size.name;
            ASSERT_EQ(em(box), size.em) << where;
            expect_labels_fit(box, where);
            HWND title = WinWindowFromID(box, FID_TITLEBAR);
            EXPECT_LE(text_width(title, "Installation"), pos(title).cx) << where;
            EXPECT_GE(pos(title).cy, gpi::window_font(title).height()) << where;
            session.run_until_idle();
            EXPECT_TRUE(session.screenshot(box, shot_path(std::string("font_box_") + size.name)));
        }
        WinDismissDlg(box, MBID_NO);
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, text, "Installation", 300,
                            MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_MOVEABLE | MB_HELP),
              static_cast<ULONG>(MBID_NO));
}

TEST_F(FontLayoutTest, AFramesTitleBarActionBarAndPullDownsFollowItsFont) {
    PlatformRegisterMenu(1, fixtures::monitor_menu);
    ULONG flags = frame_flags;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TestClient", "Orvane", 0, 0, 1, &client);
    WinSetWindowPos(frame, HWND_TOP, 50, 50, 600, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    session.run_until_idle();
    HWND title = WinWindowFromID(frame, FID_TITLEBAR), bar = WinWindowFromID(frame, FID_MENU);
    for (const Size& size : sizes) {
        keys(client, size.keys);
        std::string where = std::string("frame at ") + size.name;
        ASSERT_EQ(em(title), size.em) << where;
        ASSERT_EQ(em(bar), size.em) << where;
        int line = gpi::window_font(frame).height();
        EXPECT_GE(pos(title).cy, line + 2) << where;
        EXPECT_LE(text_width(title, "Orvane"), pos(title).cx) << where;
        for (ULONG id : {FID_SYSMENU, FID_MINMAX})
            EXPECT_EQ(pos(WinWindowFromID(frame, id)).cy, pos(title).cy) << where;
        // The client starts below the bar, which starts below the title.
        EXPECT_EQ(pos(bar).y + pos(bar).cy, pos(title).y) << where;
        EXPECT_EQ(pos(client).y + pos(client).cy, pos(bar).y) << where;
        for (USHORT item : {10, 20}) {
            RECTL r{};
            WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(item, FALSE), &r);
            EXPECT_GE(r.yTop - r.yBottom, line) << where << ", bar item " << item;
            EXPECT_LE(r.xRight, pos(bar).cx) << where << ", bar item " << item;
        }
        // A pull-down, opened, is in the frame's font and as wide as its text.
        RECTL r{};
        WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(20, FALSE), &r);
        session.click(bar, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
        MENUITEM mi{};
        WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(20, FALSE), &mi);
        HWND pull = mi.hwndSubMenu;
        ASSERT_TRUE(WinIsWindowVisible(pull)) << where;
        EXPECT_EQ(em(pull), size.em) << where;
        RECTL item{};
        WinSendMsg(pull, MM_QUERYITEMRECT, MPFROM2SHORT(104, FALSE), &item);
        EXPECT_GE(item.yTop - item.yBottom, line) << where;
        EXPECT_LE(text_width(pull, "~Product information") + 16, item.xRight - item.xLeft) << where;
        session.run_until_idle();
        EXPECT_TRUE(session.screenshot(shot_path(std::string("font_frame_") + size.name)));
        session.click(client, 50, 50);
        ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), client) << where << ": menu mode over";
    }
}

}  // namespace
