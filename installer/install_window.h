// The installer's main window, class "Nexa Install": the logo, the title,
// the progress window, the status area and the Cancel push button; it runs
// the destination dialog while it is created and starts the copy thread.
#pragma once

#include "pmwin.h"

#define INSTALL_CLASS "Nexa Install"

MRESULT InstallWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The frame's least size also holds the whole layout: the logo, the title,
// the bar, the five status lines and Cancel.
void KeepRoomForTheLayout(HWND frame);
