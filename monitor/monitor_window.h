// The main window's client, class "Orvane": the survey timer, the paints,
// the menu's commands and the saved placement.
#pragma once

#include "pmwin.h"

#define MONITOR_CLASS "Orvane"

enum : ULONG { ID_SURVEYTIMER = 1 };

MRESULT MonitorWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
