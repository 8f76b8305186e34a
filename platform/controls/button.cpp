// WC_BUTTON: push buttons (plain, default, help), check boxes and
// three-state buttons.
#include "controls/control.h"
#include "controls/controls.h"
#include "controls/frame.h"
#include "controls/look.h"

namespace platform::controls {

namespace {

struct ButtonState {
    USHORT check = 0;
    bool hilite = false;    // drawn pressed
    bool tracking = false;  // the mouse went down on it and is captured
    bool space_down = false;
};

ULONG kind_of(ULONG style) { return style & BS_PRIMARYSTYLES; }
// Three-state buttons are check boxes with a third state, as on PM.
bool is_check_box(ULONG style) {
    ULONG k = kind_of(style);
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}

using PaintFn = void (*)(HPS, const RECTL&, std::string_view, const ButtonState&, const look::ButtonLook&);

void paint_push(HPS hps, const RECTL& r, std::string_view text, const ButtonState&, const look::ButtonLook& b) {
    look::push_button(hps, r, text, b);
}

void paint_check(HPS hps, const RECTL& r, std::string_view text, const ButtonState& s, const look::ButtonLook& b) {
    look::check_box(hps, r, text, s.check ? look::Check::checked : look::Check::unchecked, b);
}

void paint_3state(HPS hps, const RECTL& r, std::string_view text, const ButtonState& s, const look::ButtonLook& b) {
    look::Check c = s.check == 2 ? look::Check::indeterminate : s.check ? look::Check::checked : look::Check::unchecked;
    look::check_box(hps, r, text, c, b);
}

// Indexed by the primary style; the styles this platform has no look for
// draw as push buttons.
constexpr PaintFn painters[] = {
    paint_push,    // BS_PUSHBUTTON
    paint_check,   // BS_CHECKBOX
    paint_check,   // BS_AUTOCHECKBOX
    paint_push,    // BS_RADIOBUTTON
    paint_push,    // BS_AUTORADIOBUTTON
    paint_3state,  // BS_3STATE
    paint_3state,  // BS_AUTO3STATE
    paint_push,    // BS_USERBUTTON
};

bool in_dialog(HWND hwnd) {
    FrameState* f = frame_state(WinQueryWindow(hwnd, QW_PARENT));
    return f && f->is_dialog;
}

bool is_push_button(HWND hwnd) {
    core::Window* w = core::find_window(hwnd);
    return w && w->window_class && w->window_class->name == WC_BUTTON && !is_check_box(w->style);
}

// In a dialog the default emphasis follows the focus, as Enter does: a
// push button with the focus has it, and while the focus is on anything
// else the BS_DEFAULT button has it back.
bool drawn_default(HWND hwnd) {
    ULONG style = window_style(hwnd);
    if (is_check_box(style)) return false;
    if (!in_dialog(hwnd)) return style & BS_DEFAULT;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (is_push_button(focus) && WinQueryWindow(focus, QW_PARENT) == WinQueryWindow(hwnd, QW_PARENT))
        return focus == hwnd;
    return style & BS_DEFAULT;
}

// A push button taking or losing the focus moves the emphasis to or from
// the dialog's BS_DEFAULT button.
void invalidate_default_buttons(HWND hwnd) {
    if (!in_dialog(hwnd) || is_check_box(window_style(hwnd))) return;
    for (HWND h = WinQueryWindow(WinQueryWindow(hwnd, QW_PARENT), QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (h != hwnd && is_push_button(h) && (window_style(h) & BS_DEFAULT)) WinInvalidateRect(h, nullptr, FALSE);
}

void paint(HWND hwnd) {
    ButtonState& s = state_of<ButtonState>(hwnd);
    ULONG style = window_style(hwnd);
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    look::ButtonLook b;
    b.pressed = s.hilite;
    b.is_default = drawn_default(hwnd);
    b.focused = WinQueryFocus(HWND_DESKTOP) == hwnd;
    b.enabled = WinIsWindowEnabled(hwnd);
    painters[kind_of(style) & 7](hps, window_rect(hwnd), window_text(hwnd), s, b);
    WinEndPaint(hps);
}

void set_hilite(HWND hwnd, bool on) {
    ButtonState& s = state_of<ButtonState>(hwnd);
    if (s.hilite == on) return;
    s.hilite = on;
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// What a click does, by style: a check box tells its owner, an automatic
// one changing first (a three-state one on to its next state); a push
// button posts its command (WM_HELP for a help button), as PM does, so the
// owner hears of it after the click is over.
void click(HWND hwnd, bool by_mouse) {
    ULONG style = window_style(hwnd);
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    USHORT id = window_id(hwnd);
    if (is_check_box(style)) {
        ButtonState& s = state_of<ButtonState>(hwnd);
        ULONG kind = kind_of(style);
        if (kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE) {
            s.check = kind == BS_AUTO3STATE ? (s.check + 1) % 3 : !s.check;
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        notify_owner(hwnd, BN_CLICKED);
        return;
    }
    MPARAM source = MPFROM2SHORT(CMDSRC_PUSHBUTTON, by_mouse ? TRUE : FALSE);
    if (style & BS_HELP)
        WinPostMsg(owner, WM_HELP, MPFROMSHORT(id), source);
    else if (style & BS_SYSCOMMAND)
        WinPostMsg(owner, WM_SYSCOMMAND, MPFROMSHORT(id), source);
    else
        WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), source);
}

MRESULT on_char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    Key k = key_of(mp1, mp2);
    ButtonState& s = state_of<ButtonState>(hwnd);
    bool space = k.is_vk(VK_SPACE) || ((k.flags & KC_CHAR) && k.ch == ' ');
    if (!space || k.ctrl() || k.alt()) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    if (!k.up()) {
        s.space_down = true;
        set_hilite(hwnd, true);
    } else if (s.space_down) {
        s.space_down = false;
        set_hilite(hwnd, false);
        click(hwnd, false);
    }
    return MRFROMLONG(TRUE);
}

}  // namespace

MRESULT button_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        if (!(window_style(hwnd) & BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, hwnd);
        state_of<ButtonState>(hwnd).tracking = true;
        WinSetCapture(HWND_DESKTOP, hwnd);
        set_hilite(hwnd, true);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE: {
        ButtonState& s = state_of<ButtonState>(hwnd);
        if (s.tracking) {
            POINTL p = mouse_point(mp1);
            set_hilite(hwnd, point_in(window_rect(hwnd), p.x, p.y));
        }
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP: {
        ButtonState& s = state_of<ButtonState>(hwnd);
        if (!s.tracking) return MRFROMLONG(TRUE);
        s.tracking = false;
        WinSetCapture(HWND_DESKTOP, 0);
        POINTL p = mouse_point(mp1);
        set_hilite(hwnd, false);
        // Released off the button: the press is taken back.
        if (point_in(window_rect(hwnd), p.x, p.y)) click(hwnd, true);
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR:
        return on_char(hwnd, mp1, mp2);
    case WM_SETFOCUS:
        if (!SHORT1FROMMP(mp2)) {
            ButtonState& s = state_of<ButtonState>(hwnd);
            s.space_down = false;
            if (!s.tracking) set_hilite(hwnd, false);
        }
        WinInvalidateRect(hwnd, nullptr, FALSE);
        invalidate_default_buttons(hwnd);
        return nullptr;
    case BM_CLICK:
        click(hwnd, false);
        return nullptr;
    case BM_QUERYCHECK:
        return MRFROMSHORT(state_of<ButtonState>(hwnd).check);
    case BM_SETCHECK: {
        ButtonState& s = state_of<ButtonState>(hwnd);
        USHORT old = s.check;
        s.check = SHORT1FROMMP(mp1);
        if (old != s.check) WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMSHORT(old);
    }
    case BM_QUERYHILITE:
        return MRFROMLONG(state_of<ButtonState>(hwnd).hilite);
    case BM_SETHILITE: {
        bool old = state_of<ButtonState>(hwnd).hilite;
        set_hilite(hwnd, SHORT1FROMMP(mp1) != 0);
        return MRFROMLONG(old);
    }
    case BM_SETDEFAULT:
        WinSetWindowBits(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? BS_DEFAULT : 0, BS_DEFAULT);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case WM_QUERYDLGCODE: {
        ULONG style = window_style(hwnd);
        if (is_check_box(style)) return MRFROMLONG(DLGC_BUTTON | DLGC_CHECKBOX);
        return MRFROMLONG(DLGC_BUTTON | DLGC_PUSHBUTTON | (style & BS_DEFAULT ? DLGC_DEFAULT : 0));
    }
    case WM_MATCHMNEMONIC:
        return MRFROMLONG(same_mnemonic(window_text(hwnd), static_cast<unsigned char>(SHORT1FROMMP(mp1))));
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::controls
