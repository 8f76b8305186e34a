// Where a new desktop-level frame is announced: the seam the program's
// session fills in. WinCreateStdWindow hands each frame it makes on the
// desktop to the hook before the frame's client exists; WinInitialize
// installs the session's signal handling there (startup/close_signal.h),
// which takes the first as the program's main frame.
#pragma once

#include "pmwin.h"

namespace platform::controls {

using DesktopFrameHook = void (*)(HWND frame);

// Installed once, before any frame is made; a null hook announces nothing.
void set_desktop_frame_hook(DesktopFrameHook hook);

void announce_desktop_frame(HWND frame);

}  // namespace platform::controls
