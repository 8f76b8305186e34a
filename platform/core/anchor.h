// The calling thread's anchor block. WinInitialize itself lives above the
// services (platform/startup), since it brings in the driver and the
// system classes, which the core must not know.
#pragma once

#include "pmwin.h"

namespace platform::core {

HAB thread_anchor();
// The thread's anchor, made on the first call.
HAB create_thread_anchor();

}  // namespace platform::core
