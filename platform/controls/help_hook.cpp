#include "controls/help_hook.h"

#include "controls/frame.h"

namespace platform::controls {

bool set_help_handler(HWND frame, HelpHandler handler) {
    FrameState* f = frame_state(frame);
    if (!f) return false;
    f->help = std::move(handler);
    return true;
}

// A dialog's help is its owner's: the chain of owners leads to the frame
// the help instance was associated with.
bool dispatch_help(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND asking = frame_of(hwnd);
    for (HWND w = hwnd; w; w = WinQueryWindow(w, QW_OWNER)) {
        HWND f = frame_of(w);
        FrameState* s = frame_state(f);
        if (s && s->help) {
            HelpHandler h = s->help;  // the handler may end the association
            return h(asking ? asking : f, msg, mp1, mp2);
        }
        if (f && f != w) w = f;  // go on from the frame's own owner
    }
    return false;
}

}  // namespace platform::controls
