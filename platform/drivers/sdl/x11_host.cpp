#include "drivers/sdl/x11_host.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform::sdl {

namespace {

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
    XErrorHandler (*set_error_handler)(XErrorHandler) = nullptr;
    bool loaded = false;
};

template <typename F>
bool bind(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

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
                   bind(lib, "XSetErrorHandler", x.set_error_handler);
        return x;
    }();
    return loaded.loaded ? &loaded : nullptr;
}

// A connection of our own for each use: beeps come from any thread, and
// this way no X connection is shared between threads.
Display* open_display(const Xlib& x) {
    const char* name = std::getenv("DISPLAY");
    return name && *name ? x.open_display(name) : nullptr;
}

}  // namespace

bool x11_bell(unsigned hz, unsigned ms) {
    const Xlib* x = xlib();
    Display* d = x ? open_display(*x) : nullptr;
    if (!d) return false;
    XKeyboardState old{};
    x->get_keyboard_control(d, &old);
    XKeyboardControl c{};
    c.bell_pitch = static_cast<int>(hz);
    c.bell_duration = static_cast<int>(ms);
    x->change_keyboard_control(d, KBBellPitch | KBBellDuration, &c);
    x->bell(d, 0);
    x->sync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // The bell's settings are the whole server's: put them back.
    c.bell_pitch = static_cast<int>(old.bell_pitch);
    c.bell_duration = static_cast<int>(old.bell_duration);
    x->change_keyboard_control(d, KBBellPitch | KBBellDuration, &c);
    x->close_display(d);
    return true;
}

double x11_xft_dpi() {
    const Xlib* x = xlib();
    Display* d = x ? open_display(*x) : nullptr;
    if (!d) return 0;
    double dpi = 0;
    if (const char* res = x->resource_manager_string(d)) {
        for (const char* p = res; p && *p;) {
            if (std::strncmp(p, "Xft.dpi:", 8) == 0) {
                dpi = std::strtod(p + 8, nullptr);
                break;
            }
            p = std::strchr(p, '\n');
            if (p) ++p;
        }
    }
    x->close_display(d);
    return dpi;
}

// SDL's own connection, on the thread that drives the host, as SDL uses it.
bool x11_window_origin(SDL_Window* window, int& x, int& y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    const Xlib* xl = xlib();
    if (!xl) return false;
    Display* d = info.info.x11.display;
    Window child;
    return xl->translate(d, info.info.x11.window, xl->default_root(d), 0, 0, &x, &y, &child);
}

namespace {
XErrorHandler previous_handler = nullptr;

int drop_lost_wakeups(Display* d, XErrorEvent* e) {
    if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
    return previous_handler ? previous_handler(d, e) : 0;
}
}  // namespace

void x11_drop_lost_wakeups() {
    const Xlib* xl = xlib();
    if (!xl || previous_handler) return;
    previous_handler = xl->set_error_handler(drop_lost_wakeups);
}

}  // namespace platform::sdl
