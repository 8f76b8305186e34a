// Everything the monitor holds from start-up to exit, in one place.
#pragma once

#include <cstdint>
#include <string>

#include "gauge.h"
#include "pmwin.h"
#include "settings.h"

struct MonitorState {
    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0;
    HWND client = 0;
    HWND help = 0;
    HINI profile = 0;
    std::string profilePath;  // as the user knows the file, for the boxes that name it

    MonitorSettings settings{};
    BOOL settingsLoaded = FALSE;
    SizeUnits sizeUnits = SizeUnits::kilobytes;  // SIZEUNITS, beside the record

    // K in 64 bits, so a drive of any size has its true total; the stored
    // minimums stay 32-bit.
    uint64_t driveTotalK[26]{};
    USHORT alarmCountdown[26]{};
    // How many digits the number column holds: the widest total of the last
    // pass needs, and never fewer than ten in K (four readable).
    int numberDigits = 10;
    // The column's width changed: the next pass starts on white, since a
    // bar covers only the lower half of its row and would leave the upper
    // half of an old number where it now reaches.
    bool rowsMoved = false;
    // What each row's place shows, top first, for a pass to leave alone
    // the rows it would draw the same.
    GaugeRow drawnRows[26]{};

    SHORT clientWidth = 0;
    SHORT clientHeight = 0;
    RECTL clientRect{};
    ULONG timerBusy = 0;

    // What stopped the window from being made, for the start-up to report.
    const char* startFailure = nullptr;
};

extern MonitorState monitor;
