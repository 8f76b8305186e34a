/*
 * Turns a PM alarm type into the driver's kind, unlisted values becoming a note; returns TRUE even
 * without a driver.
 */
#include "core/driver.h"
#include "pmgpi.h"

using namespace platform;

BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType) {
    AlarmKind kind = rgfType == WA_WARNING ? AlarmKind::warning
                     : rgfType == WA_ERROR ? AlarmKind::error
                                           : AlarmKind::note;
    if (Driver* d = driver()) d->alarm(kind);
    return TRUE;
}
