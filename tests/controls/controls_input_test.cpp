// Buttons, entry fields and spin buttons, by mouse and keyboard, on
// windows of their own in a plain client.
#include <algorithm>
#include <climits>

#include "controls/line_edit.h"
#include "controls_fixture.h"
#include "core/window.h"
#include "gpi/font.h"

using namespace controls_test;
using namespace platform::testing;
using platform::mod_shift;
using platform::core::Via;

namespace {

class InputTest : public ControlsTest {
protected:
    InputTest() {
        main_window();
        log.watch(client);
        log.only({WM_COMMAND, WM_CONTROL, WM_HELP});
        log.clear();  // the main window's making
    }
    HWND make(PCSZ cls, ULONG style, PCSZ text, ULONG id, LONG cx = 120, LONG cy = 24) {
        HWND h = WinCreateWindow(client, cls, text, WS_VISIBLE | style, 10, 10, cx, cy, client, HWND_TOP, id,
                                 nullptr, nullptr);
        session.run_until_idle();
        return h;
    }
    // What the controls tell the client.
    MessageLog log;
};

TEST_F(InputTest, PushButtonsCommandByMouseAndSpaceAndHelpButtonsAskForHelp) {
    HWND ok = make(WC_BUTTON, BS_PUSHBUTTON, "OK", 1);
    HWND help = WinCreateWindow(client, WC_BUTTON, "Help", WS_VISIBLE | BS_PUSHBUTTON | BS_HELP, 200, 10, 80, 24,
                                client, HWND_TOP, 998, nullptr, nullptr);
    session.click(ok, 5, 5);
    session.press(ok, VK_SPACE);
    session.click(help, 5, 5);
    // Pressed on the button and let go beside it: taken back.
    session.mouse_down(ok, 5, 5);
    session.mouse_move(ok, 300, 5);
    session.mouse_up(ok, 300, 5);
    MPARAM by_mouse = MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE), by_key = MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE);
    EXPECT_TRUE(same_sequence(log.via(Via::posted), {
                                                        {client, WM_COMMAND, posted | mp1 | mp2, 1, by_mouse},
                                                        {client, WM_COMMAND, posted | mp1 | mp2, 1, by_key},
                                                        {client, WM_HELP, posted | mp1 | mp2, 998, by_mouse},
                                                    }));
}

TEST_F(InputTest, CheckBoxToggleTellsTheOwnerAndAnswersQueryAndSet) {
    HWND box = make(WC_BUTTON, BS_AUTOCHECKBOX, "~Repeat alarms", 402);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)), 0u);
    session.click(box, 5, 12);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)), 1u);
    session.press(box, VK_SPACE);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)), 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), nullptr)), 0u);  // the old state
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)), 1u);
    MPARAM clicked = MPFROM2SHORT(402, BN_CLICKED);
    EXPECT_TRUE(same_sequence(log.records(), {
                                                 {client, WM_CONTROL, sent | mp1 | mp2, clicked, box},
                                                 {client, WM_CONTROL, sent | mp1 | mp2, clicked, box},
                                             }));
}

// How the pels of two pictures of a window differ, in the columns left of
// `columns`: changed from `from` to `to`, or changed in any other way.
struct PelChanges {
    int as_asked = 0;
    int other = 0;
};
PelChanges changed_pels(const platform::Surface& before, const platform::Surface& after, platform::Pixel from,
                        platform::Pixel to, int columns = INT_MAX) {
    PelChanges n;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < std::min(columns, before.width); ++x) {
            if (before.at(x, y) == after.at(x, y)) continue;
            if (before.at(x, y) == from && after.at(x, y) == to)
                ++n.as_asked;
            else
                ++n.other;
        }
    return n;
}

// A click moves an automatic three-state button on through its states; a
// plain one is left for its owner to set. Either way the owner hears of it
// as from a check box, not a command.
TEST_F(InputTest, ThreeStateButtonsCycleWhenAutomaticAndTellTheOwnerAsCheckBoxes) {
    struct Case {
        ULONG style;
        USHORT after[4];  // the state after each of three clicks and a space
    } cases[] = {
        {BS_AUTO3STATE, {1, 2, 0, 1}},
        {BS_3STATE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        log.clear();
        HWND b = make(WC_BUTTON, c.style, "~Mixed", 403);
        EXPECT_TRUE(LONGFROMMR(WinSendMsg(b, WM_QUERYDLGCODE, nullptr, nullptr)) & DLGC_CHECKBOX);
        for (int i = 0; i < 4; ++i) {
            if (i < 3)
                session.click(b, 5, 12);
            else
                session.press(b, VK_SPACE);
            EXPECT_EQ(LONGFROMMR(WinSendMsg(b, BM_QUERYCHECK, nullptr, nullptr)), c.after[i]) << "step " << i;
        }
        Expected clicked{client, WM_CONTROL, sent | mp1 | mp2, MPFROM2SHORT(403, BN_CLICKED), b};
        EXPECT_TRUE(same_sequence(log.records(), {clicked, clicked, clicked, clicked}));
        EXPECT_EQ(LONGFROMMR(WinSendMsg(b, BM_SETCHECK, MPFROMSHORT(2), nullptr)), c.after[3]);
        EXPECT_EQ(LONGFROMMR(WinSendMsg(b, BM_QUERYCHECK, nullptr, nullptr)), 2u);
        WinDestroyWindow(b);
    }
}

// The third state is neither tick nor blank: grey over the square's white
// face, and no tick.
TEST_F(InputTest, ThreeStateButtonInTheThirdStateIsDrawnHalftoned) {
    HWND b = make(WC_BUTTON, BS_3STATE, "Mixed", 403);
    auto drawn = [&](USHORT check) {
        WinSendMsg(b, BM_SETCHECK, MPFROMSHORT(check), nullptr);
        session.run_until_idle();
        return session.capture(b);
    };
    platform::Surface unchecked = drawn(0), checked = drawn(1), third = drawn(2);
    const platform::Pixel white = 0xFFFFFF, black = 0x000000, grey = 0x808080;
    // The square is at least 8 pels wide; the label starts beyond it.
    EXPECT_GT(changed_pels(unchecked, checked, white, black, 8).as_asked, 0) << "the checked state shows no tick";
    PelChanges greyed = changed_pels(unchecked, third, white, grey, 8);
    EXPECT_GT(greyed.as_asked, 10) << "the third state is not greyed";
    EXPECT_EQ(greyed.other, 0) << "the third state draws more than a halftone";
}

std::string text_of(HWND h) {
    char buf[400];
    // The longest text in these tests is 259 characters, so 400 bytes hold it with its terminating
    // zero.
    WinQueryWindowText(h, sizeof buf, buf);
    return buf;
}

TEST_F(InputTest, EntryFieldRefusesThe260thCharacterWithLimit259AndThe33rdByDefault) {
    HWND path = make(WC_ENTRYFIELD, ES_MARGIN | ES_AUTOSCROLL, "", 101, 300);
    HWND plain = make(WC_ENTRYFIELD, ES_MARGIN, "", 102, 300);
    WinSendMsg(path, EM_SETTEXTLIMIT, MPFROMSHORT(259), nullptr);
    WinSetFocus(HWND_DESKTOP, path);
    std::string long_text(259, 'A');
    // 261 characters are typed: the 259 fill the field, and B and C are refused.
    session.type(path, long_text + "BC");
    EXPECT_EQ(text_of(path), long_text);
    WinSetFocus(HWND_DESKTOP, plain);
    session.type(plain, std::string(40, 'x'));
    EXPECT_EQ(text_of(plain).size(), 32u);
    // Replacing a selection at the limit is no growth: it is let in.
    session.press(plain, VK_LEFT, mod_shift);
    // Shift+Left has selected the last of 32 x's; replacing it goes from 32 to 31 and back to 32,
    // never past the limit.
    session.type(plain, "y");
    EXPECT_EQ(text_of(plain), std::string(31, 'x') + "y");
}

TEST_F(InputTest, EntryFieldEditingKeys) {
    HWND e = make(WC_ENTRYFIELD, ES_MARGIN, "", 101, 300);
    WinSetFocus(HWND_DESKTOP, e);
    struct Step {
        uint32_t vk;
        uint32_t mods;
        const char* type;
        const char* want;
    };
    // Each row starts from the text and caret the row before left, so rows can't be reordered.
    // After "2" is typed the text ends in "21" with the caret between the two; Shift+Home then
    // selects everything before the "1", and "D" replaces it, giving "D1".
    const Step steps[] = {
        {0, 0, "C:\\ORVMON", "C:\\ORVMON"},
        {VK_HOME, 0, "x", "xC:\\ORVMON"},
        {VK_DELETE, 0, "", "x:\\ORVMON"},
        {VK_BACKSPACE, 0, "", ":\\ORVMON"},  // the x before the caret
        {VK_END, 0, "1", ":\\ORVMON1"},
        {VK_LEFT, 0, "2", ":\\ORVMON21"},
        {VK_HOME, mod_shift, "D", "D1"},  // shift extends, typing replaces
        {VK_RIGHT, 0, "!", "D1!"},
        {VK_HOME, 0, "", "D1!"},
        {VK_RIGHT, mod_shift, "", "D1!"},
        {VK_BACKSPACE, 0, "", "1!"},  // deletes the selection only
    };
    for (const Step& s : steps) {
        // A vk of 0 means the row only types; otherwise the key comes first and the text goes in
        // where it left the caret.
        if (s.vk) session.press(e, s.vk, s.mods);
        session.type(e, s.type);
        EXPECT_EQ(text_of(e), s.want) << "after vk " << s.vk << " and \"" << s.type << "\"";
    }
}

TEST_F(InputTest, EntryFieldMouseSetsTheCaretAndDragsASelection) {
    HWND e = make(WC_ENTRYFIELD, ES_MARGIN, "ABCDEFGH", 101, 300);
    const platform::gpi::Font& f = platform::gpi::window_font(e);
    int left = 3;  // the margin before the first character
    // Positions are measured in the window's own font, so the drag runs from the C/D boundary to
    // the F/G boundary whatever the glyph widths.
    int after_c = left + platform::gpi::text_width(f, "ABC");
    int after_f = left + platform::gpi::text_width(f, "ABCDEF");
    session.mouse_down(e, after_c, 12);
    session.mouse_move(e, after_f, 12);
    session.mouse_up(e, after_f, 12);
    MRESULT sel = WinSendMsg(e, EM_QUERYSEL, nullptr, nullptr);
    EXPECT_EQ(SHORT1FROMMR(sel), 3);
    // The answer packs the start in the low 16 bits and the end in the high 16: 3 and 6 enclose
    // "DEF", which the dash then replaces.
    EXPECT_EQ(static_cast<USHORT>(LONGFROMMR(sel) >> 16), 6);
    session.type(e, "-");
    EXPECT_EQ(text_of(e), "ABC-GH");
}

LONG spin_value(HWND s, USHORT how = SPBQ_DONOTUPDATE, BOOL* valid = nullptr) {
    // Lies outside all limits used here, so a query that writes nothing shows up as a wrong value.
    LONG v = -12345;
    BOOL ok = LONGFROMMR(WinSendMsg(s, SPBM_QUERYVALUE, &v, MPFROM2SHORT(how, 0)));
    if (valid) *valid = ok;
    return v;
}

TEST_F(InputTest, SpinButtonArrowsAndKeysStopAtTheLimits) {
    HWND s = make(WC_SPINBUTTON, SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTLEFT, "", 401, 100, 24);
    // The upper limit goes first, the lower second. Limits come before the value, since a value
    // outside them is pulled to the nearest one.
    WinSendMsg(s, SPBM_SETLIMITS, MPFROMLONG(60), MPFROMLONG(1));
    WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(59), nullptr);
    WinSetFocus(HWND_DESKTOP, s);
    session.press(s, VK_UP);
    session.press(s, VK_UP);
    EXPECT_EQ(spin_value(s), 60);
    // The up arrow is the upper half of the right edge, the down arrow the lower.
    session.click(s, 95, 20);
    EXPECT_EQ(spin_value(s), 60);
    session.click(s, 95, 3);
    EXPECT_EQ(spin_value(s), 59);
    WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(2), nullptr);
    session.press(s, VK_DOWN);
    session.press(s, VK_DOWN);
    EXPECT_EQ(spin_value(s), 1);
    // Holding an arrow spins on.
    session.mouse_down(s, 95, 20);
    // Six steps take 1 to 7: one at the press, one after 400 ms, and four more at 60 ms each.
    session.advance(400 + 60 * 4);
    session.mouse_up(s, 95, 20);
    EXPECT_EQ(spin_value(s), 7);
}

TEST_F(InputTest, SpinButtonDriveMinimaGoTo9999999) {
    HWND s = make(WC_SPINBUTTON, SPBS_MASTER | SPBS_NUMERICONLY, "", 301, 100, 24);
    WinSendMsg(s, SPBM_SETLIMITS, MPFROMLONG(9999999), MPFROMLONG(1));
    WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(9999998), nullptr);
    WinSetFocus(HWND_DESKTOP, s);
    session.press(s, VK_UP);
    session.press(s, VK_UP);
    EXPECT_EQ(text_of(s), "9999999");
    // A value set beyond the limits shows as the nearest one.
    EXPECT_FALSE(WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(12000000), nullptr));
    EXPECT_EQ(text_of(s), "9999999");
    // Typing: digits only, as many as the upper limit has.
    session.press(s, VK_HOME);
    // Selecting the old seven digits makes room; the field is full, and without a selection new
    // digits would be refused.
    session.press(s, VK_END, mod_shift);
    // The "a" is dropped, 1 to 7 fill the seven places, and 8 and 9 find no room.
    session.type(s, "12a3456789");
    EXPECT_EQ(text_of(s), "1234567");
}

TEST_F(InputTest, SpinButtonQueryReportsTypedValuesByTheUpdateFlag) {
    struct Case {
        const char* typed;
        USHORT how;
        BOOL valid;
        LONG value;      // what the query gives
        const char* shown;  // what the field shows after it
        LONG later;      // what a later query without update gives
    };
    // Limits 1 to 60, value 10; the field takes two characters.
    const Case cases[] = {
        {"42", SPBQ_UPDATEIFVALID, TRUE, 42, "42", 42},
        {"07", SPBQ_ALWAYSUPDATE, TRUE, 7, "7", 7},  // shown as the value it is
        {"42", SPBQ_DONOTUPDATE, TRUE, 42, "42", 42},
        {"99", SPBQ_UPDATEIFVALID, FALSE, 10, "99", 10},
        {"99", SPBQ_ALWAYSUPDATE, FALSE, 60, "60", 60},
        {"99", SPBQ_DONOTUPDATE, FALSE, 10, "99", 10},
        {"", SPBQ_UPDATEIFVALID, FALSE, 10, "", 10},
        {"ab", SPBQ_UPDATEIFVALID, FALSE, 10, "ab", 10},
        {"ab", SPBQ_ALWAYSUPDATE, FALSE, 10, "10", 10},
    };
    // "99" shows the flags apart: SPBQ_UPDATEIFVALID gives the last good value, 10, and leaves
    // "99" on show, while SPBQ_ALWAYSUPDATE moves to the nearest limit and rewrites the field as
    // "60". "ab" has no nearest limit, so it falls back to 10.
    for (const Case& c : cases) {
        // The interval field does not enforce digits.
        HWND s = make(WC_SPINBUTTON, SPBS_MASTER | SPBS_JUSTLEFT, "", 401, 100, 24);
        WinSendMsg(s, SPBM_SETLIMITS, MPFROMLONG(60), MPFROMLONG(1));
        WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(10), nullptr);
        WinSetFocus(HWND_DESKTOP, s);  // selects the whole text
        // Empties the field even for the row that types nothing.
        session.press(s, VK_DELETE);
        session.type(s, c.typed);
        // Neither TRUE nor FALSE, so the check below passes only if the answer was written.
        BOOL valid = 2;
        EXPECT_EQ(spin_value(s, c.how, &valid), c.value) << c.typed << " " << c.how;
        EXPECT_EQ(valid, c.valid) << c.typed << " " << c.how;
        EXPECT_EQ(text_of(s), c.shown) << c.typed << " " << c.how;
        // After a refused entry, a second query shows which value the control really kept.
        if (!c.valid) {
            EXPECT_EQ(spin_value(s, SPBQ_DONOTUPDATE), c.later);
        }
        WinDestroyWindow(s);
    }
}

// Greyed, every pel of the text keeps its place and takes one solid grey:
// a stipple would leave half of each stroke out, and small digits read as
// others ("1024" as "1C24").
TEST_F(InputTest, DisabledTextIsTheSameGlyphsInSolidGrey) {
    struct Case {
        const char* what;
        PCSZ cls;
        ULONG style;
    } cases[] = {
        {"entry field", WC_ENTRYFIELD, ES_MARGIN},
        {"spin button", WC_SPINBUTTON, SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTLEFT},
        {"static text", WC_STATIC, SS_TEXT | DT_LEFT | DT_VCENTER},
        {"static text in lines", WC_STATIC, SS_TEXT | DT_LEFT | DT_WORDBREAK},
        {"push button", WC_BUTTON, BS_PUSHBUTTON},
        {"check box", WC_BUTTON, BS_AUTOCHECKBOX},
    };
    const platform::Pixel text = 0x000000, grey = 0x808080;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND h = make(c.cls, c.style, "1024", 301, 100, 24);
        if (c.cls == WC_SPINBUTTON) {
            WinSendMsg(h, SPBM_SETLIMITS, MPFROMLONG(9999999), MPFROMLONG(1));
            WinSendMsg(h, SPBM_SETCURRENTVALUE, MPFROMLONG(1024), nullptr);
        }
        WinSetFocus(HWND_DESKTOP, client);
        session.run_until_idle();
        platform::Surface enabled = session.capture(h);
        WinEnableWindow(h, FALSE);
        session.run_until_idle();
        platform::Surface disabled = session.capture(h);
        PelChanges greyed = changed_pels(enabled, disabled, text, grey);
        EXPECT_GT(greyed.as_asked, 40) << "the text is not greyed";
        EXPECT_EQ(greyed.other, 0) << "pels of the text went missing or elsewhere";
        WinDestroyWindow(h);
    }
}

}  // namespace
