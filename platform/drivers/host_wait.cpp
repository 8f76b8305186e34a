#include "drivers/host_wait.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace platform {

int host_wait_timeout(Millis now, Millis deadline, int push_in) {
    int timeout = deadline == forever ? -1 : static_cast<int>(std::min<Millis>(deadline - now, INT_MAX));
    if (push_in >= 0 && (timeout < 0 || push_in < timeout)) timeout = push_in;
    return timeout;
}

HostWait wait_on_host(int wake_fd, std::atomic<bool>& wake_pending, int host_fd, int timeout_ms) {
    pollfd fds[2] = {{wake_fd, POLLIN, 0}, {host_fd, POLLIN | POLLRDHUP, 0}};
    if (poll(fds, host_fd < 0 ? 1 : 2, timeout_ms) < 0) return errno == EINTR ? HostWait::idle : HostWait::failed;
    if (fds[0].revents) {
        // Read, then cleared: cleared first, a wake that came in between
        // would be read with this one and leave the flag set with nothing
        // to read, and every later wake would be skipped while the thread
        // slept for ever. One that comes after the read but before the
        // clear is skipped, and harmlessly: its post was made before it,
        // and the thread looks at its queue after this.
        eventfd_t n;
        eventfd_read(wake_fd, &n);
        wake_pending.store(false);
        return HostWait::woken;
    }
    if (host_fd >= 0 && fds[1].revents) return HostWait::host;
    return HostWait::idle;
}

}  // namespace platform
