// Which host the windows go to: the one the platform setting ORVANE_DRIVER
// names (headless, built in, or a plugin), else the desktop's: X itself
// where DISPLAY names a server that answers, SDL otherwise (a Wayland
// session without X). A program never runs invisibly by accident: with no
// display it says how to run and fails, and it loads no plugin before it
// knows there is a desktop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The plugins for the desktop there is, in the order they are tried; none
// when there is no desktop. X is shown by the X driver, or by SDL where that
// cannot be had; SDL alone shows windows on Wayland, and goes where
// SDL_VIDEODRIVER sends it (dummy, kmsdrm) without either.
std::vector<const char*> desktop_drivers() {
    if (set("DISPLAY")) return {"xcb", "sdl"};
    if (set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER")) return {"sdl"};
    return {};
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
    std::vector<const char*> names = choice && *choice ? std::vector<const char*>{choice} : desktop_drivers();
    if (names.empty()) {
        cannot_open_window("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
        return false;
    }
    std::string load_error, open_error;
    bool loaded = false;
    for (const char* name : names) {
        std::string error;
        bool missing = false;
        const DriverPlugin* plugin = load_driver_plugin(name, error, missing);
        if (!plugin && missing && name == choice) {
            std::string known;
            for (const std::string& n : available_drivers()) known += (known.empty() ? "" : ", ") + n;
            known += known.empty() ? "headless" : " or headless";
            std::fprintf(stderr, "ORVANE_DRIVER=%s is not a driver; use %s\n", host::printable(choice).c_str(),
                         known.c_str());
            return false;
        }
        if (!plugin) {
            if (load_error.empty()) load_error = error;
            continue;
        }
        loaded = true;
        std::unique_ptr<Driver> d(plugin->open(error));
        if (!d) {
            open_error = error;
            continue;
        }
        set_driver(std::move(d));
        // The plugin's own statics were made when it was loaded, after the
        // driver's holder: without this exit would end them first, and the
        // driver after them.
        std::atexit([] { set_driver(nullptr); });
        return true;
    }
    if (!loaded) {
        std::fprintf(stderr, "%s: %s\n", host::printable_program_name().c_str(), load_error.c_str());
        return false;
    }
    cannot_open_window(open_error);
    return false;
}

}  // namespace platform
