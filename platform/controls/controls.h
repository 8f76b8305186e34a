// The window procedures of the platform's own classes, registered once by
// register_system_classes().
#pragma once

#include "pmctl.h"

namespace platform::controls {

MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT title_bar_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT menu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT button_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT static_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT entry_field_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Registers the classes above, with what WinRegisterClass cannot give (the
// kind of host surface each makes); WinInitialize calls it once.
void register_system_classes();

MRESULT spin_button_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace platform::controls
