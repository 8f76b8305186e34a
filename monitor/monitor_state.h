// Everything the monitor holds from start-up to exit, in one place.
#pragma once

#include "pmwin.h"
#include "settings.h"

struct MonitorState {
    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0;
    HWND client = 0;
    HWND help = 0;
    HINI profile = 0;

    MonitorSettings settings{};
    BOOL settingsLoaded = FALSE;

    ULONG driveTotalK[26]{};
    USHORT alarmCountdown[26]{};

    SHORT clientWidth = 0;
    SHORT clientHeight = 0;
    RECTL clientRect{};
    ULONG timerBusy = 0;
};

extern MonitorState monitor;
