// WC_SPINBUTTON, numeric: a field showing a value between two limits, with
// up and down arrows (mouse, Up and Down keys) and typed text. Spinning
// stops at the limits; typed text becomes the value only when it is asked
// for (SPBM_QUERYVALUE) or the user spins from it.
//
// Values are those of a 32-bit word taken either way: a limit or value sent
// as a LONG arrives sign-extended in its MPARAM and one sent as a ULONG
// does not, so a field can run from -2147483648 or up to 4294967295. Its
// queries give the 32-bit word, which the caller reads as it sent it.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/control.h"
#include "controls/controls.h"
#include "controls/line_edit.h"
#include "controls/look.h"

namespace platform::controls {

namespace {

constexpr ULONG repeat_timer = 0x7FF1;
constexpr ULONG first_repeat_ms = 400, repeat_ms = 60;
constexpr int64_t lowest = INT32_MIN, highest = UINT32_MAX;

enum class Arrow { none, up, down };

struct SpinState {
    LineEdit edit;
    int64_t lower = 0;
    int64_t upper = 100;
    int64_t value = 0;
    bool own_text_limit = false;
    Arrow pressed = Arrow::none;
    bool tracking = false;
    bool clicked_in = false;
    ULONG held_since = 0;  // when the arrow or key now held went down
};

int64_t number_of(MPARAM mp) {
    return std::clamp<int64_t>(static_cast<int64_t>(reinterpret_cast<intptr_t>(mp)), lowest, highest);
}

// The caller's PLONG gets the 32-bit word, whichever way it reads it.
void put_word(PLONG out, int64_t v) {
    if (out) *out = static_cast<LONG>(static_cast<uint32_t>(v));
}

size_t digits_for(int64_t lower, int64_t upper) {
    auto len = [](int64_t v) { return std::to_string(v).size(); };
    return std::max(len(lower), len(upper));
}

// A whole number, blanks around it allowed; nothing else.
bool parse(const std::string& text, int64_t& out) {
    size_t a = text.find_first_not_of(' ');
    size_t b = text.find_last_not_of(' ');
    if (a == std::string::npos) return false;
    std::string t = text.substr(a, b - a + 1);
    size_t digits_from = t[0] == '-' || t[0] == '+' ? 1 : 0;
    if (digits_from == t.size() || t.find_first_not_of("0123456789", digits_from) != std::string::npos) return false;
    errno = 0;
    long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (errno || v < lowest || v > highest) return false;
    out = v;
    return true;
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// How far one step of an arrow held for `held` ms goes: 1 for the first
// second, then ten times as far every half second, as far as the largest
// power of ten within a tenth of the range. A field of 1 to 60 so never
// skips a value, and one of millions crosses a million in under four
// seconds of holding, where single steps would take hours.
int64_t held_step(ULONG held, int64_t range) {
    int64_t step = 1;
    for (ULONG t = 1000; t <= held && step <= range / 100; t += 500) step *= 10;
    return step;
}

RECTL arrows_rect(HWND hwnd) {
    RECTL r = window_rect(hwnd);
    if (!(window_style(hwnd) & SPBS_MASTER)) return {r.xRight, r.yBottom, r.xRight, r.yTop};
    // Two fifths of the height: a field of 48 dialog units then holds seven
    // digits and the caret beside its arrows.
    LONG w = std::clamp<LONG>(((r.yTop - r.yBottom) * 2 + 2) / 5, 9, 16);
    return {r.xRight - w, r.yBottom, r.xRight, r.yTop};
}

RECTL arrow_rect(HWND hwnd, Arrow a) {
    RECTL r = arrows_rect(hwnd);
    LONG mid = (r.yBottom + r.yTop) / 2;
    return a == Arrow::up ? RECTL{r.xLeft, mid, r.xRight, r.yTop} : RECTL{r.xLeft, r.yBottom, r.xRight, mid};
}

LineLayout layout_of(HWND hwnd) {
    RECTL r = window_rect(hwnd);
    r.xRight = arrows_rect(hwnd).xLeft;
    LineLayout l;
    bool border = !(window_style(hwnd) & SPBS_NOBORDER);
    l.box = look::inset(r, border ? look::field_margin : 1);
    ULONG just = window_style(hwnd) & SPBS_JUSTCENTER;
    l.align = just == SPBS_JUSTLEFT ? DT_LEFT : just == SPBS_JUSTCENTER ? DT_CENTER : DT_RIGHT;
    return l;
}

void show_text(HWND hwnd, SpinState& s, std::string text) {
    s.edit.set_text(std::move(text));
    if (core::Window* w = core::find_window(hwnd)) w->text = s.edit.text;
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void show_value(HWND hwnd, SpinState& s) { show_text(hwnd, s, std::to_string(s.value)); }

// `by` steps of `step`; a step larger than 1 lands on a multiple of
// itself, so a held arrow passes round values.
void spin(HWND hwnd, int by, int64_t step = 1) {
    SpinState& s = state_of<SpinState>(hwnd);
    int64_t typed;
    if (parse(s.edit.text, typed) && typed >= s.lower && typed <= s.upper) s.value = typed;
    // From the multiple at or below the value going up, at or above it
    // going down.
    int64_t from = by > 0 ? floor_div(s.value, step) : -floor_div(-s.value, step);
    int64_t next = (from + by) * step;
    s.value = std::clamp(next, s.lower, s.upper);
    show_value(hwnd, s);
    notify_owner(hwnd, by > 0 ? SPBN_UPARROW : SPBN_DOWNARROW);
    notify_owner(hwnd, SPBN_CHANGE);
}

EditRules rules_of(HWND hwnd) {
    ULONG style = window_style(hwnd);
    EditRules r;
    r.accept = [hwnd, style](int at, char c) {
        if (style & SPBS_READONLY) return false;
        if (!(style & SPBS_NUMERICONLY)) return true;
        if (c >= '0' && c <= '9') return true;
        return c == '-' && at == 0 && state_of<SpinState>(hwnd).lower < 0;
    };
    r.whole_value = true;
    return r;
}

MRESULT on_char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SpinState& s = state_of<SpinState>(hwnd);
    Key k = key_of(mp1, mp2);
    if (!k.up() && (k.is_vk(VK_UP) || k.is_vk(VK_DOWN))) {
        // A key held down repeats, and speeds up as a held arrow does.
        ULONG now = WinGetCurrentTime(WinQueryAnchorBlock(hwnd));
        if (!(k.flags & KC_PREVDOWN)) s.held_since = now;
        spin(hwnd, k.is_vk(VK_UP) ? 1 : -1, held_step(now - s.held_since, s.upper - s.lower));
        s.edit.select_all();
        return MRFROMLONG(TRUE);
    }
    if (k.up() && (k.is_vk(VK_UP) || k.is_vk(VK_DOWN))) {
        notify_owner(hwnd, SPBN_ENDSPIN);
        return MRFROMLONG(TRUE);
    }
    EditRules rules = rules_of(hwnd);
    LineEdit before = s.edit;
    Edit e = edit_key(s.edit, k, rules);
    if ((e == Edit::changed || e == Edit::clipped) && (window_style(hwnd) & SPBS_READONLY)) {
        s.edit = before;
        e = Edit::refused;
    }
    if (e == Edit::ignored) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    if (e == Edit::changed || e == Edit::clipped) {
        if (core::Window* w = core::find_window(hwnd)) w->text = s.edit.text;
        notify_owner(hwnd, SPBN_CHANGE);
    }
    if (e == Edit::moved && k.shift()) offer_selection(s.edit, rules);
    keep_caret_visible(s.edit, gpi::window_font(hwnd), layout_of(hwnd));
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

MRESULT on_mouse(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SpinState& s = state_of<SpinState>(hwnd);
    POINTL p = mouse_point(mp1);
    const gpi::Font& font = gpi::window_font(hwnd);
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        s.clicked_in = true;
        WinSetFocus(HWND_DESKTOP, hwnd);
        s.clicked_in = false;
        bool on_arrows = point_in(arrows_rect(hwnd), p.x, p.y);
        if (msg == WM_BUTTON1DBLCLK && !on_arrows) {
            s.edit.select_word(char_from_x(s.edit, font, layout_of(hwnd), p.x));
            offer_selection(s.edit, rules_of(hwnd));
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return MRFROMLONG(TRUE);
        }
        WinSetCapture(HWND_DESKTOP, hwnd);
        s.tracking = true;
        if (on_arrows) {
            s.pressed = point_in(arrow_rect(hwnd, Arrow::up), p.x, p.y) ? Arrow::up : Arrow::down;
            s.held_since = WinGetCurrentTime(WinQueryAnchorBlock(hwnd));
            spin(hwnd, s.pressed == Arrow::up ? 1 : -1);
            WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, repeat_timer, first_repeat_ms);
        } else {
            s.edit.move_to(caret_from_x(s.edit, font, layout_of(hwnd), p.x), SHORT2FROMMP(mp2) & KC_SHIFT);
        }
    } else if (s.tracking && s.pressed == Arrow::none) {
        s.edit.move_to(caret_from_x(s.edit, font, layout_of(hwnd), p.x), true);
    }
    if (msg == WM_BUTTON1UP && s.tracking) {
        s.tracking = false;
        WinSetCapture(HWND_DESKTOP, 0);
        if (s.pressed != Arrow::none) {
            WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, repeat_timer);
            s.pressed = Arrow::none;
            notify_owner(hwnd, SPBN_ENDSPIN);
        } else {
            offer_selection(s.edit, rules_of(hwnd));
        }
    }
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

// Holding an arrow down spins on, while the pointer stays on it.
void on_repeat(HWND hwnd) {
    SpinState& s = state_of<SpinState>(hwnd);
    if (!s.tracking || s.pressed == Arrow::none) return;
    HAB hab = WinQueryAnchorBlock(hwnd);
    WinStartTimer(hab, hwnd, repeat_timer, repeat_ms);
    spin(hwnd, s.pressed == Arrow::up ? 1 : -1, held_step(WinGetCurrentTime(hab) - s.held_since, s.upper - s.lower));
}

void paint(HWND hwnd) {
    SpinState& s = state_of<SpinState>(hwnd);
    ULONG style = window_style(hwnd);
    bool enabled = WinIsWindowEnabled(hwnd);
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    RECTL r = window_rect(hwnd);
    RECTL text = r;
    text.xRight = arrows_rect(hwnd).xLeft;
    look::field(hps, text, !(style & SPBS_NOBORDER));
    paint_line(hps, s.edit, gpi::window_font(hwnd), layout_of(hwnd), WinQueryFocus(HWND_DESKTOP) == hwnd,
               enabled);
    if (style & SPBS_MASTER) {
        look::glyph_button(hps, arrow_rect(hwnd, Arrow::up), look::Glyph::up, s.pressed == Arrow::up, enabled);
        look::glyph_button(hps, arrow_rect(hwnd, Arrow::down), look::Glyph::down, s.pressed == Arrow::down,
                           enabled);
    }
    WinEndPaint(hps);
}

MRESULT query_value(HWND hwnd, PLONG out, USHORT how) {
    SpinState& s = state_of<SpinState>(hwnd);
    int64_t typed = 0;
    bool number = parse(s.edit.text, typed);
    bool valid = number && typed >= s.lower && typed <= s.upper;
    if (how == SPBQ_DONOTUPDATE) {
        put_word(out, valid ? typed : s.value);
        return MRFROMLONG(valid);
    }
    if (valid) {
        s.value = typed;
        show_value(hwnd, s);
    } else if (how == SPBQ_ALWAYSUPDATE) {
        if (number) s.value = std::clamp(typed, s.lower, s.upper);
        show_value(hwnd, s);
    }
    put_word(out, s.value);
    return MRFROMLONG(valid);
}

}  // namespace

MRESULT spin_button_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: {
        // A numeric spin button shows its value; a template's text is a label
        // for whoever reads the template, not for the field.
        SpinState& s = state_of<SpinState>(hwnd);
        s.edit.limit = digits_for(s.lower, s.upper);
        show_value(hwnd, s);
        return nullptr;
    }
    case WM_PAINT:
        paint(hwnd);
        return nullptr;
    case WM_CHAR:
        return on_char(hwnd, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
        return on_mouse(hwnd, msg, mp1, mp2);
    case WM_TIMER:
        if (LONGFROMMP(mp1) == repeat_timer) {
            on_repeat(hwnd);
            return nullptr;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS: {
        SpinState& s = state_of<SpinState>(hwnd);
        bool gained = SHORT1FROMMP(mp2);
        if (gained && !s.clicked_in && !focus_comes_back(hwnd, HWNDFROMMP(mp1))) s.edit.select_all();
        // A key held as the focus arrives has been held for this field from now.
        if (gained) s.held_since = WinGetCurrentTime(WinQueryAnchorBlock(hwnd));
        set_text_input(gained);
        notify_owner(hwnd, gained ? SPBN_SETFOCUS : SPBN_KILLFOCUS);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    }
    case WM_SETWINDOWPARAMS: {
        SpinState& s = state_of<SpinState>(hwnd);
        s.edit.set_text(window_text(hwnd));
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case SPBM_SETLIMITS: {
        SpinState& s = state_of<SpinState>(hwnd);
        s.upper = number_of(mp1);
        s.lower = number_of(mp2);
        if (s.lower > s.upper) std::swap(s.lower, s.upper);
        if (!s.own_text_limit) s.edit.limit = digits_for(s.lower, s.upper);
        s.value = std::clamp(s.value, s.lower, s.upper);
        show_value(hwnd, s);
        return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYLIMITS: {
        SpinState& s = state_of<SpinState>(hwnd);
        put_word(static_cast<PLONG>(mp1), s.upper);
        put_word(static_cast<PLONG>(mp2), s.lower);
        return MRFROMLONG(TRUE);
    }
    case SPBM_SETCURRENTVALUE: {
        SpinState& s = state_of<SpinState>(hwnd);
        int64_t v = number_of(mp1);
        s.value = std::clamp(v, s.lower, s.upper);
        show_value(hwnd, s);
        return MRFROMLONG(s.value == v);
    }
    case SPBM_QUERYVALUE:
        return query_value(hwnd, static_cast<PLONG>(mp1), SHORT1FROMMP(mp2));
    case SPBM_SETTEXTLIMIT: {
        SpinState& s = state_of<SpinState>(hwnd);
        s.edit.limit = SHORT1FROMMP(mp1);
        s.own_text_limit = true;
        return MRFROMLONG(TRUE);
    }
    case SPBM_SPINUP:
    case SPBM_SPINDOWN: {
        int n = std::max<int>(1, static_cast<int>(LONGFROMMP(mp1)));
        spin(hwnd, msg == SPBM_SPINUP ? n : -n);
        return MRFROMLONG(TRUE);
    }
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_DESTROY:
        if (WinQueryFocus(HWND_DESKTOP) == hwnd) set_text_input(false);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::controls
