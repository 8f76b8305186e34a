// SIGTERM and SIGINT close the program's main frame, as the task list's
// Close would, so it can save its state. A second one, or one while no
// main frame exists, ends the process as the signal normally does.
#pragma once

#include "pmwin.h"

namespace platform::controls {

// The first desktop-level frame to ask becomes the main frame until it is
// destroyed.
void close_main_frame_on_signal(HWND frame);

}  // namespace platform::controls
