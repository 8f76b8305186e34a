// The end of the program's session. SIGTERM, SIGHUP and SIGINT (logout, a
// closed terminal, Ctrl+C) close the program's main frame, as the task
// list's Close would, so it can save its state; a second one of the same
// kind ends the process as the signal normally does. The display going away
// closes the main frame too, and the process then ends with status 1 once
// the program has finished.
#pragma once

#include "pmwin.h"

namespace platform::startup {

// The first desktop-level frame to ask becomes the main frame until it is
// destroyed.
void close_main_frame_on_signal(HWND frame);

}  // namespace platform::startup
