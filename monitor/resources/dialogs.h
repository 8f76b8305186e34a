// The monitor's dialog templates, Drive limits (200), Preferences (400) and
// the About box (500), and the messages its dialogs show.
#pragma once

#include "pmtypes.h"

enum : ULONG {
    DLG_DRIVELIMITS = 200,
    DLG_PREFERENCES = 400,
    DLG_ABOUT = 500,
};

// Drive n (0 = A:) has check box 201+n and spin button 301+n. The help
// table and the help library know these ids.
enum : ULONG {
    DID_DRIVECHECK = 201,
    DID_DRIVEMINIMUM = 301,
    DID_INTERVAL = 401,
    DID_REPEATALARMS = 402,
    DID_SHOWLETTER = 403,
    DID_SHOWLABEL = 404,
    DID_READABLESIZES = 405,
    DID_DIALOGHELP = 998,
};

// The dialogs' own messages, beside the table's 350 and 351 (which
// RegisterMonitorResources brings).
enum : ULONG {
    MSG_SETTINGSNOTSAVED = 352,
    MSG_INTERVALRANGE = 353,
    MSG_MINIMUMLIMITS = 354,
};

// Registers the three templates and the dialogs' own messages as the
// program's resources; start-up calls it before the first dialog can open.
void RegisterMonitorDialogs();
