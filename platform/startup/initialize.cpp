// A program's first call brings the layers together: the driver (unless a
// test harness installed one), the platform's own window classes, then the
// thread's anchor; the session's signal handling watches the desktop frames
// it makes. A program that cannot show its windows ends here.
#include <cstdlib>
#include <mutex>

#include "controls/controls.h"
#include "controls/frame_hook.h"
#include "core/anchor.h"
#include "core/driver.h"
#include "drivers/choose_driver.h"
#include "startup/close_signal.h"

using namespace platform;

HAB WinInitialize(ULONG) {
    if (HAB hab = core::thread_anchor()) return hab;
    if (!driver() && !install_default_driver()) std::exit(2);
    static std::once_flag classes;
    std::call_once(classes, [] {
        controls::set_desktop_frame_hook(startup::close_main_frame_on_signal);
        controls::register_system_classes();
    });
    return core::create_thread_anchor();
}
