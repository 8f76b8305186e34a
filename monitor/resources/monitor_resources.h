// The monitor's own resources: the action bar and the icon (both id 1), the
// product bitmap 104, the message table and the help tables.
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

// Messages of the table.
enum : ULONG {
    MSG_HELPFAILED = 350,
    MSG_MINIMUMRANGE = 351,
};

extern const MENUTEMPLATE monitorMenu;

// Registers every resource above as the program's own (module 0); start-up
// calls it before it creates a window or loads a message.
void RegisterMonitorResources();
