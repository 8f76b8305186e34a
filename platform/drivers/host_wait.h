// The sleep of a driver that waits on the host's connection itself: its
// wake descriptor and the connection together, bounded by the loop's
// deadline and the next present due.
#pragma once

#include <atomic>

#include "core/clock.h"

namespace platform {

enum class HostWait {
    woken,   // another thread posted; the wake is read
    host,    // the connection has something to read, or hung up
    idle,    // the time ran out, or a signal cut the sleep short
    failed,  // the sleep itself failed
};

// The milliseconds to sleep from `now` (-1 for as long as it takes): until
// `deadline`, or sooner when a present is due in `push_in` ms (-1: none).
int host_wait_timeout(Millis now, Millis deadline, int push_in);

// `host_fd` < 0: the wake alone (the connection is gone).
HostWait wait_on_host(int wake_fd, std::atomic<bool>& wake_pending, int host_fd, int timeout_ms);

}  // namespace platform
