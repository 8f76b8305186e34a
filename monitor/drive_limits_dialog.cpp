// Drive limits (dialog 200): which drives are watched and the minimum free
// space of each, written into the record only when OK finds every checked
// drive's minimum acceptable.
#include <algorithm>
#include <limits>
#include <string>

#include "message_box.h"
#include "monitor_state.h"
#include "pmctl.h"
#include "resources/dialogs.h"
#include "resources/monitor_resources.h"
#include "settings_dialogs.h"

namespace {

constexpr ULONG largestMinimumK = 9999999;
constexpr ULONG largestSpinValue = std::numeric_limits<LONG>::max();

MonitorSettings& EditedSettings(HWND dlg) { return *static_cast<MonitorSettings*>(WinQueryWindowPtr(dlg, QWL_USER)); }

HWND MinimumField(HWND dlg, int n) { return WinWindowFromID(dlg, DID_DRIVEMINIMUM + n); }

// A minimum stored above the usual limit (a tenth of any drive over about
// 95 GiB) raises that field's limit to it, so the field shows it as it is
// and OK keeps it. A spin button holds no value above 2147483647: such a
// minimum is shown as text, and kept for as long as the field shows it.
void ShowMinimum(HWND dlg, int n, ULONG minimumK) {
    HWND field = MinimumField(dlg, n);
    ULONG upper = std::clamp(minimumK, largestMinimumK, largestSpinValue);
    WinSendMsg(field, SPBM_SETLIMITS, MPFROMLONG(upper), MPFROMLONG(1));
    WinSendMsg(field, SPBM_SETCURRENTVALUE, MPFROMLONG(std::min(minimumK, upper)), nullptr);
    if (minimumK > upper) WinSetWindowText(field, std::to_string(minimumK).c_str());
}

bool ReadMinimum(HWND dlg, int n, ULONG stored, ULONG& minimumK) {
    HWND field = MinimumField(dlg, n);
    LONG value = 0;
    if (WinSendMsg(field, SPBM_QUERYVALUE, &value, MPFROM2SHORT(SPBQ_UPDATEIFVALID, 0))) {
        minimumK = static_cast<ULONG>(value);
        return true;
    }
    CHAR text[16] = "";
    WinQueryWindowText(field, sizeof text, text);
    if (stored > largestSpinValue && text == std::to_string(stored)) {
        minimumK = stored;
        return true;
    }
    return false;
}

void InitDriveLimits(HWND dlg, MonitorSettings* settings) {
    WinSetWindowPtr(dlg, QWL_USER, settings);
    for (int n = 0; n < 26; ++n) {
        BOOL watched = (settings->driveMask >> n) & 1;
        WinSendDlgItemMsg(dlg, DID_DRIVECHECK + n, BM_SETCHECK, MPFROMSHORT(watched), nullptr);
        ShowMinimum(dlg, n, settings->minimumFreeK[n]);
        WinEnableWindow(MinimumField(dlg, n), watched);
    }
}

// Only once every checked drive's minimum is acceptable does anything reach
// the record; an unchecked drive keeps the minimum it had.
bool TakeDriveLimits(HWND dlg) {
    MonitorSettings& settings = EditedSettings(dlg);
    ULONG mask = 0;
    ULONG minimumK[26];
    std::copy(std::begin(settings.minimumFreeK), std::end(settings.minimumFreeK), minimumK);
    for (int n = 0; n < 26; ++n) {
        if (!WinSendDlgItemMsg(dlg, DID_DRIVECHECK + n, BM_QUERYCHECK, nullptr, nullptr)) continue;
        mask |= 1u << n;
        if (!ReadMinimum(dlg, n, settings.minimumFreeK[n], minimumK[n])) {
            ShowMessageBox(dlg, MSG_MINIMUMRANGE, MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE, FALSE);
            WinSetFocus(HWND_DESKTOP, MinimumField(dlg, n));
            return false;
        }
    }
    settings.driveMask = mask;
    std::copy(std::begin(minimumK), std::end(minimumK), settings.minimumFreeK);
    return true;
}

}  // namespace

MRESULT DriveLimitsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        InitDriveLimits(hwnd, static_cast<MonitorSettings*>(PVOIDFROMMP(mp2)));
        return MRFROMLONG(FALSE);
    case WM_CONTROL: {
        USHORT id = SHORT1FROMMP(mp1);
        if (id >= DID_DRIVECHECK && id < DID_DRIVECHECK + 26) {
            BOOL checked = WinSendDlgItemMsg(hwnd, id, BM_QUERYCHECK, nullptr, nullptr) != nullptr;
            WinEnableWindow(WinWindowFromID(hwnd, id + 100), checked);
        }
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            if (!TakeDriveLimits(hwnd)) return nullptr;
            ConfirmSaveSettings(hwnd);
            WinDismissDlg(hwnd, DID_OK);
            return MRFROMLONG(TRUE);
        case DID_CANCEL:
            WinDismissDlg(hwnd, DID_CANCEL);
            return nullptr;
        default:
            return nullptr;
        }
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
