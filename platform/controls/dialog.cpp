// The dialog manager: dialogs built from templates in dialog units, and the
// calls that run, end and query them.
#include "controls/dialog.h"

#include <algorithm>
#include <cstring>

#include "controls/frame.h"
#include "controls/look.h"
#include "controls/modal.h"
#include "core/queue.h"
#include "core/resources.h"
#include "core/window.h"
#include "pmres.h"

namespace platform::controls {

namespace {

// The title row a dialog's frame flags put above the interior.
LONG title_row(HWND frame, ULONG fcf) {
    // Any one of the four flags brings the whole row, and its height follows the frame's font.
    return fcf & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON) ? title_row_height(frame) : 0;
}

// The border counts on both sides, the title row once. With a border of 4 and a row of 24, an
// interior of 200 × 100 needs a frame of 208 × 132.
SIZEL frame_size(HWND frame, LONG cx, LONG cy, ULONG fcf) {
    int b = frame_border(window_style(frame));
    return {cx + 2 * b, cy + 2 * b + title_row(frame, fcf)};
}

// Where the template's position is counted from: the owner window, unless
// the dialog asks for the screen.
POINTL origin_for(HWND owner, ULONG style) {
    // With no owner window the position counts from the lower left corner of the screen, as with
    // FS_SCREENALIGN.
    core::Window* o = core::find_window(owner);
    if (!o || (style & FS_SCREENALIGN)) return {0, 0};
    Rect r = core::desktop_rect(*o);
    return {r.x0, r.y0};
}

// Moves the rectangle but never shrinks it. On a desktop 640 wide, a frame 300 wide at x = 500
// goes to 340; one 800 wide goes to 0, where the inner max keeps the upper bound of the clamp from
// falling below the lower one.
RECTL keep_on_desktop(RECTL r) {
    RECTL d{};
    WinQueryWindowRect(HWND_DESKTOP, &d);
    LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
    LONG x = std::clamp<LONG>(r.xLeft, 0, std::max<LONG>(0, d.xRight - cx));
    LONG y = std::clamp<LONG>(r.yBottom, 0, std::max<LONG>(0, d.yTop - cy));
    return {x, y, x + cx, y + cy};
}

// An entry field's margin lies outside the rectangle its template gives,
// as the original's does, so that all of the template's height is text.
RECTL item_rect(const DialogUnits& u, const RECTL& in, const DialogLayout::Item& it, ULONG style) {
    RECTL r{in.xLeft + u.x(it.x), in.yBottom + u.y(it.y), 0, 0};
    r.xRight = r.xLeft + u.x(it.cx);
    r.yTop = r.yBottom + u.y(it.cy);
    if (it.entry_field && (style & ES_MARGIN)) r = look::inset(r, -look::field_margin);
    return r;
}

// First in the order of dialog_items; 0 when no item is a visible, enabled tab stop.
HWND first_tab_stop(HWND dlg) {
    for (HWND h : dialog_items(dlg))
        if ((window_style(h) & WS_TABSTOP) && can_take_focus(h)) return h;
    return 0;
}

}  // namespace

// The window's font must be set before this is called. With an average width of 6 and a height of
// 16, 40 units across are 60 pels and 10 units up are 20.
DialogUnits dialog_units(HWND hwnd) {
    FONTMETRICS fm{};
    HPS hps = WinGetPS(hwnd);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return {fm.lAveCharWidth, fm.lMaxBaselineExt};
}

// The frame starts with no size and without WS_VISIBLE, so the caller has to place it and show it.
// A null title becomes the program's title only with FCF_TASKLIST, else it is empty.
HWND create_frame_window(HWND parent, HWND owner, PCSZ title, ULONG style, ULONG fcf, ULONG id) {
    FRAMECDATA data{sizeof(FRAMECDATA), fcf, 0, 0};
    std::string text = title ? title : (fcf & FCF_TASKLIST) ? program_title() : "";
    HWND frame = WinCreateWindow(parent, WC_FRAME, text.c_str(), style & ~WS_VISIBLE, 0, 0, 0, 0, owner, HWND_TOP,
                                 id, &data, nullptr);
    // WinDismissDlg refuses a frame without this mark.
    if (FrameState* f = frame_state(frame)) f->is_dialog = true;
    return frame;
}

RECTL place_dialog(HWND frame, HWND owner, LONG x, LONG y, LONG cx, LONG cy, ULONG fcf, bool centred) {
    int b = frame_border(window_style(frame));
    SIZEL size = frame_size(frame, cx, cy, fcf);
    LONG w = size.cx, h = size.cy;
    RECTL r;
    if (centred) {
        RECTL d{};
        WinQueryWindowRect(HWND_DESKTOP, &d);
        core::Window* o = core::find_window(owner);
        core::Window* top = o ? core::top_level_of(*o) : nullptr;
        // Centring is over the owner's top-level window, not the owner itself, and over the
        // desktop when that window is hidden or there is none.
        Rect over = top && (top->style & WS_VISIBLE) ? top->rect : Rect{0, 0, d.xRight, d.yTop};
        LONG cx0 = (over.x0 + over.x1) / 2, cy0 = (over.y0 + over.y1) / 2;
        // The far edges are the near ones plus the full size, so an odd size loses no pel to the
        // halving: a width of 101 runs from cx0 - 50 to cx0 + 51.
        r = {cx0 - w / 2, cy0 - h / 2, cx0 - w / 2 + w, cy0 - h / 2 + h};
    } else {
        POINTL o = origin_for(owner, window_style(frame));
        r = {o.x + x, o.y + y, o.x + x + w, o.y + y + h};
    }
    r = keep_on_desktop(r);
    WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, w, h, SWP_MOVE | SWP_SIZE);
    // Counted from the frame's own lower left corner, so moving the frame onto the desktop does
    // not change it. The title row lies above it.
    return {b, b, b + cx, b + cy};
}

RECTL resize_dialog(HWND frame, LONG cx, LONG cy, Keep keep) {
    FrameState* f = frame_state(frame);
    SWP was{};
    if (!f || !WinQueryWindowPos(frame, &was)) return {};
    SIZEL size = frame_size(frame, cx, cy, f->create_flags);
    // y grows upwards, so keeping the top means moving the bottom: a frame at y = 100 and 200 high
    // that becomes 250 high goes to y = 50, its top still at 300.
    RECTL r{was.x, was.y + was.cy - size.cy, was.x + size.cx, was.y + was.cy};
    if (keep == Keep::centre) {
        LONG mx = was.x + was.cx / 2, my = was.y + was.cy / 2;
        r = {mx - size.cx / 2, my - size.cy / 2, mx - size.cx / 2 + size.cx, my - size.cy / 2 + size.cy};
    }
    r = keep_on_desktop(r);
    WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, size.cx, size.cy, SWP_MOVE | SWP_SIZE);
    int b = frame_border(window_style(frame));
    return {b, b, b + cx, b + cy};
}

// The frame calls this when a presentation parameter changes. A frame that did not come from
// WinCreateDlg has no layout and is left alone.
void relayout_dialog(HWND dlg) {
    FrameState* f = frame_state(dlg);
    if (!f || !f->layout) return;
    DialogLayout& l = *f->layout;
    DialogUnits u = dialog_units(dlg);
    // Other parameters than the font come this way too; with equal units nothing is moved.
    if (u.char_width == l.units.char_width && u.char_height == l.units.char_height) return;
    l.units = u;
    RECTL in = resize_dialog(dlg, u.x(l.cx), u.y(l.cy), Keep::top_left);
    for (const DialogLayout::Item& it : l.items) {
        // The program may have destroyed items since the dialog was made.
        if (!WinIsWindow(0, it.hwnd)) continue;
        RECTL r = item_rect(u, in, it, window_style(it.hwnd));
        WinSetWindowPos(it.hwnd, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
    }
}

// Frame controls are told apart by their ids alone, so an item with an id from FID_SYSMENU to
// FID_CLIENT would be left out as well. The list is a copy, so callers can send messages while
// they walk it.
std::vector<HWND> dialog_items(HWND dlg) {
    std::vector<HWND> out;
    core::Window* w = core::find_window(dlg);
    if (!w) return out;
    for (HWND c : w->children) {
        ULONG id = window_id(c);
        if (id >= FID_SYSMENU && id <= FID_CLIENT) continue;
        out.push_back(c);
    }
    return out;
}

// The item's own state: while the dialog is built it is not shown yet.
bool can_take_focus(HWND h) { return (window_style(h) & WS_VISIBLE) && WinIsWindowEnabled(h); }

void focus_first(HWND dlg) {
    HWND f = first_tab_stop(dlg);
    WinSetFocus(HWND_DESKTOP, f ? f : dlg);
}

ULONG dialog_box(HWND parent, HWND owner, PFNWP proc, const DLGTEMPLATE& t, PVOID params) {
    bool system_modal = t.flStyle & FS_SYSMODAL;
    ModalScope scope(owner, system_modal);
    HWND dlg = WinCreateDlg(parent, owner, proc, &t, params);
    if (!dlg) return DID_ERROR;
    bool not_quit = run_modal(dlg, system_modal);
    // Looked up only after the loop, because the dialog may have been destroyed while it ran.
    FrameState* f = frame_state(dlg);
    // A dismissed dialog gives its own result. Otherwise the loop ended for another reason:
    // DID_CANCEL after a quit, DID_ERROR without one. It is read before the window is destroyed,
    // since the state goes with it.
    ULONG result = f && f->dismissed ? f->result : not_quit ? DID_ERROR : DID_CANCEL;
    scope.release();
    WinDestroyWindow(dlg);
    return result;
}

}  // namespace platform::controls

using namespace platform;
using namespace platform::controls;

HWND WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DLGTEMPLATE* t, PVOID pCreateParams) {
    if (!t) return 0;
    HWND dlg = create_frame_window(hwndParent, hwndOwner, t->pszTitle, t->flStyle, t->flCreateFlags, t->id);
    if (!dlg) return 0;
    if (t->pszFont)
        if (core::Window* w = core::find_window(dlg)) w->font = t->pszFont;
    // Base units come from the dialog's font, so a dialog grows with it.
    DialogUnits u = dialog_units(dlg);
    RECTL in = place_dialog(dlg, hwndOwner, u.x(t->x), u.y(t->y), u.x(t->cx), u.y(t->cy), t->flCreateFlags, false);
    auto layout = std::make_shared<DialogLayout>();
    layout->cx = t->cx;
    layout->cy = t->cy;
    layout->units = u;
    frame_state(dlg)->layout = layout;
    // Subclassed after the frame is placed and before the items exist, so the dialog's procedure
    // hears from the items while they are being created.
    WinSubclassWindow(dlg, pfnDlgProc ? pfnDlgProc : WinDefDlgProc);
    for (const DLGITEMTEMPLATE& it : t->items) {
        bool entry_field = it.pszClass && std::strcmp(it.pszClass, WC_ENTRYFIELD) == 0;
        DialogLayout::Item item{0, it.x, it.y, it.cx, it.cy, entry_field};
        RECTL r = item_rect(u, in, item, it.flStyle);
        // HWND_BOTTOM puts each item behind the ones before it, which gives dialog_items the
        // template's order. The dialog is the owner too, so WM_CONTROL comes to it.
        item.hwnd = WinCreateWindow(dlg, it.pszClass, it.pszText, it.flStyle, r.xLeft, r.yBottom, r.xRight - r.xLeft,
                                    r.yTop - r.yBottom, dlg, HWND_BOTTOM, static_cast<USHORT>(it.id), nullptr, nullptr);
        // One item that cannot be made fails the whole dialog.
        if (!item.hwnd) {
            WinDestroyWindow(dlg);
            return 0;
        }
        layout->items.push_back(item);
    }
    HWND focus = first_tab_stop(dlg);
    // A true answer means the procedure has set the focus itself. Otherwise the first tab stop is
    // looked up again, as the procedure may have disabled or hidden items, or even destroyed the
    // dialog.
    if (!WinSendMsg(dlg, WM_INITDLG, MPFROMHWND(focus), pCreateParams) && WinIsWindow(0, dlg)) focus_first(dlg);
    if (!WinIsWindow(0, dlg)) return 0;
    // Shown last, so the dialog appears with its items in place and filled in.
    if (t->flStyle & WS_VISIBLE) WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    return dlg;
}

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
    const core::Resource* r = core::find_resource(hmod, RT_DIALOG, idDlg);
    if (!r) return 0;
    return WinCreateDlg(hwndParent, hwndOwner, pfnDlgProc, static_cast<const DLGTEMPLATE*>(r->data), pCreateParams);
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
    const core::Resource* r = core::find_resource(hmod, RT_DIALOG, idDlg);
    // Without a message queue there is nothing for the modal loop to read.
    if (!r || !core::current_queue()) return DID_ERROR;
    return dialog_box(hwndParent, hwndOwner, pfnDlgProc, *static_cast<const DLGTEMPLATE*>(r->data), pCreateParams);
}

// Only marks and hides the dialog. For a modal one, dialog_box reads the result and destroys the
// window; one made with WinCreateDlg or WinLoadDlg still exists afterwards.
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    FrameState* f = frame_state(hwndDlg);
    if (!f || !f->is_dialog) return FALSE;
    // A flag of its own, so that a result of 0 still counts as a result.
    f->dismissed = true;
    f->result = usResult & 0xFFFF;
    WinShowWindow(hwndDlg, FALSE);
    return TRUE;
}
