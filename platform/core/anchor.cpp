#include <cstdlib>

#include "core/driver.h"
#include "core/state.h"

namespace platform {
// Defined with the drivers: picks SDL or headless from the environment.
bool install_default_driver();
}  // namespace platform

using namespace platform;
using namespace platform::core;

namespace {
thread_local HAB tl_anchor = 0;
}

// The driver is chosen on the first WinInitialize, unless a test harness
// installed one; a program that cannot show its windows ends here.
HAB WinInitialize(ULONG) {
    if (tl_anchor) return tl_anchor;
    if (!driver() && !install_default_driver()) std::exit(2);
    auto [h, a] = state().anchors.create();
    if (!a) return 0;
    a->handle = h;
    a->thread = std::this_thread::get_id();
    tl_anchor = h;
    return h;
}

BOOL WinTerminate(HAB hab) {
    if (!hab || hab != tl_anchor) return FALSE;
    if (Queue* q = current_queue()) WinDestroyMsgQueue(q->handle);
    tl_anchor = 0;
    return state().anchors.destroy(hab);
}
