// Drive limits (dialog 200): which drives are watched and the minimum free
// space of each, written into the record only when OK finds every checked
// drive's minimum acceptable.
//
// A minimum runs from 1 K to LargestMinimumK of its drive's size. It may be
// typed with a unit ("20G"), and shows in the units Preferences chose: in K
// as the field's number, or readable ("25.2 GiB"), when the arrows move
// from one readable size to the next. The field's value is the exact
// minimum throughout; a text that is only what the field shows for it
// keeps it exact.
#include <algorithm>
#include <optional>
#include <string>

#include "monitor_state.h"
#include "pmctl.h"
#include "resources/monitor_resources.h"
#include "settings_dialogs.h"
#include "sizes.h"
#include "texts.h"

namespace {

constexpr SHORT textLimit = 20;  // "4294967295 K", "1.5 TiB" and blanks

// What the dialog holds while it is open.
struct DriveLimits {
    MonitorSettings* settings;
    SizeUnits units;
    ULONG upper[26];  // each field's upper limit; the lower is 1
    // Each field as it last stood, before an arrow changes it: a size typed
    // with a unit, which the field cannot read, is what the arrow goes from.
    struct {
        std::string text;
        ULONG value;
    } before[26];
};

HWND MinimumField(HWND dlg, int n) { return WinWindowFromID(dlg, DID_DRIVEMINIMUM + n); }

std::string FieldText(HWND field) {
    CHAR text[textLimit + 1] = "";
    WinQueryWindowText(field, sizeof text, text);
    return text;
}

// The value the field holds: the number in its text when that is one
// within its limits, otherwise the last one it was given or spun to.
ULONG HeldValue(HWND field) {
    LONG value = 0;
    WinSendMsg(field, SPBM_QUERYVALUE, &value, MPFROM2SHORT(SPBQ_DONOTUPDATE, 0));
    return static_cast<ULONG>(value);
}

// What the field shows for a minimum: its number in K, or the size with its
// unit.
std::string ShownText(const DriveLimits& s, ULONG k) {
    return s.units == SizeUnits::readable ? SizeText(k, s.units) : std::to_string(k);
}

// The limits as a refusal states them.
std::string LimitText(const DriveLimits& s, ULONG k) {
    return s.units == SizeUnits::readable ? SizeText(k, s.units) : std::to_string(k) + " K";
}

void Remember(DriveLimits& s, HWND dlg, int n) {
    HWND field = MinimumField(dlg, n);
    s.before[n] = {FieldText(field), HeldValue(field)};
}

void ShowMinimum(DriveLimits& s, HWND dlg, int n, ULONG k) {
    HWND field = MinimumField(dlg, n);
    WinSendMsg(field, SPBM_SETCURRENTVALUE, MPFROMLONG(k), nullptr);
    if (s.units == SizeUnits::readable) WinSetWindowText(field, SizeText(k, s.units).c_str());
    Remember(s, dlg, n);
}

// A typed size, with a unit or without, if it lies within the field's
// limits. One typed with a unit or a fraction that reads as the upper limit
// does is taken as that limit: "25.2G" for a limit shown as "25.2 GiB"
// (26421208 K) means the limit, though it is 2907 K more.
std::optional<ULONG> TypedMinimum(const DriveLimits& s, int n, const std::string& text) {
    std::optional<uint64_t> k = ParseSizeK(text);
    if (!k || *k < 1) return std::nullopt;
    if (*k <= s.upper[n]) return static_cast<ULONG>(*k);
    bool rounded = text.find_first_not_of(" 0123456789") != std::string::npos;
    if (rounded && SizeText(*k, SizeUnits::readable) == SizeText(s.upper[n], SizeUnits::readable)) return s.upper[n];
    return std::nullopt;
}

// What the field stands for now: exactly its value while it shows only
// that, else what was typed in it, if that is acceptable.
std::optional<ULONG> FieldMinimum(const DriveLimits& s, HWND dlg, int n) {
    HWND field = MinimumField(dlg, n);
    std::string text = FieldText(field);
    ULONG held = HeldValue(field);
    if (text == ShownText(s, held)) return held;
    return TypedMinimum(s, n, text);
}

// The field has spun by its own rule, from the number in its text or else
// from its value, and by a step that grows while an arrow is held. A size
// typed with a unit is spun from instead; readable sizes go at least to the
// next readable size, so each press shows a change.
void FollowArrow(DriveLimits& s, HWND dlg, int n, int direction) {
    const auto& before = s.before[n];
    ULONG spun = HeldValue(MinimumField(dlg, n));
    uint64_t step = std::max<uint64_t>(1, spun > before.value ? spun - before.value : before.value - spun);
    ULONG from = before.value;
    if (before.text != ShownText(s, before.value))
        if (std::optional<ULONG> typed = TypedMinimum(s, n, before.text)) from = *typed;
    if (s.units != SizeUnits::readable && from == before.value) return;  // the field's own step stands

    uint64_t to;
    if (s.units == SizeUnits::readable) to = StepReadableSize(from, direction, step);
    else to = direction > 0 ? from + step : from - std::min<uint64_t>(from, step);
    ShowMinimum(s, dlg, n, static_cast<ULONG>(std::clamp<uint64_t>(to, 1, s.upper[n])));
}

// A field left with an acceptable size in it shows it as the field would
// have: "20G" becomes 20971520, or 20.0 GiB.
void TidyMinimum(DriveLimits& s, HWND dlg, int n) {
    if (std::optional<ULONG> k = FieldMinimum(s, dlg, n)) ShowMinimum(s, dlg, n, *k);
}

void InitDriveLimits(HWND dlg, MonitorSettings* settings) {
    DriveLimits* s = new DriveLimits{settings, monitor.sizeUnits, {}, {}};
    WinSetWindowPtr(dlg, QWL_USER, s);
    for (int n = 0; n < 26; ++n) {
        BOOL watched = (settings->driveMask >> n) & 1;
        WinSendDlgItemMsg(dlg, DID_DRIVECHECK + n, BM_SETCHECK, MPFROMSHORT(watched), nullptr);
        // A stored minimum above the drive's limit is the field's limit, so it
        // shows and stays as it is. A drive that is not there now cannot
        // tell its size, and has the usual limit until it is back.
        ULONG stored = settings->minimumFreeK[n];
        s->upper[n] = std::max(LargestMinimumK(DriveTotalK(n).value_or(0)), stored);
        HWND field = MinimumField(dlg, n);
        WinSendMsg(field, SPBM_SETTEXTLIMIT, MPFROMSHORT(textLimit), nullptr);
        WinSendMsg(field, SPBM_SETLIMITS, MPFROMLONG(s->upper[n]), MPFROMLONG(1));
        ShowMinimum(*s, dlg, n, stored);
        WinEnableWindow(field, watched);
    }
}

// 351 as it always was, then the drive's own limits.
void RefuseMinimum(const DriveLimits& s, HWND dlg, int n) {
    HAB hab = WinQueryAnchorBlock(dlg);
    CHAR refused[80], limits[80];
    if (!WinLoadMessage(hab, 0, MSG_MINIMUMRANGE, sizeof refused, refused) ||
        !WinLoadMessage(hab, 0, MSG_MINIMUMLIMITS, sizeof limits, limits)) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
    } else {
        const std::string drive = std::string(1, static_cast<char>('A' + n)) + ":";
        const std::string lowest = LimitText(s, 1), highest = LimitText(s, s.upper[n]);
        ShowWarning(dlg,
                    std::string(refused) + ". " + FillMessage(limits, {drive.c_str(), lowest.c_str(), highest.c_str()}));
    }
    WinSetFocus(HWND_DESKTOP, MinimumField(dlg, n));
}

// Only once every checked drive's minimum is acceptable does anything reach
// the record; an unchecked drive keeps the minimum it had.
bool TakeDriveLimits(HWND dlg) {
    DriveLimits& s = *DialogState<DriveLimits>(dlg);
    ULONG mask = 0;
    ULONG minimumK[26];
    std::copy(std::begin(s.settings->minimumFreeK), std::end(s.settings->minimumFreeK), minimumK);
    for (int n = 0; n < 26; ++n) {
        if (!WinSendDlgItemMsg(dlg, DID_DRIVECHECK + n, BM_QUERYCHECK, nullptr, nullptr)) continue;
        mask |= 1u << n;
        std::optional<ULONG> k = FieldMinimum(s, dlg, n);
        if (!k) {
            RefuseMinimum(s, dlg, n);
            return false;
        }
        minimumK[n] = *k;
    }
    s.settings->driveMask = mask;
    std::copy(std::begin(minimumK), std::end(minimumK), s.settings->minimumFreeK);
    return true;
}

void MinimumChanged(HWND dlg, int n, USHORT code) {
    DriveLimits* s = DialogState<DriveLimits>(dlg);
    if (!s) return;  // the dialog is going
    switch (code) {
    case SPBN_UPARROW:
    case SPBN_DOWNARROW:
        FollowArrow(*s, dlg, n, code == SPBN_UPARROW ? 1 : -1);
        break;
    case SPBN_CHANGE:
        Remember(*s, dlg, n);
        break;
    case SPBN_KILLFOCUS:
        TidyMinimum(*s, dlg, n);
        break;
    default:
        break;
    }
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
            WinEnableWindow(MinimumField(hwnd, id - DID_DRIVECHECK), checked);
        } else if (id >= DID_DRIVEMINIMUM && id < DID_DRIVEMINIMUM + 26) {
            MinimumChanged(hwnd, id - DID_DRIVEMINIMUM, SHORT2FROMMP(mp1));
        }
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            if (!TakeDriveLimits(hwnd)) return nullptr;
            ConfirmSaveSettings(hwnd, *DialogState<DriveLimits>(hwnd)->settings);
            WinDismissDlg(hwnd, DID_OK);
            return MRFROMLONG(TRUE);
        case DID_CANCEL:
            WinDismissDlg(hwnd, DID_CANCEL);
            return nullptr;
        default:
            return nullptr;
        }
    case WM_DESTROY:
        delete DialogState<DriveLimits>(hwnd);
        WinSetWindowPtr(hwnd, QWL_USER, nullptr);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
