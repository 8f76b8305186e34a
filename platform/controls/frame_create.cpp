// Standard windows: the frame controls the creation flags ask for, and
// WinCreateStdWindow with its client and its shell position.
#include <errno.h>

#include <string>

#include "controls/frame.h"
#include "controls/frame_hook.h"
#include "controls/menu.h"
#include "core/driver.h"
#include "core/resources.h"
#include "core/window.h"
#include "gpi/pointer.h"

namespace platform::controls {

namespace {

// Every item is always there; the frame enables those its state allows
// each time the menu opens.
std::vector<MENUITEMTEMPLATE> system_menu_items() {
    std::vector<MENUITEMTEMPLATE> sub = {
        {SC_RESTORE, MIS_TEXT | MIS_SYSCOMMAND, 0, "~Restore", {}},
        {SC_MOVE, MIS_TEXT | MIS_SYSCOMMAND, 0, "~Move", {}},
        {SC_SIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, "~Size", {}},
        {SC_MINIMIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, "Mi~nimize", {}},
        {SC_MAXIMIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, "Ma~ximize", {}},
        {-1, MIS_SEPARATOR, 0, nullptr, {}},
        {SC_CLOSE, MIS_TEXT | MIS_SYSCOMMAND, 0, "~Close\tAlt+F4", {}},
    };
    return {{SC_SYSMENU, MIS_SUBMENU | MIS_SYSCOMMAND, 0, "", sub}};
}

std::vector<MENUITEMTEMPLATE> minmax_items(ULONG flags) {
    std::vector<MENUITEMTEMPLATE> items;
    if (flags & FCF_MINBUTTON) items.push_back({SC_MINIMIZE, MIS_SYSCOMMAND, 0, "", {}});
    if (flags & FCF_MAXBUTTON) items.push_back({SC_MAXIMIZE, MIS_SYSCOMMAND, 0, "", {}});
    return items;
}

ULONG frame_style_bits(ULONG fcf) {
    ULONG fs = 0;
    if (fcf & FCF_TASKLIST) fs |= FS_TASKLIST;
    if (fcf & FCF_DLGBORDER) fs |= FS_DLGBORDER;
    if (fcf & FCF_BORDER) fs |= FS_BORDER;
    if (fcf & FCF_SIZEBORDER) fs |= FS_SIZEBORDER;
    if (fcf & FCF_SYSMODAL) fs |= FS_SYSMODAL;
    if (fcf & FCF_ICON) fs |= FS_ICON;
    if (fcf & FCF_SHELLPOSITION) fs |= FS_SHELLPOSITION;
    return fs;
}

// The shell's placement: five eighths of the desktop, centred, each new
// window a step down and right of the last so none hides another.
RECTL shell_position() {
    static int placed = 0;
    RECTL d{};
    WinQueryWindowRect(HWND_DESKTOP, &d);
    LONG cx = d.xRight * 5 / 8, cy = d.yTop * 5 / 8;
    LONG step = 24 * (placed++ % 6);
    LONG x = (d.xRight - cx) / 2 - 60 + step, y = (d.yTop - cy) / 2 + 60 - step;
    return {x, y, x + cx, y + cy};
}

// The host shows the icon in its task list and window switcher; a frame
// inside another window has no host window to give it to.
void show_icon_on_host(HWND frame, HPOINTER icon) {
    core::Window* w = core::find_window(frame);
    Driver* d = driver();
    if (!icon || !w || !w->top || !d) return;
    Surface argb = gpi::pointer_argb(icon);
    d->set_icon(w->top->surface_id, &argb);
}

}  // namespace

std::string program_title() { return program_invocation_short_name ? program_invocation_short_name : ""; }

void create_frame_controls(HWND frame, const FRAMECDATA& data) {
    FrameState& s = state_of<FrameState>(frame);
    ULONG f = data.flCreateFlags;
    s.create_flags = f;
    if (f & FCF_SYSMENU) build_menu(frame, frame, MS_TITLEBUTTON | WS_VISIBLE, FID_SYSMENU, system_menu_items());
    if (f & FCF_TITLEBAR)
        WinCreateWindow(frame, WC_TITLEBAR, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_TITLEBAR, nullptr,
                        nullptr);
    if (f & (FCF_MINBUTTON | FCF_MAXBUTTON))
        build_menu(frame, frame, MS_TITLEBUTTON | WS_VISIBLE, FID_MINMAX, minmax_items(f));
    if (f & FCF_MENU)
        if (const core::Resource* r = core::find_resource(data.hmodResources, RT_MENU, data.idResources))
            build_menu(frame, frame, MS_ACTIONBAR | WS_VISIBLE, FID_MENU,
                       static_cast<const MENUTEMPLATE*>(r->data)->items);
    if (f & FCF_ICON) {
        s.icon = WinLoadPointer(HWND_DESKTOP, data.hmodResources, data.idResources);
        show_icon_on_host(frame, s.icon);
    }
}

// The maximise button becomes a restore button while the frame is maximised.
void update_minmax(HWND frame) {
    HWND mm = WinWindowFromID(frame, FID_MINMAX);
    if (!mm) return;
    bool max = window_style(frame) & WS_MAXIMIZED;
    MenuItemData* it = find_item(mm, SC_MAXIMIZE, false);
    if (!it) it = find_item(mm, SC_RESTORE, false);
    if (!it) return;
    USHORT want = max ? SC_RESTORE : SC_MAXIMIZE;
    if (it->id == want) return;
    it->id = want;
    WinInvalidateRect(mm, nullptr, FALSE);
}

}  // namespace platform::controls

using namespace platform;
using namespace platform::controls;

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flStyleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient) {
    if (phwndClient) *phwndClient = 0;
    ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
    std::string title = pszTitle ? pszTitle : (fcf & FCF_TASKLIST) ? program_title() : "";
    FRAMECDATA data{sizeof(FRAMECDATA), fcf, static_cast<USHORT>(hmod), static_cast<USHORT>(idResources)};
    ULONG style = (flStyle & ~WS_VISIBLE) | frame_style_bits(fcf);
    HWND frame = WinCreateWindow(hwndParent, WC_FRAME, title.c_str(), style, 0, 0, 0, 0, 0, HWND_TOP, idResources,
                                 &data, nullptr);
    if (!frame) return 0;
    // Before the client exists: its creation may already start work (a
    // dialog, a thread) that a signal must close rather than kill.
    if (hwndParent == HWND_DESKTOP) announce_desktop_frame(frame);
    HWND client = 0;
    if (pszClientClass && *pszClientClass) {
        // The client shows with its frame whatever style it was given.
        client = WinCreateWindow(frame, pszClientClass, nullptr, flStyleClient | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_BOTTOM,
                                 FID_CLIENT, nullptr, nullptr);
        // A client that refuses its creation takes its frame with it.
        if (!client) {
            WinDestroyWindow(frame);
            return 0;
        }
    }
    if (phwndClient) *phwndClient = client;
    if (fcf & FCF_SHELLPOSITION) {
        RECTL r = shell_position();
        WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
    } else {
        layout_frame(frame);
    }
    if (flStyle & WS_VISIBLE) WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    return frame;
}
