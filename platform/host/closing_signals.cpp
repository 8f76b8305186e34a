/*
 * Adds the closing signals to the calling thread's mask, then restores the mask saved before, so
 * such scopes can nest.
 */
#include "host/closing_signals.h"

#include <pthread.h>

namespace platform::host {

ClosingSignalsBlocked::ClosingSignalsBlocked() {
    sigset_t closing;
    sigemptyset(&closing);
    for (int sig : closing_signals) sigaddset(&closing, sig);
    pthread_sigmask(SIG_BLOCK, &closing, &was_);
}

ClosingSignalsBlocked::~ClosingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &was_, nullptr); }

}  // namespace platform::host
