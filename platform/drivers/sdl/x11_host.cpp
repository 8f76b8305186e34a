/*
 * Reaches the X server through a libX11 opened at run time, so a function that calls Xlib first
 * takes the table from xlib() and gives up when it is null. The bell and the Xft.dpi lookup open a
 * connection of their own and close it; the window functions borrow SDL's through x11_of, which
 * must neither be closed here nor used off SDL's thread. The event readers only pick window ids
 * and positions out of messages SDL passes on. Two process-wide handlers, for a broken connection
 * and for refused requests, keep their state in file variables and are to be installed before SDL
 * connects.
 */
#include "drivers/sdl/x11_host.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "host/printable.h"

namespace platform::sdl {

namespace {

// The headers give the types and constants; the calls themselves go through these pointers. A
// pointer is usable only when loaded is true, since binding stops at the first symbol that is
// missing and leaves the later ones null. A new function needs both a field here and a bind in
// xlib().
struct Xlib {
    Display* (*open_display)(const char*) = nullptr;
    int (*close_display)(Display*) = nullptr;
    char* (*resource_manager_string)(Display*) = nullptr;
    int (*get_keyboard_control)(Display*, XKeyboardState*) = nullptr;
    int (*change_keyboard_control)(Display*, unsigned long, XKeyboardControl*) = nullptr;
    int (*bell)(Display*, int) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    Window (*default_root)(Display*) = nullptr;
    Bool (*translate)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    Atom (*intern_atom)(Display*, const char*, Bool) = nullptr;
    int (*get_window_property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                               unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    Status (*send_event)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*ungrab_pointer)(Display*, Time) = nullptr;
    Bool (*query_pointer)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*) = nullptr;
    int (*flush)(Display*) = nullptr;
    XIOErrorHandler (*set_io_error_handler)(XIOErrorHandler) = nullptr;
    XErrorHandler (*set_error_handler)(XErrorHandler) = nullptr;
    int (*get_error_text)(Display*, int, char*, int) = nullptr;
    int (*connection_number)(Display*) = nullptr;
    int (*events_queued)(Display*, int) = nullptr;
    Status (*query_tree)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    int (*select_input)(Display*, Window, long) = nullptr;
    Status (*get_geometry)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                           unsigned*) = nullptr;
    bool loaded = false;
};

// F is deduced from the field, so the symbol is cast to whatever signature the field declares. The
// compiler cannot check that against the real function: name and field have to be matched by hand.
template <typename F>
bool bind(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// The static is initialised once even when several threads come here first, and a failure is
// remembered too, so a missing library is not looked for again. The library is never closed, which
// keeps the pointers good until the process ends.
const Xlib* xlib() {
    static const Xlib loaded = [] {
        Xlib x;
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib) return x;
        x.loaded = bind(lib, "XOpenDisplay", x.open_display) && bind(lib, "XCloseDisplay", x.close_display) &&
                   bind(lib, "XResourceManagerString", x.resource_manager_string) &&
                   bind(lib, "XGetKeyboardControl", x.get_keyboard_control) &&
                   bind(lib, "XChangeKeyboardControl", x.change_keyboard_control) &&
                   bind(lib, "XBell", x.bell) && bind(lib, "XSync", x.sync) &&
                   bind(lib, "XDefaultRootWindow", x.default_root) &&
                   bind(lib, "XTranslateCoordinates", x.translate) &&
                   bind(lib, "XInternAtom", x.intern_atom) &&
                   bind(lib, "XGetWindowProperty", x.get_window_property) && bind(lib, "XFree", x.free) &&
                   bind(lib, "XSendEvent", x.send_event) && bind(lib, "XUngrabPointer", x.ungrab_pointer) &&
                   bind(lib, "XQueryPointer", x.query_pointer) && bind(lib, "XFlush", x.flush) &&
                   bind(lib, "XSetIOErrorHandler", x.set_io_error_handler) &&
                   bind(lib, "XSetErrorHandler", x.set_error_handler) &&
                   bind(lib, "XGetErrorText", x.get_error_text) &&
                   bind(lib, "XConnectionNumber", x.connection_number) &&
                   bind(lib, "XEventsQueued", x.events_queued) && bind(lib, "XQueryTree", x.query_tree) &&
                   bind(lib, "XSelectInput", x.select_input) && bind(lib, "XGetGeometry", x.get_geometry);
        return x;
    }();
    return loaded.loaded ? &loaded : nullptr;
}

// A connection of our own for each use: beeps come from any thread, and
// this way no X connection is shared between threads.
Display* open_display(const Xlib& x) {
    // An empty DISPLAY counts as none, the same as an unset one.
    const char* name = std::getenv("DISPLAY");
    return name && *name ? x.open_display(name) : nullptr;
}

}  // namespace

bool x11_bell(unsigned hz, unsigned ms) {
    const Xlib* x = xlib();
    Display* d = x ? open_display(*x) : nullptr;
    if (!d) return false;
    XKeyboardState old{};
    // Read before anything is changed, as these are the values put back at the end.
    x->get_keyboard_control(d, &old);
    XKeyboardControl c{};
    c.bell_pitch = static_cast<int>(hz);
    c.bell_duration = static_cast<int>(ms);
    x->change_keyboard_control(d, KBBellPitch | KBBellDuration, &c);
    x->bell(d, 0);
    // Xlib only buffers requests. Without this round trip the bell might not leave the program
    // until after the sleep.
    x->sync(d, False);
    // XBell does not wait for the sound, so the thread does; putting the old settings back at once
    // could alter the beep while it sounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // The bell's settings are the whole server's: put them back.
    c.bell_pitch = static_cast<int>(old.bell_pitch);
    c.bell_duration = static_cast<int>(old.bell_duration);
    x->change_keyboard_control(d, KBBellPitch | KBBellDuration, &c);
    // Closing also sends what is still buffered, here the restored settings, so no further sync is
    // needed.
    x->close_display(d);
    return true;
}

double x11_xft_dpi() {
    const Xlib* x = xlib();
    Display* d = x ? open_display(*x) : nullptr;
    if (!d) return 0;
    double dpi = 0;
    // The string belongs to the display: it is not freed here, and it must be read before the
    // connection is closed.
    if (const char* res = x->resource_manager_string(d)) {
        for (const char* p = res; p && *p;) {
            // Compared only at the start of a line, so a longer name that merely ends in Xft.dpi
            // does not match. The 8 is the length of the key with its colon; strtod skips the
            // blanks after it, so "Xft.dpi:", a tab and "96" give 96.
            if (std::strncmp(p, "Xft.dpi:", 8) == 0) {
                dpi = std::strtod(p + 8, nullptr);
                break;
            }
            // Goes to the start of the next line. A last line without a newline makes p null,
            // which ends the loop with dpi still 0.
            p = std::strchr(p, '\n');
            if (p) ++p;
        }
    }
    x->close_display(d);
    return dpi;
}

namespace {

// SDL's own connection and the window's X id, on the thread that drives
// the host, as SDL uses them.
bool x11_of(SDL_Window* window, Display*& d, Window& w) {
    SDL_SysWMinfo info;
    // SDL reads the version to know which layout of the struct the caller was built with, so it
    // has to be filled in before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    d = info.info.x11.display;
    w = info.info.x11.window;
    return true;
}

// Whether the running window manager lists the atom in _NET_SUPPORTED.
bool wm_supports(const Xlib& x, Display* d, Atom wanted) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Atom supported = x.intern_atom(d, "_NET_SUPPORTED", False);
    // The length is counted in 32-bit units, so up to 4096 atoms are read and an atom listed
    // beyond them would not be found.
    if (x.get_window_property(d, x.default_root(d), supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                              &after, &data) != Success ||
        !data)
        return false;
    bool found = false;
    if (type == XA_ATOM && format == 32) {
        // Xlib hands over format 32 items as C longs, whatever the size of long, so the array is
        // walked as Atom and not as a 32-bit type.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    // Xlib allocated the data, so it is freed whether or not its type and format were the expected
    // ones.
    x.free(data);
    return found;
}

}  // namespace

// Has the server translate the window's own point 0,0 into the root's coordinates. The child
// window is asked for only because the call demands somewhere to put it.
bool x11_window_origin(SDL_Window* window, int& x, int& y) {
    const Xlib* xl = xlib();
    Display* d = nullptr;
    Window w = 0, child;
    if (!xl || !x11_of(window, d, w)) return false;
    return xl->translate(d, w, xl->default_root(d), 0, 0, &x, &y, &child);
}

// Nothing is changed until the window manager is known to support the request, so after false the
// caller still has its pointer grab and may move the window itself. True means only that the
// request was sent, not that the window manager acted on it.
bool x11_move_resize(SDL_Window* window, HostMove how, SDL_Point press) {
    // The directions of _NET_WM_MOVERESIZE, and "a normal application".
    constexpr long move = 8, size_keyboard = 9, move_keyboard = 10, from_application = 1;
    const Xlib* xl = xlib();
    Display* d = nullptr;
    Window w = 0;
    if (!xl || !x11_of(window, d, w)) return false;
    Atom moveresize = xl->intern_atom(d, "_NET_WM_MOVERESIZE", False);
    if (!wm_supports(*xl, d, moveresize)) return false;
    Window root = xl->default_root(d), under = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned buttons = 0;
    // Gives the pointer's place both on the root and in the window. The difference of the two is
    // the window's origin, which the drag below relies on.
    xl->query_pointer(d, w, &root, &under, &root_x, &root_y, &x, &y, &buttons);
    bool drag = how == HostMove::drag;
    // The window manager cannot take the pointer while we hold it.
    if (drag) xl->ungrab_pointer(d, CurrentTime);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = moveresize;
    e.xclient.format = 32;
    // A drag starts where the press was, so the pels pressed on stay under
    // the pointer, which has moved on a little since.
    e.xclient.data.l[0] = drag ? root_x - x + press.x : root_x;
    // For example, with the pointer at 340 on the root and 40 in the window, the window's top is
    // at 300; a press at 35 then gives 335. The keyboard forms take the pointer's present place.
    e.xclient.data.l[1] = drag ? root_y - y + press.y : root_y;
    e.xclient.data.l[2] = drag ? move : how == HostMove::keyboard_move ? move_keyboard : size_keyboard;
    // Names the button whose release ends the drag; a keyboard move or size has none.
    e.xclient.data.l[3] = drag ? Button1 : 0;
    e.xclient.data.l[4] = from_application;
    // Sent to the root with these two masks because that is where a window manager listens for
    // requests from clients.
    xl->send_event(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    if (drag) {
        // The real release goes to the window manager; SDL, which saw the
        // press, would take the next press for nothing new without one.
        XEvent up{};
        up.xbutton.type = ButtonRelease;
        up.xbutton.display = d;
        up.xbutton.window = w;
        up.xbutton.root = root;
        up.xbutton.time = CurrentTime;
        up.xbutton.x = x;
        up.xbutton.y = y;
        up.xbutton.x_root = root_x;
        up.xbutton.y_root = root_y;
        // The state of a button event tells what was held just before it, so a release of button 1
        // still shows button 1 down.
        up.xbutton.state = Button1Mask;
        up.xbutton.button = Button1;
        up.xbutton.same_screen = True;
        // Sent to our own window over SDL's connection, so it comes back from the server as an
        // event that SDL reads in its turn.
        xl->send_event(d, w, False, ButtonReleaseMask, &up);
    }
    // Both messages may still be in Xlib's buffer, and no call here waits for a reply that would
    // push them out.
    xl->flush(d);
    return true;
}

// The two failures differ: without libX11 or an X window the answer is true, so SDL's word is not
// contradicted, while an X window with no readable WM_STATE gives false.
bool x11_iconic(SDL_Window* window) {
    constexpr long iconic_state = 3;  // ICCCM's IconicState
    const Xlib* xl = xlib();
    Display* d = nullptr;
    Window w = 0;
    if (!xl || !x11_of(window, d, w)) return true;
    Atom wm_state = xl->intern_atom(d, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (xl->get_window_property(d, w, wm_state, 0, 2, False, wm_state, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return false;
    // The order matters: data is read only once type, format and count show that there is an item
    // in it. It is read as long for the same reason as in wm_supports.
    bool iconic =
        type == wm_state && format == 32 && count >= 1 && reinterpret_cast<const long*>(data)[0] == iconic_state;
    xl->free(data);
    return iconic;
}

int x11_connection_fd(SDL_Window* window) {
    const Xlib* xl = xlib();
    Display* d = nullptr;
    Window w = 0;
    return xl && x11_of(window, d, w) ? xl->connection_number(d) : -1;
}

bool x11_events_queued(SDL_Window* window) {
    const Xlib* xl = xlib();
    Display* d = nullptr;
    Window w = 0;
    return xl && x11_of(window, d, w) && xl->events_queued(d, QueuedAfterFlush) > 0;
}

namespace {
// Xlib passes its handler nothing but the display, so the function to call is kept here. The first
// one set stays; later calls change nothing.
void (*broken_handler)() = nullptr;

int on_io_error(Display*) {
    broken_handler();
    return 0;  // not reached: broken_handler does not return
}
}  // namespace

void x11_on_broken_connection(void (*broken)()) {
    const Xlib* xl = xlib();
    if (!xl || broken_handler) return;
    // Stored before the handler is installed, because on_io_error calls it without a check.
    broken_handler = broken;
    xl->set_io_error_handler(on_io_error);
}

namespace {
// Every X window of ours there has been, destroyed ones too: the errors
// about a window come after it is gone. Errors are handled on whichever
// thread made the request, so behind a lock.
std::mutex own_lock;
// Grows only, and is read and written under own_lock. An id entered twice does no harm, as the
// list is only searched.
std::vector<Window> own_windows;
std::vector<unsigned> errors_told;  // code, request and minor code of each kind told
bool surviving = false;

// Xlib calls this in the middle of its own work, so it must make no request to the server: only
// local lookups and printing are done here. Whether the window is ours changes just the wording of
// the message.
int on_error(Display* d, XErrorEvent* e) {
    std::lock_guard lock(own_lock);
    bool ours = std::find(own_windows.begin(), own_windows.end(), e->resourceid) != own_windows.end();
    // A window that is no longer there: one of ours destroyed by us or by
    // someone else (its DestroyNotify tells), or another program's, such
    // as one that asked for our selection and went before the answer.
    if (e->error_code == BadWindow || e->error_code == BadDrawable) return 0;
    // Each of the three codes fits in a byte, so they pack without overlapping: error 8, request
    // 42, minor 0 give 0x82A00. The resource is left out, so the same failure on another window is
    // not told again.
    unsigned kind = unsigned(e->error_code) << 16 | unsigned(e->request_code) << 8 | e->minor_code;
    if (std::find(errors_told.begin(), errors_told.end(), kind) != errors_told.end()) return 0;
    errors_told.push_back(kind);
    char text[128] = "";
    // The table cannot be null here, since the handler is installed only after libX11 was loaded.
    xlib()->get_error_text(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: the X server refused a request (%s, request %d.%d) for %s 0x%lx; going on\n",
                 host::printable_program_name().c_str(), host::printable(text).c_str(), e->request_code,
                 e->minor_code, ours ? "window" : "resource", e->resourceid);
    return 0;
}
}  // namespace

void x11_survive_window_errors() {
    const Xlib* xl = xlib();
    if (!xl || surviving) return;
    surviving = true;
    // The handler is the process's, not one connection's, so it also receives errors from the
    // short-lived connections of the bell and the dpi lookup.
    xl->set_error_handler(on_error);
}

unsigned long x11_own_window(SDL_Window* window) {
    Display* d = nullptr;
    Window w = 0;
    if (!x11_of(window, d, w)) return 0;
    std::lock_guard lock(own_lock);
    own_windows.push_back(w);
    return w;
}

// The event is a union, so its type is tested before the key fields are read.
unsigned long x11_key_window(const SDL_SysWMmsg* msg) {
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& e = msg->msg.x11.event;
    return e.type == KeyPress || e.type == KeyRelease ? e.xkey.window : 0;
}

unsigned long x11_wm_state_window(const SDL_SysWMmsg* msg) {
    const Xlib* xl = xlib();
    // These tests come before the static below, so the atom is first asked for when a real
    // property event supplies a display to ask with.
    if (!xl || !msg || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != PropertyNotify) return 0;
    const XPropertyEvent& p = msg->msg.x11.event.xproperty;
    // Asked of the server once: every property change of ours comes here.
    static Atom wm_state = xl->intern_atom(p.display, "WM_STATE", False);
    return p.atom == wm_state ? p.window : 0;
}

unsigned long x11_destroyed_window(const SDL_SysWMmsg* msg) {
    if (!msg || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != DestroyNotify) return 0;
    // The window member is the one destroyed; the event member would be the one the notice was
    // reported to, which can be its parent.
    return msg->msg.x11.event.xdestroywindow.window;
}

// For an event of another type, or without X, the result keeps kind none and its zeros, so callers
// should look at kind before the rest.
XPlacement x11_placement(const SDL_SysWMmsg* msg) {
    XPlacement p;
    const Xlib* xl = xlib();
    if (!xl || !msg || msg->subsystem != SDL_SYSWM_X11) return p;
    const XEvent& e = msg->msg.x11.event;
    if (e.type == ConfigureNotify) {
        const XConfigureEvent& c = e.xconfigure;
        p.kind = XPlacement::configured;
        p.window = c.window;
        p.synthetic = c.send_event;
        p.x = c.x, p.y = c.y, p.width = c.width, p.height = c.height, p.border = c.border_width;
    } else if (e.type == ReparentNotify) {
        const XReparentEvent& r = e.xreparent;
        p.kind = XPlacement::reparented;
        p.window = r.window;
        p.parent = r.parent;
        // Compared with the root of the display's default screen.
        p.to_root = r.parent == xl->default_root(r.display);
        // A reparent event carries no size, so width, height and border stay 0 here.
        p.x = r.x, p.y = r.y;
    }
    return p;
}

// The steps depend on their order: the parent is checked, then the moves are asked for, then the
// place is read. If the last step fails, the request for events has already been made.
bool x11_follow_frame(SDL_Window* window, unsigned long frame, int& x, int& y) {
    const Xlib* xl = xlib();
    Display* d = nullptr;
    Window w = 0;
    if (!xl || !x11_of(window, d, w)) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!xl->query_tree(d, frame, &root, &parent, &children, &count)) return false;
    // Only the parent is wanted, but Xlib allocates the list of children too, so it is freed
    // before any return that follows. It is null when there are none.
    if (children) xl->free(children);
    if (parent != root) return false;
    // Asked for before its place, so that no move falls in between.
    xl->select_input(d, frame, StructureNotifyMask);
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // The position is relative to the parent, which was just found to be the root, so it needs no
    // translation.
    if (!xl->get_geometry(d, frame, &root, &x, &y, &width, &height, &border, &depth)) return false;
    // The position is that of the border's outer corner: a frame at 100 with a border of 2 has its
    // inside at 102.
    x += static_cast<int>(border);
    y += static_cast<int>(border);
    return true;
}

}  // namespace platform::sdl
