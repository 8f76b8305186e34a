/*
 * Keeps the last accepted pop-up setting in an atomic flag, so threads can read and set it without
 * a lock, and sleeps callers on the platform clock.
 */
#include <atomic>
#include <thread>

#include "core/clock.h"
#include "doscalls.h"
#include "dos/hard_errors.h"

namespace {
std::atomic<bool> hard_error_popups{true};
}

bool platform::dos::hard_error_popups_enabled() { return hard_error_popups; }

APIRET DosError(ULONG error) {
    if (error != FERR_DISABLEHARDERR && error != FERR_ENABLEHARDERR) return ERROR_INVALID_PARAMETER;
    hard_error_popups = error == FERR_ENABLEHARDERR;
    return NO_ERROR;
}

APIRET DosSleep(ULONG msec) {
    // Zero only yields, leaving the clock alone.
    if (msec == 0)
        std::this_thread::yield();
    else
        platform::clock().sleep(msec);
    return NO_ERROR;
}
