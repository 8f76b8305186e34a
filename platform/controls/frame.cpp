// WC_FRAME: the border, the layout of the frame controls and the client,
// the system commands, closing, and the keys a frame answers.
#include "controls/frame.h"

#include <algorithm>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "controls/look.h"
#include "controls/menu.h"
#include "core/driver.h"
#include "core/window.h"
#include "gpi/font.h"

namespace platform::controls {

namespace {

HWND child(HWND frame, ULONG id) { return WinWindowFromID(frame, id); }

bool is_minimized(HWND frame) { return window_style(frame) & WS_MINIMIZED; }
bool is_maximized(HWND frame) { return window_style(frame) & WS_MAXIMIZED; }

// The border strips and the title row, so activation repaints only them.
void invalidate_decoration(HWND frame) {
    RECTL r = window_rect(frame);
    int b = frame_border(window_style(frame));
    RECTL strips[] = {{0, 0, r.xRight, b}, {0, r.yTop - b, r.xRight, r.yTop}, {0, 0, b, r.yTop},
                      {r.xRight - b, 0, r.xRight, r.yTop}};
    for (const RECTL& s : strips) WinInvalidateRect(frame, &s, FALSE);
    for (ULONG id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX})
        if (HWND c = child(frame, id)) WinInvalidateRect(c, nullptr, FALSE);
}

RECTL rect_in_frame(HWND frame, HWND c) {
    SWP swp{};
    WinQueryWindowPos(c, &swp);
    return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

// The client area, or for a dialog everything inside the border and
// below the title row.
RECTL interior(HWND frame) {
    if (HWND client = child(frame, FID_CLIENT)) return rect_in_frame(frame, client);
    RECTL r = look::inset(window_rect(frame), frame_border(window_style(frame)));
    for (ULONG id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX, FID_MENU})
        if (HWND c = child(frame, id)) r.yTop = std::min(r.yTop, rect_in_frame(frame, c).yBottom);
    return r;
}

void paint(HWND frame) {
    FrameState& s = *frame_state(frame);
    RECTL update{};
    HPS hps = WinBeginPaint(frame, 0, &update);
    RECTL whole = window_rect(frame);
    int b = frame_border(window_style(frame));
    look::fill(hps, look::inset(whole, b), SYSCLR_DIALOGBACKGROUND);
    look::frame_border(hps, whole, b, s.active);
    // The client decides whether the frame erases under it, in the window
    // colour; a dialog is its own client.
    RECTL in = interior(frame), hit{};
    if (WinIntersectRect(0, &hit, &in, &update)) {
        HWND client = child(frame, FID_CLIENT);
        if (WinSendMsg(client ? client : frame, WM_ERASEBACKGROUND, MPFROMLONG(hps), &in))
            look::fill(hps, in, client ? SYSCLR_WINDOW : SYSCLR_DIALOGBACKGROUND);
    }
    WinEndPaint(hps);
}

// The frame's own least size: its border, the title row with the system
// menu, the buttons and a little of the title, and the action bar.
void fill_track_info(HWND frame, TRACKINFO& ti) {
    LONG b = frame_border(window_style(frame));
    LONG row = title_row_height(frame);
    HWND sys = child(frame, FID_SYSMENU), title = child(frame, FID_TITLEBAR), minmax = child(frame, FID_MINMAX);
    LONG cx = 2 * b, cy = 2 * b;
    if (sys || title || minmax) {
        cy += row;
        if (sys) cx += row;
        if (minmax) cx += row * static_cast<LONG>(LONGFROMMR(WinSendMsg(minmax, MM_QUERYITEMCOUNT, nullptr, nullptr)));
        if (title) cx += 3 * row;
    }
    if (HWND menu = child(frame, FID_MENU)) cy += bar_height(menu);
    RECTL desktop{};
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    ti = TRACKINFO{};
    ti.cxBorder = ti.cyBorder = b;
    ti.cxGrid = ti.cyGrid = 1;
    ti.cxKeyboard = ti.cyKeyboard = 8;
    ti.rclTrack = window_rect(frame);
    ti.rclBoundary = desktop;
    ti.ptlMinTrackSize = {std::max<LONG>(cx, 1), std::max<LONG>(cy, 1)};
    ti.ptlMaxTrackSize = {desktop.xRight, desktop.yTop};
}

// Whatever a program or its stored settings ask for, a desktop-level frame
// is no smaller than its least size, no larger than the screen, and on it.
// What the window manager did is left as it is, but for the least size.
void keep_placement_sane(HWND frame, SWP& swp, bool by_host) {
    if (WinQueryWindow(frame, QW_PARENT) != HWND_DESKTOP) return;
    TRACKINFO ti = query_track_info(frame);
    swp.cx = std::max(swp.cx, ti.ptlMinTrackSize.x);
    swp.cy = std::max(swp.cy, ti.ptlMinTrackSize.y);
    if (by_host) return;
    swp.cx = std::min(swp.cx, std::max(ti.ptlMaxTrackSize.x, ti.ptlMinTrackSize.x));
    swp.cy = std::min(swp.cy, std::max(ti.ptlMaxTrackSize.y, ti.ptlMinTrackSize.y));
    // Moved as little as takes it onto the screen, where it now fits: a
    // placement from a larger screen, or one no longer attached.
    const RECTL& screen = ti.rclBoundary;
    swp.x = std::clamp(swp.x, screen.xLeft, std::max(screen.xLeft, screen.xRight - swp.cx));
    swp.y = std::clamp(swp.y, screen.yBottom, std::max(screen.yBottom, screen.yTop - swp.cy));
}

void set_state(HWND frame, ULONG swp) { WinSetWindowPos(frame, 0, 0, 0, 0, 0, swp); }

// The system menu drops down from Alt+Space.
void open_system_menu(HWND frame) {
    HWND m = child(frame, FID_SYSMENU);
    if (!m) return;
    start_menu_mode(m, true);
    WinSendMsg(m, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_DOWN));
}

void on_syscommand(HWND frame, MPARAM mp1, MPARAM mp2) {
    switch (SHORT1FROMMP(mp1)) {
    case SC_CLOSE:
        WinPostMsg(frame, WM_CLOSE, nullptr, nullptr);
        break;
    case SC_MINIMIZE:
        if (!is_minimized(frame)) set_state(frame, SWP_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        if (!is_maximized(frame)) set_state(frame, SWP_MAXIMIZE);
        break;
    case SC_RESTORE:
        if (is_minimized(frame) || is_maximized(frame)) set_state(frame, SWP_RESTORE);
        break;
    case SC_MOVE:
    case SC_SIZE:
        // By keyboard, as the window manager does it: it knows the screen's
        // edges and the other windows.
        if (system_command_allowed(frame, SHORT1FROMMP(mp1)))
            move_by_host(frame, SHORT1FROMMP(mp1) == SC_MOVE ? HostMove::keyboard_move : HostMove::keyboard_size);
        break;
    case SC_SYSMENU:
        open_system_menu(frame);
        break;
    case SC_APPMENU:
        if (HWND m = child(frame, FID_MENU)) start_menu_mode(m, true);
        break;
    case SC_HELPEXTENDED:
    case SC_HELPINDEX:
    case SC_HELPKEYS:
        dispatch_help(frame, WM_SYSCOMMAND, mp1, mp2);
        break;
    default:
        break;
    }
}

void enter_menu(HWND frame) {
    if (HWND m = child(frame, FID_MENU))
        start_menu_mode(m, true);
    else if (HWND s = child(frame, FID_SYSMENU))
        start_menu_mode(s, true);
}

MRESULT on_char(HWND frame, MPARAM mp1, MPARAM mp2) {
    Key k = key_of(mp1, mp2);
    if (k.is_vk(VK_ALT) || k.is_vk(VK_ALTGRAF)) {
        // Alt pressed and let go with no other key between is F10; after
        // Alt+letter, or Alt+F4 on a box, it is nothing.
        if (k.up() && (k.flags & KC_LONEKEY)) enter_menu(frame);
        return MRFROMLONG(TRUE);
    }
    if (k.up()) return nullptr;
    if (k.is_vk(VK_F10)) {
        enter_menu(frame);
    } else if (k.is_vk(VK_F4) && k.alt()) {
        WinPostMsg(frame, WM_CLOSE, nullptr, nullptr);
    } else if ((k.alt() && (k.is_vk(VK_SPACE) || k.ch == ' ')) || (k.shift() && k.is_vk(VK_ESC))) {
        open_system_menu(frame);
    } else if (k.is_vk(VK_F1)) {
        WinPostMsg(frame, WM_HELP, MPFROMSHORT(window_id(WinQueryFocus(HWND_DESKTOP))),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    } else if (k.alt() && k.ch > ' ') {
        HWND m = child(frame, FID_MENU);
        return MRFROMLONG(m && open_by_mnemonic(m, k.ch));
    } else if (k.ctrl() && (k.ch == '+' || k.ch == '=' || k.ch == '-' || k.ch == '0')) {
        // The frame's font, so that the title bar and the action bar grow
        // with the client's text.
        step_font_size(frame, k.ch == '0' ? 0 : k.ch == '-' ? -1 : 1);
    } else {
        return nullptr;
    }
    return MRFROMLONG(TRUE);
}

}  // namespace

bool is_frame(HWND hwnd) {
    core::Window* w = core::find_window(hwnd);
    return w && w->window_class && w->window_class->name == WC_FRAME;
}

FrameState* frame_state(HWND hwnd) { return is_frame(hwnd) ? &state_of<FrameState>(hwnd) : nullptr; }

HWND frame_of(HWND hwnd) {
    core::Window* w = core::find_window(hwnd);
    core::Window* top = w ? core::top_level_of(*w) : nullptr;
    return top && is_frame(top->handle) ? top->handle : 0;
}

LONG title_row_height(HWND frame) { return gpi::window_font(frame).height() + 8; }

TRACKINFO query_track_info(HWND frame) {
    TRACKINFO ti{};
    fill_track_info(frame, ti);
    WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(TF_MOVE), &ti);
    return ti;
}

bool system_command_allowed(HWND frame, USHORT command) {
    FrameState* s = frame_state(frame);
    if (!s) return false;
    bool min = is_minimized(frame), max = is_maximized(frame), normal = !min && !max;
    switch (command) {
    case SC_RESTORE: return !normal;
    case SC_MOVE: return normal && s->moveable;
    case SC_SIZE: return normal && (window_style(frame) & FS_SIZEBORDER);
    case SC_MINIMIZE: return !min && (s->create_flags & FCF_MINBUTTON);
    case SC_MAXIMIZE: return !max && (s->create_flags & FCF_MAXBUTTON);
    default: return true;
    }
}

bool move_by_host(HWND frame, HostMove how) {
    core::Window* w = core::find_window(frame);
    Driver* d = driver();
    return w && w->top && d && d->host_move(w->top->surface_id, how);
}

int frame_border(ULONG style) {
    if (style & FS_SIZEBORDER) return look::size_border;
    if (style & FS_DLGBORDER) return look::dialog_border;
    if (style & FS_BORDER) return look::thin_border;
    return 0;
}

void layout_frame(HWND frame) {
    RECTL r = look::inset(window_rect(frame), frame_border(window_style(frame)));
    LONG row = title_row_height(frame);
    HWND sys = child(frame, FID_SYSMENU), title = child(frame, FID_TITLEBAR), minmax = child(frame, FID_MINMAX);
    auto place = [](HWND h, LONG x0, LONG y0, LONG x1, LONG y1) {
        if (h) WinSetWindowPos(h, 0, x0, y0, std::max<LONG>(0, x1 - x0), std::max<LONG>(0, y1 - y0), SWP_MOVE | SWP_SIZE);
    };
    if (sys || title || minmax) {
        LONG y0 = r.yTop - row;
        LONG left = r.xLeft, right = r.xRight;
        if (sys) place(sys, left, y0, left + row, r.yTop), left += row;
        if (minmax) {
            LONG n = static_cast<LONG>(LONGFROMMR(WinSendMsg(minmax, MM_QUERYITEMCOUNT, nullptr, nullptr)));
            place(minmax, right - n * row, y0, right, r.yTop);
            right -= n * row;
        }
        place(title, left, y0, right, r.yTop);
        r.yTop = y0;
    }
    if (HWND menu = child(frame, FID_MENU)) {
        LONG h = bar_height(menu);
        place(menu, r.xLeft, r.yTop - h, r.xRight, r.yTop);
        r.yTop -= h;
    }
    if (HWND client = child(frame, FID_CLIENT)) place(client, r.xLeft, r.yBottom, r.xRight, r.yTop);
    core::Window* w = core::find_window(frame);
    if (w && w->top)
        if (Driver* d = driver()) {
            d->set_sizing_border(w->top->surface_id,
                                 (window_style(frame) & FS_SIZEBORDER) ? frame_border(window_style(frame)) : 0, row);
            // So that the window manager's sizing stops there too.
            POINTL least = query_track_info(frame).ptlMinTrackSize;
            d->set_minimum_size(w->top->surface_id, least.x, least.y);
        }
}

MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        if (auto* data = static_cast<PFRAMECDATA>(mp1)) create_frame_controls(hwnd, *data);
        return nullptr;
    case WM_PRESPARAMCHANGED:
        // The title row and the menu bar are as tall as the font; a
        // dialog's units follow it.
        relayout_dialog(hwnd);
        layout_frame(hwnd);
        return nullptr;
    case WM_SIZE:
    case WM_FORMATFRAME:
    case WM_UPDATEFRAME:
        layout_frame(hwnd);
        return nullptr;
    case WM_MINMAXFRAME:
        // Every change of state comes here, the window manager's too, even
        // one that leaves the size as it was.
        update_minmax(hwnd);
        return MRFROMLONG(FALSE);
    case WM_PAINT:
        paint(hwnd);
        return nullptr;
    case WM_QUERYTRACKINFO:
        if (auto* ti = static_cast<PTRACKINFO>(mp2)) fill_track_info(hwnd, *ti);
        return MRFROMLONG(TRUE);
    case WM_ADJUSTWINDOWPOS:
        if (auto* swp = static_cast<PSWP>(mp1)) keep_placement_sane(hwnd, *swp, LONGFROMMP(mp2) != 0);
        return nullptr;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    case WM_ACTIVATE:
        frame_state(hwnd)->active = SHORT1FROMMP(mp1);
        invalidate_decoration(hwnd);
        return nullptr;
    case WM_SETWINDOWPARAMS:
        if (HWND t = child(hwnd, FID_TITLEBAR)) WinInvalidateRect(t, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
        // A frame given the focus hands it to its client.
        if (SHORT1FROMMP(mp2))
            if (HWND client = child(hwnd, FID_CLIENT)) WinSetFocus(HWND_DESKTOP, client);
        return nullptr;
    case WM_CLOSE: {
        // A second close before the loop has ended (Alt+F4 twice, a signal
        // as the window closes) finds the quit already waiting: the client
        // has stored its state once, and that is the state to keep.
        QMSG quit;
        if (WinPeekMsg(WinQueryAnchorBlock(hwnd), &quit, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE)) return nullptr;
        // The client may store its state before the loop ends, with the
        // host's last word on where the window is.
        core::take_host_geometry();
        if (HWND client = child(hwnd, FID_CLIENT)) WinSendMsg(client, WM_SAVEAPPLICATION, nullptr, nullptr);
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    }
    case WM_SYSCOMMAND:
        on_syscommand(hwnd, mp1, mp2);
        return nullptr;
    case WM_COMMAND:
    case WM_CONTROL: {
        // The client's default processing hands them on to its owner, the
        // frame: one that comes from inside the client's procedure stops here.
        HWND client = child(hwnd, FID_CLIENT);
        core::Window* c = core::find_window(client);
        if (!c || c->send_depth > 0) return nullptr;
        return WinSendMsg(client, msg, mp1, mp2);
    }
    case WM_HELP:
        dispatch_help(hwnd, msg, mp1, mp2);
        return nullptr;
    case WM_INITMENU:
        // The system menu shows which state changes are possible now.
        if (HWND sys = child(hwnd, FID_SYSMENU); sys && SHORT1FROMMP(mp1) == SC_SYSMENU)
            for (USHORT id : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
                WinSendMsg(sys, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                           MPFROM2SHORT(MIA_DISABLED, system_command_allowed(hwnd, id) ? 0 : MIA_DISABLED));
        if (HWND client = child(hwnd, FID_CLIENT)) WinSendMsg(client, msg, mp1, mp2);
        return nullptr;
    case WM_CHAR:
        return on_char(hwnd, mp1, mp2);
    case WM_DESTROY:
        if (FrameState* s = frame_state(hwnd); s && s->icon) WinDestroyPointer(s->icon);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::controls
