// The progress window, class "Progress": a double rounded outline, a scale
// with ticks and labels at 0, 25, 50, 75 and 100 per cent, and a green bar
// up to the percent UM_SETPERCENT brings.
#pragma once

#include "pmwin.h"

#define PROGRESS_CLASS "Progress"

MRESULT ProgressWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
