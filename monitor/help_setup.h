// The monitor's help instance: made at start-up, asked by the help commands,
// given up on a fatal help error or at exit. While there is none the help
// commands do nothing.
#pragma once

#include "pmwin.h"

void InitializeHelp();
// The exit step, and the end of help after a fatal help error.
void EndHelp();
// HM_ERROR: the help manager's report of error code `error`.
void ReportHelpError(ULONG error);
