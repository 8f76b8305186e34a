#include "drive_survey.h"

#include <algorithm>
#include <cstdio>

#include "doscalls.h"
#include "gauge.h"
#include "monitor_state.h"
#include "pmctl.h"

namespace {
// K of 1024 bytes from the true byte count; held at the top of 32 bits.
ULONG KiloBytes(const FSALLOCATE& fsa, ULONG units) {
    uint64_t bytes = uint64_t{fsa.cSectorUnit} * units * fsa.cbSector;
    return static_cast<ULONG>(std::min<uint64_t>(bytes / 1024, 0xFFFFFFFFu));
}
}  // namespace

void SurveyDrives(HPS hps, const MonitorSettings& settings, SHORT clientWidth, SHORT clientHeight) {
    GaugePass pass;
    BeginGaugePass(hps, clientHeight, pass);

    ULONG current = 0, logical = 0;
    DosQueryCurrentDisk(&current, &logical);
    ULONG watched = logical & settings.driveMask;

    for (int n = 0; n < 26; ++n) {
        if (!(watched & (1u << n))) continue;
        FSALLOCATE fsa;
        // A drive that cannot answer draws no row; the next takes its place.
        if (DosQueryFSInfo(n + 1, FSIL_ALLOC, &fsa, sizeof fsa) != 0) continue;
        FSINFO volume{};
        DosQueryFSInfo(n + 1, FSIL_VOLSER, &volume, sizeof volume);

        monitor.driveTotalK[n] = KiloBytes(fsa, fsa.cUnit);
        ULONG freeK = KiloBytes(fsa, fsa.cUnitAvail);
        DrawDriveRow(hps, settings, n, volume, freeK, settings.minimumFreeK[n], monitor.driveTotalK[n], pass.origin,
                     clientWidth);
        NextGaugeRow(pass);

        if (freeK < settings.minimumFreeK[n])
            RaiseLowSpaceAlarm(settings, n, freeK);
        else
            monitor.alarmCountdown[n] = 0;
    }
    EraseBelowRows(hps, pass, clientWidth);
}

void RaiseLowSpaceAlarm(const MonitorSettings& settings, int drive, ULONG freeK) {
    if (monitor.alarmCountdown[drive] != 0) return;
    // Set before the box opens: a pass that runs while it is open must not
    // raise the same alarm again.
    monitor.alarmCountdown[drive] = static_cast<USHORT>(120 / EffectiveInterval(settings));

    char text[80];
    std::snprintf(text, sizeof text, "Remaining space on drive %c is %uK", 'A' + drive, static_cast<unsigned>(freeK));
    WinMessageBox(HWND_DESKTOP, monitor.frame, text, "Orvane", 106,
                  MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL | MB_MOVEABLE);
    DosBeep(800, 100);
    DosBeep(1200, 150);
}

void CountDownAlarms() {
    if (!monitor.settings.repeatAlarms) return;
    for (USHORT& countdown : monitor.alarmCountdown)
        if (countdown) --countdown;
}
