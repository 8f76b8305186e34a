#include "drive_survey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "doscalls.h"
#include "drive_reading.h"
#include "gauge.h"
#include "monitor_resources.h"
#include "monitor_state.h"
#include "pmctl.h"
#include "sizes.h"

void ForgetDrawnRows() { std::fill(std::begin(monitor.drawnRows), std::end(monitor.drawnRows), GaugeRow{}); }

void SurveyDrives(HPS hps, const MonitorSettings& settings, SHORT clientWidth, SHORT clientHeight) {
    if (monitor.rowsMoved) {
        WinFillRect(hps, &monitor.clientRect, CLR_WHITE);
        ForgetDrawnRows();
        monitor.rowsMoved = false;
    }
    GaugePass pass;
    BeginGaugePass(hps, clientHeight, pass);

    ULONG current = 0, logical = 0;
    DosQueryCurrentDisk(&current, &logical);
    ULONG watched = logical & settings.driveMask;

    // Read once, so every row and alarm of the pass shows sizes alike.
    const SizeUnits units = monitor.sizeUnits;
    int widest = NumberDigits(0, units);
    int rows = 0;
    for (int n = 0; n < 26; ++n) {
        if (!(watched & (1u << n))) continue;
        DriveReading reading;
        // A drive that cannot answer draws no row; the next takes its place.
        if (!ReadDrive(n, settings.showVolumeLabel, reading)) continue;

        monitor.driveTotalK[n] = reading.totalK;
        uint64_t freeK = reading.freeK;
        // A drive larger than the column allows for still shows its number
        // whole; the pass after this one lays every row out at its width.
        int digits = NumberDigits(reading.totalK, units);
        widest = std::max(widest, digits);
        GaugeRow row{.drive = n,
                     .showDriveLetter = settings.showDriveLetter != 0,
                     .showVolumeLabel = settings.showVolumeLabel != 0,
                     .freeK = freeK,
                     .minimumK = settings.minimumFreeK[n],
                     .totalK = reading.totalK,
                     .x = pass.origin.x,
                     .y = pass.origin.y,
                     .clientWidth = clientWidth,
                     .numberDigits = std::max(digits, monitor.numberDigits),
                     .units = units,
                     .font = pass.font};
        if (row.showVolumeLabel) std::memcpy(row.label.data(), reading.volume.vol.szVolLabel, row.label.size() - 1);
        UpdateDriveRow(hps, pass, row, monitor.drawnRows[rows++]);
        NextGaugeRow(pass);

        if (freeK < settings.minimumFreeK[n])
            RaiseLowSpaceAlarm(settings, n, freeK, units);
        else
            monitor.alarmCountdown[n] = 0;
    }
    // Below the last row is whitened: what comes there again is drawn anew.
    std::fill(std::begin(monitor.drawnRows) + rows, std::end(monitor.drawnRows), GaugeRow{});
    EraseBelowRows(hps, pass, clientWidth);

    // The rows share one number column, as wide as the largest drive shown
    // needs: when that changed, they are drawn again at the new width.
    if (widest != monitor.numberDigits) {
        monitor.numberDigits = widest;
        monitor.rowsMoved = true;
        WinInvalidateRect(monitor.client, nullptr, FALSE);
    }
}

void RaiseLowSpaceAlarm(const MonitorSettings& settings, int drive, uint64_t freeK, SizeUnits units) {
    if (monitor.alarmCountdown[drive] != 0) return;
    // Set before the box opens: a pass that runs while it is open must not
    // raise the same alarm again.
    monitor.alarmCountdown[drive] = static_cast<USHORT>(120 / EffectiveInterval(settings));

    // In K the box says what it always said; readable, the size is the one
    // the row shows.
    char text[80];
    std::snprintf(text, sizeof text, "Remaining space on drive %c is %s", 'A' + drive,
                  SizeText(freeK, units).c_str());
    ULONG answer = WinMessageBox(HWND_DESKTOP, monitor.frame, text, "Orvane", ID_LOWSPACEALARM,
                                 MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL | MB_MOVEABLE);
    // Unanswered, the box was ended by the program's close: tones would
    // only hold up its end.
    if (answer == MBID_ERROR) return;
    DosBeep(800, 100);
    DosBeep(1200, 150);
}

void CountDownAlarms() {
    if (!monitor.settings.repeatAlarms) return;
    for (USHORT& countdown : monitor.alarmCountdown)
        if (countdown) --countdown;
}
