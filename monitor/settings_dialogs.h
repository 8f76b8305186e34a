// The monitor's three dialogs, opened from its menu: Drive limits (200),
// Preferences (400) and the About box (500). The two settings dialogs get the
// address of the live MonitorSettings as their creation parameter.
#pragma once

#include "pmwin.h"

MRESULT DriveLimitsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PreferencesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Asks "Save current settings?" over the dialog and writes the record on Yes.
void ConfirmSaveSettings(HWND dialog);
