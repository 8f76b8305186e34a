/*
 * Gives a thread at most one anchor, kept in a thread-local handle and the shared anchors table.
 * WinTerminate accepts only the calling thread's own anchor and destroys its message queue first.
 */
#include "core/anchor.h"
#include "core/state.h"

using namespace platform;
using namespace platform::core;

namespace {
thread_local HAB tl_anchor = 0;
}

HAB platform::core::thread_anchor() { return tl_anchor; }

HAB platform::core::create_thread_anchor() {
    if (tl_anchor) return tl_anchor;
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
