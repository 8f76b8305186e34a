// Whether the program last asked for hard-error pop-ups (DosError). There
// are none on the host; the state is kept for those who ask.
#pragma once

namespace platform::dos {

bool hard_error_popups_enabled();

}  // namespace platform::dos
