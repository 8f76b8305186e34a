// Dialog 100: where to install. It opens with C:\ORVMON and accepts only a
// drive letter, a colon, a backslash, then letters, digits and backslashes.
#pragma once

#include "pmwin.h"

// Ends with DID_OK once the installation path holds the accepted text,
// upper-cased, or with DID_CANCEL.
MRESULT PathDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Upper-cases a to z in place, whether or not the path is accepted; TRUE for
// a drive letter, ':', '\', then one or more of A to Z, 0 to 9 and '\'.
BOOL ValidateInstallPath(PSZ path);
