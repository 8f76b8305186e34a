// WC_ENTRYFIELD: one line of text with a limit, caret, selection and
// scrolling. The text itself is the window's text, so WinQueryWindowText
// reads what the user typed.
#include "controls/control.h"
#include "controls/controls.h"
#include "controls/line_edit.h"
#include "controls/look.h"

namespace platform::controls {

namespace {

// Kept per window through state_of. The flag for changes stays set until EM_QUERYCHANGED reads it.
struct EntryState {
    LineEdit edit;
    bool changed = false;
    bool selecting = false;   // mouse drag in progress
    bool clicked_in = false;  // the focus comes from a click, which places the caret
};

// Built afresh for each use, so a change through EM_SETREADONLY holds from the next key on.
EditRules rules_of(HWND hwnd) {
    ULONG style = window_style(hwnd);
    EditRules r;
    r.accept = [read_only = (style & ES_READONLY) != 0](int, char) { return !read_only; };
    r.hidden = style & ES_UNREADABLE;
    return r;
}

LineLayout layout_of(HWND hwnd) {
    ULONG style = window_style(hwnd);
    RECTL r = window_rect(hwnd);
    LineLayout l;
    l.box = style & ES_MARGIN ? look::inset(r, look::field_margin) : look::inset(r, 1);
    // The low two bits of the style hold the alignment as one value, not as separate flags, so
    // they are compared whole.
    l.align = (style & 3) == ES_CENTER ? DT_CENTER : (style & 3) == ES_RIGHT ? DT_RIGHT : DT_LEFT;
    return l;
}

// The field's text lives in the window; the edit keeps a copy in step.
void store_text(HWND hwnd, EntryState& s) {
    // The window's text is updated before the owner is told, so an owner that reads it on
    // EN_CHANGE gets the new text.
    if (core::Window* w = core::find_window(hwnd)) w->text = s.edit.text;
    s.changed = true;
    notify_owner(hwnd, EN_CHANGE);
}

void refresh(HWND hwnd, EntryState& s) {
    // The scroll position has to be right before the repaint, so each change to the caret or text
    // ends here.
    keep_caret_visible(s.edit, gpi::window_font(hwnd), layout_of(hwnd));
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void paint(HWND hwnd) {
    EntryState& s = state_of<EntryState>(hwnd);
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    look::field(hps, window_rect(hwnd), window_style(hwnd) & ES_MARGIN);
    paint_line(hps, s.edit, gpi::window_font(hwnd), layout_of(hwnd), WinQueryFocus(HWND_DESKTOP) == hwnd,
               WinIsWindowEnabled(hwnd));
    WinEndPaint(hps);
}

MRESULT on_char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    EntryState& s = state_of<EntryState>(hwnd);
    Key k = key_of(mp1, mp2);
    bool read_only = window_style(hwnd) & ES_READONLY;
    EditRules rules = rules_of(hwnd);
    // A read-only field still runs the key, so that the caret can move. If the text changed after
    // all, this copy brings back text, caret and selection together.
    LineEdit before = s.edit;
    Edit e = edit_key(s.edit, k, rules);
    if (read_only && (e == Edit::changed || e == Edit::clipped)) {
        s.edit = before;
        e = Edit::refused;
        WinAlarm(HWND_DESKTOP, WA_WARNING);
    }
    switch (e) {
    case Edit::ignored:
        // Keys the line has no use for go to the default processing, which is how a dialog gets to
        // see Tab or Enter.
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    case Edit::refused:
        // A refusal in a read-only field is not a matter of room, so the owner hears of an
        // overflow only from a writable one.
        if (!read_only) notify_owner(hwnd, EN_OVERFLOW);
        return MRFROMLONG(TRUE);
    // Part of the input went in, so the owner gets both EN_CHANGE and EN_OVERFLOW, in that order.
    case Edit::clipped:
        store_text(hwnd, s);
        notify_owner(hwnd, EN_OVERFLOW);
        break;
    case Edit::changed:
        store_text(hwnd, s);
        break;
    case Edit::moved:
        if (k.shift()) offer_selection(s.edit, rules);
        break;
    }
    refresh(hwnd, s);
    return MRFROMLONG(TRUE);
}

MRESULT on_mouse(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    EntryState& s = state_of<EntryState>(hwnd);
    POINTL p = mouse_point(mp1);
    const gpi::Font& font = gpi::window_font(hwnd);
    // Taken before the focus changes, because on_focus refreshes the field and may scroll the text
    // under the pointer.
    int at = caret_from_x(s.edit, font, layout_of(hwnd), p.x);
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        // Raised only around WinSetFocus, during which on_focus reads it. Without it a click into
        // the field would select the whole text first.
        s.clicked_in = true;
        WinSetFocus(HWND_DESKTOP, hwnd);
        s.clicked_in = false;
        // A double click selects a word and starts no drag, so the mouse is not captured.
        if (msg == WM_BUTTON1DBLCLK) {
            s.edit.select_word(char_from_x(s.edit, font, layout_of(hwnd), p.x));
            offer_selection(s.edit, rules_of(hwnd));
        } else {
            // Shift+click stretches the selection to the pointer.
            s.edit.move_to(at, SHORT2FROMMP(mp2) & KC_SHIFT);
            s.selecting = true;
            // With the mouse captured, the drag goes on when the pointer leaves the field, and the
            // release still arrives to end it.
            WinSetCapture(HWND_DESKTOP, hwnd);
        }
    } else if (s.selecting) {
        s.edit.move_to(at, true);
        if (msg == WM_BUTTON1UP) {
            s.selecting = false;
            WinSetCapture(HWND_DESKTOP, 0);
            // Offered once at the end of the drag, not at each step of it.
            offer_selection(s.edit, rules_of(hwnd));
        }
    }
    refresh(hwnd, s);
    return MRFROMLONG(TRUE);
}

void on_focus(HWND hwnd, bool gained, HWND from) {
    // The whole text is not selected when the focus merely comes back, as focus_comes_back()
    // tells, so the user's earlier selection stays.
    EntryState& s = state_of<EntryState>(hwnd);
    // Tabbing in selects the whole text, so typing replaces it.
    if (gained && !s.clicked_in && !focus_comes_back(hwnd, from)) s.edit.select_all();
    set_text_input(gained);
    notify_owner(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
    refresh(hwnd, s);
}

}  // namespace

MRESULT entry_field_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        // The text given to WinCreateWindow is already in the window; the edit takes its copy from
        // there.
        state_of<EntryState>(hwnd).edit.set_text(window_text(hwnd));
        return nullptr;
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
    case WM_SETFOCUS:
        on_focus(hwnd, SHORT1FROMMP(mp2), HWNDFROMMP(mp1));
        return nullptr;
    // The program has set the text. The edit's copy follows, but the changed flag stays as it was
    // and no EN_CHANGE goes out.
    case WM_SETWINDOWPARAMS: {
        EntryState& s = state_of<EntryState>(hwnd);
        s.edit.set_text(window_text(hwnd));
        if (WinQueryFocus(HWND_DESKTOP) == hwnd) s.edit.select_all();
        refresh(hwnd, s);
        return MRFROMLONG(TRUE);
    }
    case EM_SETTEXTLIMIT:
        state_of<EntryState>(hwnd).edit.limit = SHORT1FROMMP(mp1);
        return MRFROMLONG(TRUE);
    case EM_QUERYSEL: {
        const LineEdit& e = state_of<EntryState>(hwnd).edit;
        // The smaller end comes first, whichever way the selection was made.
        return MRFROM2SHORT(static_cast<USHORT>(e.sel_min()), static_cast<USHORT>(e.sel_max()));
    }
    case EM_SETSEL: {
        EntryState& s = state_of<EntryState>(hwnd);
        // The first move drops the old selection and sets the fixed end, the second stretches to
        // the other: 2 and 5 select from 2 to 5 with the caret at 5.
        s.edit.move_to(SHORT1FROMMP(mp1), false);
        s.edit.move_to(SHORT2FROMMP(mp1), true);
        refresh(hwnd, s);
        return MRFROMLONG(TRUE);
    }
    case EM_QUERYCHANGED: {
        EntryState& s = state_of<EntryState>(hwnd);
        // Reading clears the flag, so a second query without an edit between answers FALSE.
        bool was = s.changed;
        s.changed = false;
        return MRFROMLONG(was);
    }
    case EM_CLEAR: {
        EntryState& s = state_of<EntryState>(hwnd);
        // The selection is tested first, so with nothing selected the text stays and the owner is
        // not told.
        if (s.edit.has_selection() && s.edit.erase_back()) store_text(hwnd, s);
        refresh(hwnd, s);
        return MRFROMLONG(TRUE);
    }
    case EM_QUERYREADONLY:
        return MRFROMLONG((window_style(hwnd) & ES_READONLY) != 0);
    case EM_SETREADONLY:
        // The last argument is the mask, so the other style bits stay as they are.
        WinSetWindowBits(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? ES_READONLY : 0, ES_READONLY);
        return MRFROMLONG(TRUE);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_DESTROY:
        // Host text input must not stay on for a field that is gone while it had the focus.
        if (WinQueryFocus(HWND_DESKTOP) == hwnd) set_text_input(false);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::controls
