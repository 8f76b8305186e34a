// The monitor's own resources and the ids they go by: the action bar and
// the icon (both id 1), the product bitmap 104, the dialogs, the message
// table and the help tables, whose panels ORVMON.HLP holds.
#pragma once

#include "pmres.h"

// Window and resource ids the menu, the frame and the window procedure share.
enum : USHORT {
    ID_MAIN = 1,  // frame window, menu and icon
    IDM_OPTIONS = 10,
    IDM_HELP = 20,
    IDM_HELPFORHELP = 21,
    IDM_HELPCONTENTS = 23,
    IDM_PREFERENCES = 102,
    IDM_DRIVELIMITS = 103,
    IDM_ABOUT = 104,
    ID_PRODUCTBITMAP = 104,
};

// The boxes' window ids: the help table knows the first two. The help
// manager's own errors have always come in box 1.
enum : ULONG {
    ID_HELPERRORBOX = 1,
    ID_SAVEQUESTION = 105,
    ID_LOWSPACEALARM = 106,
    ID_MESSAGEBOX = 107,  // every box of a message from the table
};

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

// The headings of Drive limits' three columns, left to right, and the
// interval's label in Preferences, numbered as the templates always were.
enum : ULONG {
    DID_DRIVESHEADING1 = 101,
    DID_MINIMUMHEADING1 = 102,
    DID_DRIVESHEADING2 = 117,
    DID_MINIMUMHEADING2 = 118,
    DID_DRIVESHEADING3 = 109,
    DID_MINIMUMHEADING3 = 110,
    DID_INTERVALLABEL = 102,
};

// The message table: the first two RegisterMonitorResources brings, the
// others RegisterMonitorDialogs.
enum : ULONG {
    MSG_HELPFAILED = 350,
    MSG_MINIMUMRANGE = 351,
    MSG_SETTINGSNOTSAVED = 352,
    MSG_INTERVALRANGE = 353,
    MSG_MINIMUMLIMITS = 354,
};

// The help table 150 and its subtables.
enum : ULONG {
    HELPTABLE_MAIN = 150,
    HELPSUBTABLE_MAIN = 151,
    HELPSUBTABLE_DRIVELIMITS = 152,
    HELPSUBTABLE_PREFERENCES = 153,
    HELPSUBTABLE_NOITEMS = 154,
};

extern const MENUTEMPLATE monitorMenu;

// Registers the menu, the icon, the bitmap, the first messages and the help
// tables as the program's own (module 0); start-up calls it before it
// creates a window or loads a message.
void RegisterMonitorResources();
