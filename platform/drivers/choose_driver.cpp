// Which host the windows go to: the one the platform setting ORVANE_DRIVER
// names (headless, built in, or a plugin), else the desktop's. A program
// never runs invisibly by accident: with no display it says how to run and
// fails, and it loads no plugin before it knows there is a desktop.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/choose_driver.h"
#include "drivers/headless/headless_driver.h"
#include "drivers/load_driver.h"
#include "host/printable.h"

namespace platform {

namespace {
bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The plugin for the desktop there is, nullptr when there is none. SDL
// shows windows on Wayland and X alike, and goes where SDL_VIDEODRIVER
// sends it (dummy, kmsdrm) without either.
const char* desktop_driver() {
    if (set("WAYLAND_DISPLAY") || set("DISPLAY") || set("SDL_VIDEODRIVER")) return "sdl";
    return nullptr;
}

void cannot_open_window(const std::string& why) {
    std::fprintf(stderr,
                 "cannot open a window (%s): run on a desktop, under a virtual X server "
                 "(xvfb-run -a %s), or with ORVANE_DRIVER=headless\n",
                 host::printable(why).c_str(), host::printable_program_name().c_str());
}
}  // namespace

bool install_default_driver() {
    const char* choice = std::getenv("ORVANE_DRIVER");
    if (choice && std::strcmp(choice, "headless") == 0) {
        set_driver(std::make_unique<HeadlessDriver>());
        return true;
    }
    const char* name = choice && *choice ? choice : desktop_driver();
    if (!name) {
        cannot_open_window("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
        return false;
    }
    std::string error;
    bool missing = false;
    const DriverPlugin* plugin = load_driver_plugin(name, error, missing);
    if (!plugin && missing && name == choice) {
        std::string names;
        for (const std::string& n : available_drivers()) names += (names.empty() ? "" : ", ") + n;
        names += names.empty() ? "headless" : " or headless";
        std::fprintf(stderr, "ORVANE_DRIVER=%s is not a driver; use %s\n", host::printable(choice).c_str(),
                     names.c_str());
        return false;
    }
    if (!plugin) {
        std::fprintf(stderr, "%s: %s\n", host::printable_program_name().c_str(), error.c_str());
        return false;
    }
    std::unique_ptr<Driver> d(plugin->open(error));
    if (!d) {
        cannot_open_window(error);
        return false;
    }
    set_driver(std::move(d));
    // The plugin's own statics were made when it was loaded, after the
    // driver's holder: without this exit would end them first, and the
    // driver after them.
    std::atexit([] { set_driver(nullptr); });
    return true;
}

}  // namespace platform
