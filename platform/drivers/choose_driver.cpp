// Which host the windows go to: X itself where DISPLAY names a server that
// answers, SDL otherwise (a Wayland session without X), unless the platform
// setting ORVANE_DRIVER asks for one (xcb, sdl, or headless for none). A
// program never runs invisibly by accident: with no display it says how to
// run and fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/choose_driver.h"
#include "drivers/headless/headless_driver.h"
#include "drivers/sdl/sdl_driver.h"
#include "drivers/xcb/xcb_driver.h"
#include "host/printable.h"

namespace platform {

bool install_default_driver() {
    const char* choice = std::getenv("ORVANE_DRIVER");
    if (choice && std::strcmp(choice, "headless") == 0) {
        set_driver(std::make_unique<HeadlessDriver>());
        return true;
    }
    bool xcb = choice && std::strcmp(choice, "xcb") == 0;
    bool sdl = choice && std::strcmp(choice, "sdl") == 0;
    if (choice && *choice && !xcb && !sdl) {
        std::fprintf(stderr, "ORVANE_DRIVER=%s is not a driver; use xcb, sdl or headless\n",
                     host::printable(choice).c_str());
        return false;
    }
    std::string error;
    if (!sdl) {
        if (auto d = make_xcb_driver(error)) {
            set_driver(std::move(d));
            return true;
        }
    }
    if (xcb) {
        std::fprintf(stderr,
                     "cannot open a window (%s): run on an X desktop, under a virtual X server "
                     "(xvfb-run -a %s), or with ORVANE_DRIVER=headless\n",
                     host::printable(error).c_str(), host::printable_program_name().c_str());
        return false;
    }
    if (auto d = make_sdl_driver(error)) {
        set_driver(std::move(d));
        return true;
    }
    std::fprintf(stderr,
                 "cannot open a window (%s): run on a desktop, under a virtual X server "
                 "(xvfb-run -a %s), or with ORVANE_DRIVER=headless\n",
                 host::printable(error).c_str(), host::printable_program_name().c_str());
    return false;
}

}  // namespace platform
