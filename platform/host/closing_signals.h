// The signals that end a session (SIGTERM, SIGINT, SIGHUP) are for the
// program's own threads. The kernel hands a signal sent to the process to
// any thread that does not block it, and its handler runs only once that
// thread is back from the call it is in: a worker of ours waiting on a
// drive that hangs, or on the handler itself, would hold it for ever.
#pragma once

#include <signal.h>

namespace platform::host {

constexpr int closing_signals[] = {SIGTERM, SIGINT, SIGHUP};

// While it lives, the calling thread blocks the closing signals; a thread
// started meanwhile blocks them for good.
class ClosingSignalsBlocked {
public:
    ClosingSignalsBlocked();
    ~ClosingSignalsBlocked();
    ClosingSignalsBlocked(const ClosingSignalsBlocked&) = delete;
    ClosingSignalsBlocked& operator=(const ClosingSignalsBlocked&) = delete;

private:
    sigset_t was_;
};

}  // namespace platform::host
