// Entry fields and spin buttons with the desktop's clipboard (the headless
// driver's), word selection, Ctrl+A and the primary selection, and the
// alarm that what they refuse sounds.
#include "controls/look.h"
#include "controls_fixture.h"
#include "gpi/font.h"

using namespace controls_test;
using platform::mod_ctrl;
using platform::mod_shift;

namespace {

class ClipboardTest : public ControlsTest {
protected:
    ClipboardTest() {
        main_window();
        // The hook leaves handled unset, so messages still reach the default procedure. It
        // captures this; the base destructor drops it before the session goes away.
        client_hook = [this](HWND, ULONG msg, MPARAM mp1, MPARAM, bool&) -> MRESULT {
            if (msg == WM_CONTROL) heard.push_back(SHORT2FROMMP(mp1));
            return nullptr;
        };
    }
    // Controls share one place and the id 101, so the loops that make one per case destroy it
    // before the next.
    HWND make(PCSZ cls, ULONG style, PCSZ text, LONG cx = 300, LONG cy = 24) {
        HWND h = WinCreateWindow(client, cls, text, WS_VISIBLE | style, 10, 10, cx, cy, client, HWND_TOP, 101,
                                 nullptr, nullptr);
        session.run_until_idle();
        return h;
    }
    HWND spin(ULONG style, LONG lower, LONG upper, LONG value) {
        HWND s = make(WC_SPINBUTTON, SPBS_MASTER | SPBS_JUSTLEFT | style, "", 100);
        // The upper limit is the first parameter and the lower the second, the reverse of this
        // helper's own order.
        WinSendMsg(s, SPBM_SETLIMITS, MPFROMLONG(upper), MPFROMLONG(lower));
        WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(value), nullptr);
        return s;
    }
    // The middle of character `i` of a left-aligned field with a margin.
    static int x_of_char(HWND h, const std::string& text, size_t i) {
        const platform::gpi::Font& f = platform::gpi::window_font(h);
        // Sums the margin, the width of the characters before i and half of character i itself.
        // Callers add or take 2 to land clearly on one side of the middle.
        return platform::controls::look::field_margin + platform::gpi::text_width(f, text.substr(0, i)) +
               f.width(static_cast<unsigned char>(text[i])) / 2;
    }
    static std::string selection(HWND h) {
        // The low word is the start and the high word the end, just past the last selected
        // character: 0x00050003 means characters 3 and 4.
        ULONG sel = LONGFROMMR(WinSendMsg(h, EM_QUERYSEL, nullptr, nullptr));
        USHORT from = sel & 0xFFFF, to = sel >> 16;
        return text_of(h).substr(from, to - from);
    }
    static std::string text_of(HWND h) {
        char buf[400];
        WinQueryWindowText(h, sizeof buf, buf);
        return buf;
    }
    bool heard_overflow() const { return std::find(heard.begin(), heard.end(), EN_OVERFLOW) != heard.end(); }

    platform::HeadlessDriver& desktop() { return session.driver(); }
    static std::vector<platform::RecordedSound> alarms(size_t n) {
        return std::vector<platform::RecordedSound>(
            n, {platform::RecordedSound::alarm, 0, 0, platform::AlarmKind::warning});
    }
    std::vector<USHORT> heard;
};

TEST_F(ClipboardTest, EveryClipboardKeyCopiesCutsOrPastesTheSelection) {
    struct Case {
        const char* name;
        uint32_t vk;
        uint8_t ch;
        uint32_t mods;
        const char* field;      // afterwards, code page 437
        const char* clipboard;  // afterwards, UTF-8
    };
    // A vk of 0 means the key is sent as the character ch with its modifiers; otherwise vk is
    // pressed and ch is unused.
    const Case cases[] = {
        {"Ctrl+C", 0, 'c', mod_ctrl, "Hello world", "world"},
        {"Ctrl+Shift+C", 0, 'C', mod_ctrl | mod_shift, "Hello world", "world"},
        {"Ctrl+Insert", VK_INSERT, 0, mod_ctrl, "Hello world", "world"},
        {"Ctrl+X", 0, 'x', mod_ctrl, "Hello ", "world"},
        {"Shift+Delete", VK_DELETE, 0, mod_shift, "Hello ", "world"},
        {"Ctrl+V", 0, 'v', mod_ctrl, "Hello Z\x81rich", "Zürich"},
        {"Shift+Insert", VK_INSERT, 0, mod_shift, "Hello Z\x81rich", "Zürich"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = make(WC_ENTRYFIELD, ES_MARGIN, "Hello world");
        WinSetFocus(HWND_DESKTOP, e);
        // Taking the focus selected the whole text. End drops that selection and puts the caret
        // after "world", which five Shift+Left then select.
        session.press(e, VK_END);
        for (int i = 0; i < 5; ++i) session.press(e, VK_LEFT, mod_shift);
        // Put there after the selection is made, so a copy or cut has to replace it with "world",
        // while a paste has to leave it as it is.
        desktop().set_clipboard_text("Zürich");
        heard.clear();
        if (c.vk)
            session.press(e, c.vk, c.mods);
        else
            session.chord(e, c.ch, c.mods);
        EXPECT_EQ(text_of(e), c.field);
        EXPECT_EQ(desktop().clipboard_text(), c.clipboard);
        bool changed = std::string(c.field) != "Hello world";
        // Exactly one EN_CHANGE for a cut or paste: replacing the selection must not be told as a
        // removal and then an insertion. A plain copy tells nothing.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), EN_CHANGE), changed ? 1 : 0);
        WinDestroyWindow(e);
    }

    // Code page 437 goes out as the desktop's UTF-8; with nothing selected
    // nothing is copied or cut.
    HWND e = make(WC_ENTRYFIELD, ES_MARGIN, "Gr\x81\xE1" "e \x9C" "5");
    // The focus selects the whole text, so the copy below needs no selecting keys.
    WinSetFocus(HWND_DESKTOP, e);
    session.chord(e, 'c', mod_ctrl);
    EXPECT_EQ(desktop().clipboard_text(), "Grüße £5");
    session.press(e, VK_END);
    session.chord(e, 'x', mod_ctrl);
    // The clipboard still holds the earlier copy, which shows that a cut without a selection does
    // not empty it either.
    EXPECT_EQ(desktop().clipboard_text(), "Grüße £5");
    // The literal is split after \xE1 and \x9C because a hex escape swallows every hex digit that
    // follows, and both 'e' and '5' are such digits.
    EXPECT_EQ(text_of(e), "Gr\x81\xE1" "e \x9C" "5");
}

TEST_F(ClipboardTest, PasteObeysTheFieldsLimitsAsTypingDoes) {
    enum Kind { path, plain, read_only, minimum, signed_value, interval };
    struct Case {
        Kind kind;
        const char* before;
        bool at_end;  // the caret after the text; else all of it selected
        std::string clipboard;
        std::string after;
        bool overflow = false;  // the entry field tells its owner
        bool alarm = false;     // what did not all go in is heard
    };
    const Case cases[] = {
        {path, "", false, "C:\\ORVMON\\BIN", "C:\\ORVMON", true, true},  // limit 9: what fits
        {path, "C:\\ORVMON", true, "x", "C:\\ORVMON", true, true},
        {path, "C:\\ORVMON", false, "D:\\", "D:\\"},  // the selection makes room
        {plain, "", false, "first\r\nsecond", "first"},
        {plain, "kept", false, "\nsecond", "kept"},  // an empty first line
        {plain, "kept", false, "", "kept"},
        {plain, "", false, "a\tb", "a b"},
        {plain, "", false, "Zürich 5 €", "Z\x81rich 5 ?"},
        {plain, "", false, std::string(1 << 20, 'x') + "\n", std::string(32, 'x'), true, true},
        {read_only, "fixed", false, "new", "fixed", false, true},
        // Spin buttons take a value whole, blanks around it dropped.
        {minimum, "10", false, " 1234 \n", "1234"},
        {minimum, "10", true, "5", "105"},
        {minimum, "10", false, "12a4", "10", false, true},
        {minimum, "10", false, "12345678", "10", false, true},  // seven digits at most
        {minimum, "10", false, "-5", "10", false, true},
        {minimum, "10", false, "\u0663", "10", false, true},  // an Arabic-Indic digit
        {signed_value, "0", false, "-5", "-5"},
        {interval, "10", false, "120", "10", false, true},  // not digits only, but still two characters
        {interval, "10", false, "ab", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", \"" + c.clipboard.substr(0, 20) + "\"");
        HWND h = 0;
        switch (c.kind) {
        case path:
            h = make(WC_ENTRYFIELD, ES_MARGIN, c.before);
            WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(9), nullptr);
            break;
        case plain:
            h = make(WC_ENTRYFIELD, ES_MARGIN, c.before);
            break;
        case read_only:
            h = make(WC_ENTRYFIELD, ES_MARGIN | ES_READONLY, c.before);
            break;
        case minimum:
            h = spin(SPBS_NUMERICONLY, 1, 9999999, std::stol(c.before));
            break;
        case signed_value:
            h = spin(SPBS_NUMERICONLY, -10, 10, std::stol(c.before));
            break;
        case interval:
            h = spin(0, 1, 60, std::stol(c.before));
            break;
        }
        WinSetFocus(HWND_DESKTOP, h);  // selects all
        if (c.at_end) session.press(h, VK_END);
        desktop().set_clipboard_text(c.clipboard);
        heard.clear();
        desktop().clear_sounds();
        session.chord(h, 'v', mod_ctrl);
        EXPECT_EQ(text_of(h), c.after);
        if (c.kind <= read_only) {
            EXPECT_EQ(heard_overflow(), c.overflow);
        }
        EXPECT_EQ(desktop().sounds(), alarms(c.alarm ? 1 : 0));
        WinDestroyWindow(h);
    }
}

// Typed keys as pastes: a character the field will not take sounds the
// warning alarm, once; every other key is silent.
TEST_F(ClipboardTest, AKeyTheFieldRefusesSoundsTheWarningAlarm) {
    enum Kind { full, roomy, read_only, number };
    struct Case {
        const char* what;
        Kind kind;
        uint32_t vk;  // else the character
        uint8_t ch;
        const char* after;
        bool alarm;
    } cases[] = {
        {"a character into a full field", full, 0, 'd', "abc", true},
        {"a character with room", roomy, 0, 'd', "abcd", false},
        {"Backspace in a full field", full, VK_BACKSPACE, 0, "ab", false},
        {"the caret moving past the end", full, VK_RIGHT, 0, "abc", false},
        {"Backspace in a read-only field", read_only, VK_BACKSPACE, 0, "abc", true},
        {"a letter into a number field", number, 0, 'x', "123", true},
        {"a digit into a number field", number, 0, '4', "1234", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND h = c.kind == number ? spin(SPBS_NUMERICONLY, 1, 9999999, 123)
                                  : make(WC_ENTRYFIELD, ES_MARGIN | (c.kind == read_only ? ES_READONLY : 0), "abc");
        if (c.kind == full) WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(3), nullptr);
        WinSetFocus(HWND_DESKTOP, h);
        session.press(h, VK_END);
        desktop().clear_sounds();
        if (c.vk)
            session.press(h, c.vk);
        else
            session.key(h, 0, c.ch);
        EXPECT_EQ(text_of(h), c.after);
        EXPECT_EQ(desktop().sounds(), alarms(c.alarm ? 1 : 0));
        WinDestroyWindow(h);
    }
}

// Ctrl+A wherever the caret is, in a text or a number field: typing then
// replaces everything, and the selection is offered as the user's own.
TEST_F(ClipboardTest, CtrlASelectsTheWholeTextAndOffersIt) {
    for (bool number : {false, true}) {
        SCOPED_TRACE(number ? "spin button" : "entry field");
        HWND h = number ? spin(SPBS_NUMERICONLY, 1, 9999999, 2048) : make(WC_ENTRYFIELD, ES_MARGIN, "C:\\ORVMON");
        std::string text = text_of(h);
        session.click(h, x_of_char(h, text, 2), 12);
        session.chord(h, 'a', mod_ctrl);
        EXPECT_EQ(desktop().primary_selection(), text);
        session.type(h, "7");
        EXPECT_EQ(text_of(h), "7");
        WinDestroyWindow(h);
    }
    // A hidden text is selected but not offered.
    desktop().set_primary_selection("before");
    HWND secret = make(WC_ENTRYFIELD, ES_MARGIN | ES_UNREADABLE, "secret");
    session.click(secret, 4, 12);
    session.chord(secret, 'A', mod_ctrl | mod_shift);
    EXPECT_EQ(selection(secret), "secret");
    EXPECT_EQ(desktop().primary_selection(), "before");
}

TEST_F(ClipboardTest, ADoubleClickSelectsAWordAndOffersIt) {
    const std::string text = "C:\\ORVMON\\BIN  tools";
    struct Case {
        size_t at;  // the character clicked
        const char* word;
    };
    // A word is a run of characters of one sort: letters, punctuation or blanks. Character 2 is
    // the first backslash, which goes with the colon before it; character 14 is the second of two
    // blanks, and both are selected.
    const Case cases[] = {{4, "ORVMON"}, {2, ":\\"}, {14, "  "}, {17, "tools"}, {0, "C"}};
    HWND e = make(WC_ENTRYFIELD, ES_MARGIN, text.c_str());
    for (const Case& c : cases) {
        session.double_click(e, x_of_char(e, text, c.at), 12);
        EXPECT_EQ(selection(e), c.word) << "at " << c.at;
        EXPECT_EQ(desktop().primary_selection(), c.word) << "at " << c.at;
    }
    // Beyond the end: the last word.
    session.double_click(e, 290, 12);
    EXPECT_EQ(selection(e), "tools");

    int x = x_of_char(e, text, 4);
    session.click(e, x, 12);
    // The wait keeps the next click from pairing with the one before. That click then counts as
    // the first of a new pair, so the quick one after it selects the word.
    session.advance(600);
    session.click(e, x, 12);
    EXPECT_EQ(selection(e), "") << "too slow for a double-click";
    session.click(e, x, 12);
    EXPECT_EQ(selection(e), "ORVMON");
    session.click(e, x, 12);
    EXPECT_EQ(selection(e), "") << "a third quick click starts over";

    // The spin button's text the same; its arrows spin at every click.
    HWND s = spin(SPBS_NUMERICONLY, 1, 9999999, 1234);
    session.double_click(s, x_of_char(s, "1234", 1), 12);
    // Delete empties the field, which shows that the double-click on the '2' had selected all four
    // digits.
    session.press(s, VK_DELETE);
    EXPECT_EQ(text_of(s), "");
    WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(1234), nullptr);
    // The button is 100 wide and 24 high with y counted from the bottom, so this hits the upper
    // arrow. Both clicks spin, taking 1234 to 1236.
    session.double_click(s, 95, 20);
    EXPECT_EQ(text_of(s), "1236");
}

TEST_F(ClipboardTest, WhatTheUserSelectsIsOfferedAsThePrimarySelection) {
    const std::string text = "Hello world";
    HWND e = make(WC_ENTRYFIELD, ES_MARGIN, text.c_str());
    // Tabbing in selects the whole text for typing over, which is no choice
    // of the user's to offer.
    WinSetFocus(HWND_DESKTOP, e);
    // Read before any key is pressed, so a selection made by the focus alone would show here.
    EXPECT_EQ(desktop().primary_selection(), "");
    session.press(e, VK_END);
    session.press(e, VK_LEFT, mod_shift);
    session.press(e, VK_LEFT, mod_shift);
    EXPECT_EQ(desktop().primary_selection(), "ld");
    // The selection is still anchored at the end, where it began, so moving the caret to the start
    // stretches "ld" over the whole text.
    session.press(e, VK_HOME, mod_shift);
    EXPECT_EQ(desktop().primary_selection(), "Hello world");

    // A drag, and a shift+click that stretches a selection from the caret.
    session.mouse_down(e, x_of_char(e, text, 0) - 2, 12);
    // The press just left of the middle of 'H' sets the caret before it, and this point just right
    // of the middle of 'o' sets it after, so all five letters are taken.
    session.mouse_move(e, x_of_char(e, text, 4) + 2, 12);
    session.mouse_up(e, x_of_char(e, text, 4) + 2, 12);
    EXPECT_EQ(desktop().primary_selection(), "Hello");
    session.click(e, x_of_char(e, text, 6) - 2, 12);
    // The plain click put the caret before the 'w'; with Shift it stays the anchor, and the end
    // moves past the 'd'.
    session.click(e, x_of_char(e, text, 10) + 2, 12, 1, mod_shift);
    EXPECT_EQ(selection(e), "world");
    EXPECT_EQ(desktop().primary_selection(), "world");

    // A hidden text leaves its field neither way, and cutting it loses nothing.
    HWND secret = make(WC_ENTRYFIELD, ES_MARGIN | ES_UNREADABLE, "secret");
    desktop().set_clipboard_text("before");
    session.click(secret, 4, 12);
    // The click set the caret at the left end, so Shift+End covers the whole text and the copy and
    // cut have something to refuse.
    session.press(secret, VK_END, mod_shift);
    session.chord(secret, 'c', mod_ctrl);
    session.chord(secret, 'x', mod_ctrl);
    EXPECT_EQ(desktop().clipboard_text(), "before");
    // Still the word from the shift+click in the other field: selecting hidden text does not
    // replace what was offered.
    EXPECT_EQ(desktop().primary_selection(), "world");
    EXPECT_EQ(text_of(secret), "secret");
}

}  // namespace
