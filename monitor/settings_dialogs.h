// The monitor's three dialogs, opened from its menu: Drive limits (200),
// Preferences (400) and the About box (500). The two settings dialogs get the
// address of the live MonitorSettings as their creation parameter.
#pragma once

#include <string>

#include "pmwin.h"
#include "settings.h"

MRESULT DriveLimitsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PreferencesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// What a dialog keeps in its window words (QWL_USER) from WM_INITDLG on:
// for Preferences the MonitorSettings it edits, for Drive limits its own
// state. Null once the dialog has let it go.
template <typename State>
State* DialogState(HWND dialog) {
    return static_cast<State*>(WinQueryWindowPtr(dialog, QWL_USER));
}

// Asks "Save current settings?" over the dialog and on Yes writes the
// record and how sizes are shown.
void ConfirmSaveSettings(HWND dialog, const MonitorSettings& settings);

// A text of the dialog's own in the box the table's messages have, over it.
void ShowWarning(HWND dialog, const std::string& text);
