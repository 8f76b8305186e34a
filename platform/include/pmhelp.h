// The help manager: help instances, help tables, the messages a program
// sends to its instance and the errors the instance reports back.
//
// A help instance reads its help library (a text file in the tagged format
// of platform/help/library_format.md) when it is created, and shows its
// panels in a help window of its own. Associated with a frame, it answers
// F1 (WM_HELP) in that frame, its menus, and the dialogs and message boxes
// it owns, and the system commands SC_HELPEXTENDED and SC_HELPINDEX.
#pragma once

#include <cstdint>
#include <span>

#include "pmgpi.h"
#include "pmwin.h"

#ifndef MAKELONG
#define MAKELONG(l, h) ((uintptr_t)(((ULONG)(USHORT)(l)) | ((ULONG)(USHORT)(h) << 16)))
#endif

// ---- help tables ------------------------------------------------------------
// In memory, as the original builds them: a HELPTABLE array ends with an
// entry whose idAppWindow is 0; a subtable is a row of USHORTs, first the
// count of words per item (2 or more: the item id, its panel, then words the
// help manager skips), then the items, then a 0.
typedef USHORT HELPSUBTABLE;
typedef HELPSUBTABLE* PHELPSUBTABLE;

struct HELPTABLE {
    USHORT idAppWindow;
    PHELPSUBTABLE phstHelpSubTable;
    USHORT idExtPanel;
};
typedef HELPTABLE* PHELPTABLE;

// As resources (RT_HELPTABLE, RT_HELPSUBTABLE), the form a resource script
// gives them: a help table is a row of HELPITEMs, each naming its
// subtable by resource id; a subtable is a row of HELPSUBITEMs, and may be
// empty. HELPINIT names a help table resource as MAKELONG(id, 0xFFFF).
struct HELPITEM {
    USHORT idAppWindow;
    USHORT idSubTable;
    USHORT idExtPanel;
};

struct HELPSUBITEM {
    USHORT idItem;
    USHORT idPanel;
};

// The rows are not copied and must live as long as the program.
inline BOOL PlatformRegisterHelpTable(ULONG id, std::span<const HELPITEM> items) {
    return PlatformRegisterResource(RT_HELPTABLE, id, items.data(), static_cast<ULONG>(items.size_bytes()));
}
inline BOOL PlatformRegisterHelpSubTable(ULONG id, std::span<const HELPSUBITEM> items) {
    return PlatformRegisterResource(RT_HELPSUBTABLE, id, items.data(), static_cast<ULONG>(items.size_bytes()));
}

// ---- creating an instance ---------------------------------------------------
// cb is sizeof(HELPINIT): larger than the original's 44 bytes, since the
// record holds pointers.
struct HELPINIT {
    ULONG cb;
    ULONG ulReturnCode;  // 0, or the HMERR_* that made the creation fail
    PSZ pszTutorialName;  // not used
    PHELPTABLE phtHelpTable;  // a table in memory, or MAKELONG(id, 0xFFFF)
    HMODULE hmodHelpTableModule;  // 0: the program's own resources
    HMODULE hmodAccelActionBarModule;  // not used
    ULONG idAccelTable;  // not used
    ULONG idActionBar;  // not used
    PSZ pszHelpWindowTitle;
    ULONG fShowPanelId;  // CMIC_SHOW_PANEL_ID: the panel's number beside its title
    PSZ pszHelpLibraryName;
};
typedef HELPINIT* PHELPINIT;
static_assert(sizeof(void*) != 8 || sizeof(HELPINIT) == 64, "HELPINIT is 64 bytes with 8-byte pointers");

#define CMIC_HIDE_PANEL_ID 0x0000
#define CMIC_SHOW_PANEL_ID 0x0001

// A library name with no directory is looked for beside the program, then
// in orvane/ under each directory of $XDG_DATA_DIRS (by default
// /usr/local/share and /usr/share), then in the current directory; a name
// with a directory (a host path, or a DOS path such as C:\ORVMON\ORVMON.HLP)
// is read from there only. The whole library is read and checked here: one
// that is missing, unreadable or malformed is refused, and the reason is
// also written to standard error.
//
// Returns the instance, or 0 with ulReturnCode set: on any failure nothing
// is left to destroy.
HWND WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
// Closes the help window and ends every association.
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// hwndApp is a frame window: F1 in it, its menus and the dialogs and boxes
// it owns find their panels through the help table by their window ids.
// An instance of 0 ends the frame's association. FALSE when either handle
// is not what it should be.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);

// ---- messages ---------------------------------------------------------------
// Sent to the instance; each returns 0, or the HMERR_* it also reported.
#define HM_DISMISS_WINDOW 0x0221  // closes the help window
// mp1 the panel's number, mp2 HM_RESOURCEID; both 0: help for help.
#define HM_DISPLAY_HELP 0x0222
#define HM_EXT_HELP 0x0223  // the extended help of the associated frame
#define HM_HELP_INDEX 0x022A
#define HM_HELP_CONTENTS 0x022B

// Sent by the instance to the associated window (the frame's client, or
// the frame when it has none); mp1 is the HMERR_* code. Return 0.
#define HM_ERROR 0x022E

#define HM_RESOURCEID 0

// ---- error codes ------------------------------------------------------------
#define HMERR_HELP_INST_CALLED_INVALID 0x00001008UL  // no HELPINIT, or its cb is wrong
#define HMERR_HELPTABLE_UNDEFINE 0x00001009UL  // the help table or a subtable it names is missing
#define HMERR_HELPITEM_NOT_FOUND 0x0000100BUL  // the window asking for help has no help table entry
#define HMERR_INDEX_NOT_FOUND 0x00002001UL  // the library has no index entries
#define HMERR_OPEN_LIB_FILE 0x00002003UL  // the library is not in any of the places looked in
#define HMERR_READ_LIB_FILE 0x00002004UL  // the library is there but cannot be read
#define HMERR_INVALID_LIB_FILE 0x00002006UL  // the library is malformed
#define HMERR_NO_MEMORY 0x00002007UL  // help cannot go on
#define HMERR_PANEL_NOT_FOUND 0x00002010UL  // the library has no panel of that number
