#include "monitor_window.h"

#include <algorithm>

#include "doscalls.h"
#include "drive_survey.h"
#include "help_setup.h"
#include "monitor_resources.h"
#include "monitor_state.h"
#include "pmctl.h"
#include "pmgpi.h"
#include "pmhelp.h"
#include "settings_dialogs.h"

namespace {

BOOL StartSurveyTimer(HWND client) {
    return WinStartTimer(monitor.hab, client, ID_SURVEYTIMER, EffectiveInterval(monitor.settings) * 1000) != 0;
}

// WM_CREATE arrives inside WinCreateStdWindow, so the defaults exist and the
// timer runs before help is made and the window is shown. False refuses the
// window: a monitor without its timer would never look at a drive again.
BOOL StartMonitoring(HWND client) {
    std::fill(std::begin(monitor.alarmCountdown), std::end(monitor.alarmCountdown), 0);
    monitor.timerBusy = 0;
    // Querying a drive without a medium must fail quietly, the defaults'
    // queries included.
    DosError(FERR_DISABLEHARDERR);
    if (!monitor.settingsLoaded) ApplyDefaultSettings(monitor.settings);
    if (StartSurveyTimer(client)) return TRUE;
    monitor.startFailure = "cannot start its survey timer";
    return FALSE;
}

void NoteClientSize(MPARAM newSize) {
    monitor.clientWidth = static_cast<SHORT>(SHORT1FROMMP(newSize));
    monitor.clientHeight = static_cast<SHORT>(SHORT2FROMMP(newSize));
    monitor.clientRect = {0, 0, monitor.clientWidth, monitor.clientHeight};
}

// The frame has erased what needs painting, so every row is drawn.
void PaintGauges(HWND client) {
    HPS hps = WinBeginPaint(client, 0, nullptr);
    ForgetDrawnRows();
    SurveyDrives(hps, monitor.settings, monitor.clientWidth, monitor.clientHeight);
    WinEndPaint(hps);
}

void SurveyTick(HWND client) {
    // A tick that comes while an earlier one waits in its alarm box is
    // dropped whole: no countdown, no pass.
    if (monitor.timerBusy) return;
    monitor.timerBusy = 1;
    CountDownAlarms();
    HPS hps = WinGetPS(client);
    SurveyDrives(hps, monitor.settings, monitor.clientWidth, monitor.clientHeight);
    WinReleasePS(hps);
    monitor.timerBusy = 0;
}

// The row height and the columns follow the font: the rows are laid out
// afresh on white at once.
void RedrawForNewFont(HWND client) {
    HPS hps = WinGetPS(client);
    WinFillRect(hps, &monitor.clientRect, CLR_WHITE);
    ForgetDrawnRows();
    SurveyDrives(hps, monitor.settings, monitor.clientWidth, monitor.clientHeight);
    WinReleasePS(hps);
    WinUpdateWindow(client);
}

// The timer stands still while the dialog is open and starts again with
// the interval as it then stands, so a new one takes effect at once. The
// columns may have changed, so the rows are laid out afresh by the paint.
void EditPreferences(HWND client) {
    WinStopTimer(monitor.hab, client, ID_SURVEYTIMER);
    WinDlgBox(HWND_DESKTOP, client, PreferencesDlgProc, 0, DLG_PREFERENCES, &monitor.settings);
    HPS hps = WinGetPS(client);
    WinFillRect(hps, &monitor.clientRect, CLR_WHITE);
    ForgetDrawnRows();
    WinReleasePS(hps);
    WinInvalidateRect(client, &monitor.clientRect, TRUE);
    StartSurveyTimer(client);
}

void RunCommand(HWND client, USHORT command) {
    switch (command) {
    case IDM_HELPFORHELP:
        if (monitor.help) WinSendMsg(monitor.help, HM_DISPLAY_HELP, nullptr, nullptr);
        break;
    case IDM_HELPCONTENTS:
        if (monitor.help) WinSendMsg(monitor.help, HM_HELP_CONTENTS, nullptr, nullptr);
        break;
    case IDM_PREFERENCES:
        EditPreferences(client);
        break;
    case IDM_DRIVELIMITS:
        // The timer runs on; the next tick shows the new limits.
        WinDlgBox(HWND_DESKTOP, client, DriveLimitsDlgProc, 0, DLG_DRIVELIMITS, &monitor.settings);
        break;
    case IDM_ABOUT:
        WinDlgBox(HWND_DESKTOP, client, AboutDlgProc, 0, DLG_ABOUT, nullptr);
        break;
    default:
        break;
    }
}

}  // namespace

MRESULT MonitorWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        return MRFROMLONG(StartMonitoring(hwnd) ? FALSE : TRUE);
    case WM_SIZE:
        NoteClientSize(mp2);
        return nullptr;
    case WM_COMMAND:
        RunCommand(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_PAINT:
        PaintGauges(hwnd);
        return nullptr;
    case WM_TIMER:
        SurveyTick(hwnd);
        return nullptr;
    case WM_PRESPARAMCHANGED:
        RedrawForNewFont(hwnd);
        return nullptr;
    case WM_SAVEAPPLICATION:
        SaveWindowState(monitor.profile, monitor.frame);
        return nullptr;
    case WM_ERASEBACKGROUND:
        // The frame erases the client in the window colour before the paint.
        return MRFROMLONG(TRUE);
    case HM_ERROR:
        ReportHelpError(LONGFROMMP(mp1));
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

namespace {

PFNWP standardFrameProc = nullptr;

MRESULT GaugeFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MRESULT result = standardFrameProc(hwnd, msg, mp1, mp2);
    if (msg == WM_QUERYTRACKINFO && mp2) {
        TRACKINFO& ti = *static_cast<PTRACKINFO>(mp2);
        FONTMETRICS fm{};
        HPS hps = WinGetPS(WinWindowFromID(hwnd, FID_CLIENT));
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        // A row's text from its top to below its baseline, and the hundred
        // pels a row is laid out in at the least.
        ti.ptlMinTrackSize.y += fm.lMaxBaselineExt + fm.lMaxDescender;
        ti.ptlMinTrackSize.x = std::max<LONG>(ti.ptlMinTrackSize.x, 2 * ti.cxBorder + 100);
    }
    return result;
}

}  // namespace

void KeepRoomForAGaugeRow(HWND frame) {
    standardFrameProc = WinSubclassWindow(frame, GaugeFrameProc);
    WinSendMsg(frame, WM_UPDATEFRAME, nullptr, nullptr);
}
