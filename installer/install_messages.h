// The installer's own window messages: the copy thread posts them to the main
// window, which passes the percentage on to the progress window. mp2 is 0 in
// every one of them; WM_USER+2 to WM_USER+9 are not used.
#pragma once

#include "pmwin.h"

#define UM_BYTESCOPIED (WM_USER + 1)     // mp1: bytes since the last one
#define UM_STATUSCHANGED (WM_USER + 10)  // the status lines changed
#define UM_FATALERROR (WM_USER + 11)     // mp1: id of the error message
#define UM_ASKUSER (WM_USER + 12)        // the prompt cell holds a question
#define UM_INSTALLDONE (WM_USER + 13)
#define UM_SETTOTAL (WM_USER + 14)       // mp1: the announced byte total
#define UM_SETPERCENT (WM_USER + 15)     // mp1: percent done

static_assert(UM_BYTESCOPIED == 0x1001 && UM_STATUSCHANGED == 0x100A && UM_SETPERCENT == 0x100F);
