// The sound calls, WinAlarm and DosBeep: both are the driver's to play, so
// they live with the driver interface, where the controls (which use no
// DOS service) and the DOS calls can both reach them.
#include "core/clock.h"
#include "core/driver.h"
#include "doscalls.h"
#include "pmgpi.h"

using namespace platform;

BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType) {
    AlarmKind kind = rgfType == WA_WARNING ? AlarmKind::warning
                     : rgfType == WA_ERROR ? AlarmKind::error
                                           : AlarmKind::note;
    if (Driver* d = driver()) d->alarm(kind);
    return TRUE;
}

APIRET DosBeep(ULONG frequency, ULONG duration) {
    if (frequency < 37 || frequency > 32767) return ERROR_INVALID_FREQUENCY;
    if (Driver* d = driver())
        d->beep(frequency, duration);
    else
        platform::clock().sleep(duration);
    return NO_ERROR;
}
