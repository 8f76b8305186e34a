// A program's first call brings the layers together: the driver (unless a
// test harness installed one), the platform's own window classes, then the
// thread's anchor. A program that cannot show its windows ends here.
#include <cstdlib>
#include <mutex>

#include "controls/controls.h"
#include "core/anchor.h"
#include "core/driver.h"
#include "drivers/choose_driver.h"

using namespace platform;

HAB WinInitialize(ULONG) {
    if (HAB hab = core::thread_anchor()) return hab;
    if (!driver() && !install_default_driver()) std::exit(2);
    static std::once_flag classes;
    std::call_once(classes, controls::register_system_classes);
    return core::create_thread_anchor();
}
