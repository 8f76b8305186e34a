// The help window's frame and client: making it, its buttons, the steps
// from place to place, and closing it.
#include "help/viewer.h"

#include <algorithm>
#include <mutex>

#include "controls/control.h"
#include "controls/look.h"
#include "core/driver.h"
#include "core/window.h"
#include "gpi/font.h"
#include "help/help_for_help.h"
#include "help/viewer_window.h"
#include "pmctl.h"

namespace platform::help {

namespace {

constexpr PCSZ client_class = "#HelpWindow";

struct ButtonDef {
    Command id;
    const char* text;
};
// make_viewer creates the buttons in this order and update_buttons takes the first one for
// Previous, so cmd_previous must stay at the front. The tilde marks the mnemonic letter.
constexpr ButtonDef button_defs[] = {
    {cmd_previous, "~Previous"}, {cmd_contents, "~Contents"}, {cmd_index, "~Index"},
    {cmd_search, "~Search"},     {cmd_using_help, "~Using help"},
};

// The frame's procedure from before the first subclassing, shared by every help window; frame_proc
// hands it all it does not handle.
PFNWP frame_default = nullptr;

// The class check has to come before the cast, since control_data is untyped and another class may
// keep something else there. The result is also nullptr while the client is being created, before
// make_viewer attaches the viewer.
Viewer* client_viewer(HWND client) {
    core::Window* w = core::find_window(client);
    if (!w || !w->window_class || w->window_class->name != client_class) return nullptr;
    return static_cast<Viewer*>(w->control_data.get());
}

// Both place_children and the painting in client_proc measure the row with this, so the buttons
// stay inside the painted band.
LONG button_row_height(HWND client) { return gpi::window_font(client).height() + 12; }

// Window coordinates start at the bottom left, so the button row hangs from yTop. With a client
// 300 high and a font 16 high, the row is 28: the buttons are 20 tall from y 276, the text area is
// 271 high, and the one line left between them is the border painted in WM_PAINT.
void place_children(Viewer& v) {
    RECTL r{};
    WinQueryWindowRect(v.client, &r);
    LONG row = button_row_height(v.client);
    const gpi::Font& font = gpi::window_font(v.client);
    LONG x = 6, gap = 4;
    for (HWND b : v.buttons) {
        char text[64] = "";
        WinQueryWindowText(b, sizeof text, text);
        std::string plain;
        // The tilde is not drawn as a character, so it must not count towards the button's width.
        for (char* c = text; *c; ++c)
            if (*c != '~') plain += *c;
        LONG w = gpi::text_width(font, plain) + font.metrics.lAveCharWidth * 2;
        WinSetWindowPos(b, 0, x, r.yTop - row + 4, w, row - 8, SWP_MOVE | SWP_SIZE);
        x += w + gap;
    }
    // A client shorter than the button row gives the text area no height instead of a negative
    // one.
    WinSetWindowPos(v.view, 0, 0, 0, r.xRight, std::max<LONG>(0, r.yTop - row - 1), SWP_MOVE | SWP_SIZE);
    // Line breaks depend on the width and the font, so the page has to be laid out again.
    v.stale = true;
}

void update_buttons(Viewer& v) {
    if (!v.buttons.empty()) WinEnableWindow(v.buttons[0], !v.back.empty());
}

MRESULT client_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Viewer* v = client_viewer(hwnd);
    switch (msg) {
    case WM_SIZE:
    case WM_PRESPARAMCHANGED:
        // Messages sent while the frame is still being created find no viewer; make_viewer places
        // the children itself once they exist.
        if (v) place_children(*v);
        return nullptr;
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        LONG row = button_row_height(hwnd);
        // Just the button row and the line under it are painted here, as the text area is a child
        // that covers the rest.
        controls::look::fill(hps, {0, r.yTop - row, r.xRight, r.yTop}, SYSCLR_DIALOGBACKGROUND);
        controls::look::fill(hps, {0, r.yTop - row - 1, r.xRight, r.yTop - row}, SYSCLR_BUTTONDARK);
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case WM_SETFOCUS:
        // Clicks on the buttons leave the keyboard in the text.
        if (v && SHORT1FROMMP(mp2)) WinSetFocus(HWND_DESKTOP, v->view);
        return nullptr;
    case WM_COMMAND:
        // The low word of mp1 is the id of the button pressed, which button_defs took from
        // Command.
        if (v) command(*v, SHORT1FROMMP(mp1));
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Closing the help window hides it: the program goes on, and the window
// comes back where it was.
MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // WM_CLOSE stops here and never reaches frame_default, so the frame and its viewer survive for
    // the next show.
    if (msg == WM_CLOSE) {
        if (Viewer* v = viewer_of(hwnd)) close_window(*v);
        return nullptr;
    }
    return frame_default(hwnd, msg, mp1, mp2);
}

void register_classes() {
    static std::once_flag once;
    std::call_once(once, [] {
        WinRegisterClass(0, client_class, client_proc, CS_SIZEREDRAW, 0);
        WinRegisterClass(0, view_class, view_proc, CS_SIZEREDRAW, 0);
    });
}

// A size for reading: about 80 characters wide and 32 lines tall, within
// the screen, in the middle of it.
void first_placement(Viewer& v) {
    // With characters 8 wide and 16 high on a 1024 by 768 screen, this gives 640 by 576 at (192,
    // 96). The nine-tenths limit takes over on small screens or with large fonts.
    const gpi::Font& f = gpi::window_font(v.client);
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG cx = std::min<LONG>(f.metrics.lAveCharWidth * 80, sw * 9 / 10);
    LONG cy = std::min<LONG>((f.height() + 2) * 32, sh * 9 / 10);
    WinSetWindowPos(v.frame, 0, (sw - cx) / 2, (sh - cy) / 2, cx, cy, SWP_MOVE | SWP_SIZE);
}

// Returns a borrowed pointer: the client window's control_data owns the viewer. The instance
// learns of the frame only after every child exists, so after a failure the next show starts from
// nothing.
Viewer* make_viewer(Instance& in) {
    register_classes();
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, client_class, in.title.c_str(), 0, 0, 0, &client);
    if (!frame || !client) {
        if (frame) WinDestroyWindow(frame);
        return nullptr;
    }
    auto v = std::make_shared<Viewer>();
    v->instance = in.self;
    v->frame = frame;
    v->client = client;
    // From here on client_viewer recognises this client, which the messages sent by the placement
    // below depend on.
    core::find_window(client)->control_data = v;
    PFNWP old = WinSubclassWindow(frame, frame_proc);
    if (!frame_default) frame_default = old;
    // The client is both parent and owner, so the buttons send their WM_COMMAND to client_proc.
    for (const ButtonDef& b : button_defs)
        v->buttons.push_back(WinCreateWindow(client, WC_BUTTON, b.text,
                                             WS_VISIBLE | BS_PUSHBUTTON | BS_NOPOINTERFOCUS, 0, 0, 0, 0, client,
                                             HWND_TOP, b.id, nullptr, nullptr));
    v->view = WinCreateWindow(client, view_class, "", WS_VISIBLE, 0, 0, 0, 0, client, HWND_TOP, 1, nullptr, nullptr);
    // One missing child fails the whole window; destroying the frame takes the children already
    // made with it.
    if (!v->view || std::count(v->buttons.begin(), v->buttons.end(), HWND(0))) {
        WinDestroyWindow(frame);
        return nullptr;
    }
    in.viewer = frame;
    first_placement(*v);
    place_children(*v);
    return v.get();
}

// The driver is called only when the wanted state differs from the recorded one.
void keep_above(Viewer& v, bool above) {
    core::Window* w = core::find_window(v.frame);
    if (Driver* d = driver(); d && w && w->top && v.above != above) d->set_above(w->top->surface_id, above);
    v.above = above;
}

// A hidden window starts afresh with an empty history, while a visible one goes through go, so
// Previous leads back to what was being read. If panel 5 is showing and help for panel 9 is asked
// for, 5 is pushed; had the window been closed, Previous would be disabled.
bool show(Instance& in, Place to) {
    Viewer* v = in.viewer ? viewer_of(in.viewer) : make_viewer(in);
    if (!v) return false;
    bool was_visible = WinIsWindowVisible(v->frame);
    // When the help window itself is active the earlier came_from is kept, or closing would try to
    // hand the keyboard to the window being closed.
    if (HWND active = WinQueryActiveWindow(HWND_DESKTOP); active && active != v->frame) v->came_from = active;
    if (!was_visible) {
        v->back.clear();
        v->query.clear();
        v->typed.clear();
        // Set directly, because go would push the place left over from before the window was
        // closed.
        v->now = to;
        v->stale = true;
        update_buttons(*v);
    } else {
        go(*v, to);
    }
    // Help asked for in a system-modal box is still to be read there, and
    // over it: the box is kept above every other window.
    WinEnableWindow(v->frame, TRUE);
    keep_above(*v, v->came_from && (WinQueryWindowStyle(v->came_from) & FS_SYSMODAL));
    ULONG fl = SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE;
    if (WinQueryWindowStyle(v->frame) & WS_MINIMIZED) fl |= SWP_RESTORE;
    WinSetWindowPos(v->frame, HWND_TOP, 0, 0, 0, 0, fl);
    WinSetFocus(HWND_DESKTOP, v->view);
    WinInvalidateRect(v->view, nullptr, FALSE);
    return true;
}

}  // namespace

// Looks at the window itself, its client child, then the same for up to two ancestors. A frame
// matches through FID_CLIENT at once; the text area matches on the second round, when its parent
// is the client.
Viewer* viewer_of(HWND hwnd) {
    for (int i = 0; hwnd && i < 3; ++i, hwnd = WinQueryWindow(hwnd, QW_PARENT)) {
        if (Viewer* v = client_viewer(hwnd)) return v;
        if (Viewer* v = client_viewer(WinWindowFromID(hwnd, FID_CLIENT))) return v;
    }
    return nullptr;
}

// The viewer keeps the instance's handle and not a pointer, so an instance that is gone yields
// nullptr here. The pointer returned does not keep the library alive.
const Library* library_of(const Viewer& v, bool builtin) {
    if (builtin) return &help_for_help();
    std::shared_ptr<Instance> in = find_instance(v.instance);
    return in ? in->library.get() : nullptr;
}

// Going to the list page already shown does nothing, while going to the same panel resets its
// scroll and selection without adding a step to the history. Callers that move backwards pass
// remember as false.
void go(Viewer& v, Place to, bool remember) {
    bool same = to.kind == v.now.kind && to.panel == v.now.panel && to.help_for_help == v.now.help_for_help;
    if (same && to.kind != PageKind::panel) return;
    // The whole Place is saved, with its scroll and selection, which is what previous restores.
    if (remember && !same) v.back.push_back(v.now);
    // Letters typed earlier are dropped on entering the index from another kind of page, also when
    // Previous leads there.
    if (to.kind == PageKind::index && v.now.kind != PageKind::index) v.typed.clear();
    v.now = to;
    v.stale = true;
    update_buttons(v);
    // Text input is on only while the text area has the keyboard and the page is one that takes
    // typing.
    controls::set_text_input(WinQueryFocus(HWND_DESKTOP) == v.view &&
                             (to.kind == PageKind::search || to.kind == PageKind::index));
    WinInvalidateRect(v.view, nullptr, FALSE);
}

// The place is copied out before the pop destroys it, and go is told not to remember, or the page
// being left would be pushed and Previous would swing between two pages.
void previous(Viewer& v) {
    if (v.back.empty()) return;
    Place to = v.back.back();
    v.back.pop_back();
    go(v, to, false);
    // Where the reader was on that page, once it is laid out again.
    lay_out(v);
    scroll_to(v, to.scroll);
    select(v, to.selected);
}

void command(Viewer& v, USHORT id) {
    switch (id) {
    case cmd_previous:
        previous(v);
        break;
    case cmd_contents:
        go(v, {PageKind::contents});
        break;
    case cmd_index:
        go(v, {PageKind::index});
        break;
    case cmd_search:
        go(v, {PageKind::search});
        break;
    case cmd_using_help:
        // The values follow the order of Place's fields: kind, help_for_help, panel.
        go(v, {PageKind::panel, true, help_for_help_panel});
        break;
    default:
        break;
    }
}

void open_target(Viewer& v, int i) {
    // An index of -1, meaning nothing is marked, ends here.
    if (i < 0 || static_cast<size_t>(i) >= v.page.targets.size()) return;
    USHORT panel = v.page.targets[static_cast<size_t>(i)].panel;
    // Lists only ever list the program's own panels.
    bool builtin = v.now.kind == PageKind::panel && v.now.help_for_help;
    // Must be set before go, which copies now into the history: Previous then marks this same link
    // again.
    v.now.selected = i;
    go(v, {PageKind::panel, builtin, panel});
}

void close_window(Viewer& v) {
    // The keyboard goes back to where help was asked for.
    // Handed over before the window goes, so the window manager has no
    // window to choose for it once this one is unmapped.
    bool active = WinQueryActiveWindow(HWND_DESKTOP) == v.frame;
    // The hand-over happens only if the help window is active, so closing it from elsewhere does
    // not pull the user away. The window that asked may since have been hidden or disabled, and is
    // then left alone.
    if (active && WinIsWindowVisible(v.came_from) && WinIsWindowEnabled(v.came_from))
        WinSetActiveWindow(HWND_DESKTOP, v.came_from);
    WinShowWindow(v.frame, FALSE);
    keep_above(v, false);
    // The viewer outlives the closing, so what the reader did in this session is cleared by hand.
    v.back.clear();
    v.query.clear();
    v.typed.clear();
    v.hits.clear();
    controls::set_text_input(false);
}

bool show_panel(Instance& in, USHORT panel, bool builtin) {
    return show(in, {PageKind::panel, builtin, panel});
}

bool show_page(Instance& in, PageKind page) { return show(in, {page}); }

void hide_viewer(Instance& in) {
    if (Viewer* v = in.viewer ? viewer_of(in.viewer) : nullptr)
        if (WinIsWindowVisible(v->frame)) close_window(*v);
}

// Hiding first lets close_window give the activation back while the frame still exists. The handle
// is zeroed even when the frame was already gone, so a later show makes a new window.
void destroy_viewer(Instance& in) {
    if (in.viewer && WinIsWindow(0, in.viewer)) {
        hide_viewer(in);
        WinDestroyWindow(in.viewer);
    }
    in.viewer = 0;
}

ViewerState viewer_state(HWND instance) {
    ViewerState s;
    std::shared_ptr<Instance> in = find_instance(instance);
    Viewer* v = in && in->viewer ? viewer_of(in->viewer) : nullptr;
    if (!v) return s;
    // The targets and the page height below come from the layout, so it is brought up to date
    // first.
    lay_out(*v);
    s.visible = WinIsWindowVisible(v->frame);
    s.page = v->now.kind;
    s.panel = v->now.panel;
    s.help_for_help = v->now.help_for_help;
    s.history = static_cast<int>(v->back.size());
    s.selected = v->now.selected;
    RECTL r{};
    WinQueryWindowRect(v->view, &r);
    // Page positions count down from the top and window ones up from the bottom. With area_top 271
    // and scroll 40, a box from 100 to 116 becomes yBottom 195 and yTop 211.
    LONG area_top = r.yTop - strip_height(*v);
    for (const Target& t : v->page.targets) {
        s.targets.push_back(t.panel);
        // A target without boxes still gets an empty rectangle, which keeps target_rects in step
        // with targets.
        Box b = t.boxes.empty() ? Box{} : t.boxes.front();
        s.target_rects.push_back({b.x0, area_top - (b.bottom - v->now.scroll), b.x1, area_top - (b.top - v->now.scroll)});
    }
    s.query = v->query;
    s.typed = v->typed;
    s.scroll = v->now.scroll;
    s.page_height = v->page.height;
    s.frame = v->frame;
    s.view = v->view;
    return s;
}

}  // namespace platform::help
