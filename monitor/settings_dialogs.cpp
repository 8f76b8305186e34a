// Preferences (dialog 400), the About box (500), and the question both
// settings dialogs ask on OK. Drive limits has a file of its own.
#include "settings_dialogs.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "message_box.h"
#include "monitor_state.h"
#include "pmctl.h"
#include "pmgpi.h"
#include "resources/monitor_resources.h"
#include "texts.h"

namespace {

constexpr PCSZ boxTitle = "Orvane";

MonitorSettings& EditedSettings(HWND dlg) { return *DialogState<MonitorSettings>(dlg); }

ULONG CheckState(HWND dlg, ULONG id) { return WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, nullptr, nullptr) ? 1 : 0; }

void SetCheck(HWND dlg, ULONG id, ULONG flag) {
    WinSendDlgItemMsg(dlg, id, BM_SETCHECK, MPFROMSHORT(flag != 0), nullptr);
}

// The settings stay in force in memory; the user learns they will not come
// back after a restart, and why.
void TellSettingsNotSaved(HWND dialog, int error) {
    CHAR format[80];
    if (!WinLoadMessage(WinQueryAnchorBlock(dialog), 0, MSG_SETTINGSNOTSAVED, sizeof format, format)) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
    }
    ShowWarning(dialog, FillMessage(format, {monitor.profilePath.c_str(), std::strerror(error)}));
}

void InitPreferences(HWND dlg, MonitorSettings* settings) {
    WinSetWindowPtr(dlg, QWL_USER, settings);
    WinSendDlgItemMsg(dlg, DID_INTERVAL, SPBM_SETLIMITS, MPFROMLONG(60), MPFROMLONG(1));
    // A damaged record's interval shows as the one the timer keeps.
    WinSendDlgItemMsg(dlg, DID_INTERVAL, SPBM_SETCURRENTVALUE, MPFROMLONG(EffectiveInterval(*settings)), nullptr);
    SetCheck(dlg, DID_REPEATALARMS, settings->repeatAlarms);
    SetCheck(dlg, DID_SHOWLETTER, settings->showDriveLetter);
    SetCheck(dlg, DID_SHOWLABEL, settings->showVolumeLabel);
    SetCheck(dlg, DID_READABLESIZES, monitor.sizeUnits == SizeUnits::readable);
}

// Nothing is taken unless the interval is a whole number from 1 to 60:
// the field takes any character as it is typed, and a text it cannot take
// is refused, as Drive limits refuses a minimum, with the dialog left open
// at the field.
bool TakePreferences(HWND dlg) {
    LONG interval = 0;
    if (!WinSendDlgItemMsg(dlg, DID_INTERVAL, SPBM_QUERYVALUE, &interval, MPFROM2SHORT(SPBQ_UPDATEIFVALID, 0))) {
        ShowMessageBox(dlg, MSG_INTERVALRANGE, MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE, FALSE);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_INTERVAL));
        return false;
    }
    MonitorSettings& settings = EditedSettings(dlg);
    settings.checkInterval = static_cast<ULONG>(interval);
    settings.repeatAlarms = CheckState(dlg, DID_REPEATALARMS);
    settings.showDriveLetter = CheckState(dlg, DID_SHOWLETTER);
    settings.showVolumeLabel = CheckState(dlg, DID_SHOWLABEL);
    monitor.sizeUnits = CheckState(dlg, DID_READABLESIZES) ? SizeUnits::readable : SizeUnits::kilobytes;
    return true;
}

}  // namespace

void ShowWarning(HWND dialog, const std::string& text) {
    WinMessageBox(HWND_DESKTOP, dialog, text.c_str(), boxTitle, ID_MESSAGEBOX,
                  MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE);
}

void ConfirmSaveSettings(HWND dialog, const MonitorSettings& settings) {
    ULONG answer = WinMessageBox(HWND_DESKTOP, dialog, "Save current settings?", boxTitle, ID_SAVEQUESTION,
                                 MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE);
    if (answer != MBID_YES) return;
    if (!WriteSettings(monitor.profile, settings) || !WriteSizeUnits(monitor.profile, monitor.sizeUnits))
        TellSettingsNotSaved(dialog, errno);
}

MRESULT PreferencesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        InitPreferences(hwnd, static_cast<MonitorSettings*>(PVOIDFROMMP(mp2)));
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            if (!TakePreferences(hwnd)) return nullptr;
            ConfirmSaveSettings(hwnd, EditedSettings(hwnd));
            WinDismissDlg(hwnd, DID_OK);
            return MRFROMLONG(TRUE);
        case DID_CANCEL:
            WinDismissDlg(hwnd, DID_CANCEL);
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
        default:
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
        }
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// OK and Esc both close it with 1.
MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_CANCEL)) {
        WinDismissDlg(hwnd, DID_OK);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
