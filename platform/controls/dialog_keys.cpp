// WinDefDlgProc: what a dialog does with the keys its controls leave to it
// (Tab, arrows within a group, Enter, Esc, F1, mnemonics) and with closing
// and commands. Everything else is the frame's.
#include <algorithm>
#include <vector>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "controls/frame.h"

namespace platform::controls {

namespace {

ULONG dlg_code(HWND h) { return LONGFROMMR(WinSendMsg(h, WM_QUERYDLGCODE, nullptr, nullptr)); }

// The dialog item that is or holds the focus.
int focus_index(const std::vector<HWND>& items) {
    // Climbs from the focus window through its parents until one is in the list, so a control
    // whose child has the focus is found too. The result is -1 when the focus is outside the
    // items.
    for (HWND f = WinQueryFocus(HWND_DESKTOP); f; f = WinQueryWindow(f, QW_PARENT)) {
        auto it = std::find(items.begin(), items.end(), f);
        if (it != items.end()) return static_cast<int>(it - items.begin());
    }
    return -1;
}

// Tries each item once, round the ends of the list, and stops at the first that is a tab stop and
// can take the focus. The last try is the starting item itself.
void tab(HWND dlg, bool forward) {
    std::vector<HWND> items = dialog_items(dlg);
    int n = static_cast<int>(items.size());
    int at = focus_index(items);
    for (int i = 1; i <= n; ++i) {
        // Adding n keeps the remainder from going negative: going back from item 0 of 5 gives (0 -
        // 1 + 5) % 5 = 4. With no item focused, the start is chosen so that forward tries item 0
        // first and backward the last one.
        int k = ((at < 0 ? (forward ? -1 : 0) : at) + (forward ? i : -i) % n + n) % n;
        HWND h = items[static_cast<size_t>(k)];
        if ((window_style(h) & WS_TABSTOP) && can_take_focus(h)) {
            WinSetFocus(HWND_DESKTOP, h);
            return;
        }
    }
}

// A group runs from an item with WS_GROUP to the next one; the arrows
// move within it, past the texts.
bool arrow(HWND dlg, bool forward) {
    std::vector<HWND> items = dialog_items(dlg);
    int at = focus_index(items);
    if (at < 0) return false;
    int first = at;
    while (first > 0 && !(window_style(items[static_cast<size_t>(first)]) & WS_GROUP)) --first;
    // One past the end of the group. The search starts after the focused item, whose own WS_GROUP
    // opens the group rather than closing it.
    int last = at + 1;
    while (last < static_cast<int>(items.size()) && !(window_style(items[static_cast<size_t>(last)]) & WS_GROUP)) ++last;
    int n = last - first;
    // Stops short of n, so the focused item is not tried; alone in its group, it leaves the key to
    // the frame. WS_TABSTOP is not asked for here, unlike in tab().
    for (int i = 1; i < n; ++i) {
        // Wraps within the group: in items 3 to 5, forward from 5 gives 3 + (2 + 1) % 3 = 3.
        int k = first + ((at - first + (forward ? i : -i)) % n + n) % n;
        HWND h = items[static_cast<size_t>(k)];
        if (can_take_focus(h) && !(dlg_code(h) & DLGC_STATIC)) {
            WinSetFocus(HWND_DESKTOP, h);
            return true;
        }
    }
    return false;
}

// Enter presses the focused push button, else the default one.
void enter(HWND dlg) {
    std::vector<HWND> items = dialog_items(dlg);
    int at = focus_index(items);
    // The focused push button goes before the default one, which is looked for only when this test
    // fails.
    if (at >= 0 && (dlg_code(items[static_cast<size_t>(at)]) & DLGC_PUSHBUTTON)) {
        WinSendMsg(items[static_cast<size_t>(at)], BM_CLICK, nullptr, nullptr);
        return;
    }
    for (HWND h : items)
        if ((dlg_code(h) & DLGC_DEFAULT) && can_take_focus(h)) {
            WinSendMsg(h, BM_CLICK, nullptr, nullptr);
            return;
        }
}

// A text's mnemonic moves to the control after it; a button's presses it.
bool mnemonic(HWND dlg, unsigned char ch) {
    std::vector<HWND> items = dialog_items(dlg);
    for (size_t i = 0; i < items.size(); ++i) {
        // The first match in item order decides; later items with the same letter are not reached.
        if (!WinSendMsg(items[i], WM_MATCHMNEMONIC, MPFROMSHORT(ch), nullptr)) continue;
        ULONG code = dlg_code(items[i]);
        if (code & DLGC_STATIC) {
            for (size_t j = i + 1; j < items.size(); ++j)
                if (can_take_focus(items[j]) && !(dlg_code(items[j]) & DLGC_STATIC)) {
                    WinSetFocus(HWND_DESKTOP, items[j]);
                    return true;
                }
            // The key counts as used even when no control follows the text.
            return true;
        }
        // A disabled or hidden match also uses up the key, without moving the focus.
        if (!can_take_focus(items[i])) return true;
        WinSetFocus(HWND_DESKTOP, items[i]);
        if (code & DLGC_BUTTON) WinSendMsg(items[i], BM_CLICK, nullptr, nullptr);
        return true;
    }
    return false;
}

// True means the key is used up; on false WinDefDlgProc passes it to the frame.
bool dialog_key(HWND dlg, MPARAM mp1, MPARAM mp2) {
    Key k = key_of(mp1, mp2);
    // The frame needs the releases: letting go of Alt alone opens its menu.
    if (k.up()) return false;
    if (k.flags & KC_VIRTUALKEY) {
        switch (k.vk) {
        case VK_TAB:
            if (k.alt() || k.ctrl()) return false;
            tab(dlg, !k.shift());
            return true;
        case VK_BACKTAB:
            tab(dlg, false);
            return true;
        case VK_LEFT:
        case VK_UP:
            return arrow(dlg, false);
        case VK_RIGHT:
        case VK_DOWN:
            return arrow(dlg, true);
        case VK_ENTER:
        case VK_NEWLINE:
            enter(dlg);
            return true;
        case VK_ESC:
            // Shift+Esc opens the system menu, where there is one.
            if (k.shift() && WinWindowFromID(dlg, FID_SYSMENU)) return false;
            // Sent as a command, so the dialog's own procedure can answer Cancel before the
            // default dismisses it; posted, so that this key is finished first.
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
            return true;
        case VK_F1:
            WinPostMsg(dlg, WM_HELP, MPFROMSHORT(window_id(WinQueryFocus(HWND_DESKTOP))),
                       MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
            return true;
        default:
            break;
        }
    }
    // Alt is not required, so a plain letter works when the focused control has left it over. The
    // space is excluded, since the frame opens the system menu on Alt+Space.
    if ((k.flags & KC_CHAR) && k.ch > ' ' && !k.ctrl()) return mnemonic(dlg, k.ch);
    return false;
}

}  // namespace

}  // namespace platform::controls

using namespace platform;
using namespace platform::controls;

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case WM_CHAR:
        if (dialog_key(hwndDlg, mp1, mp2)) return MRFROMLONG(TRUE);
        return frame_proc(hwndDlg, msg, mp1, mp2);
    case WM_CLOSE:
        // The frame's own answer to WM_CLOSE is to post WM_QUIT, which would end more than this
        // dialog. Here closing is the same as Cancel.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case WM_COMMAND:
        // Any command the dialog's procedure does not handle ends the dialog, with the command's
        // id as the result. A procedure that wants to stay open must not pass it on.
        WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CONTROL:
        return nullptr;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    case WM_HELP:
        dispatch_help(hwndDlg, msg, mp1, mp2);
        return nullptr;
    default:
        return frame_proc(hwndDlg, msg, mp1, mp2);
    }
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinSendMsg(WinWindowFromID(hwndDlg, idItem), msg, mp1, mp2);
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) {
    return static_cast<ULONG>(WinQueryWindowText(WinWindowFromID(hwndDlg, idItem), lMaxText, pszText));
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    return WinSetWindowText(WinWindowFromID(hwndDlg, idItem), pszText);
}
