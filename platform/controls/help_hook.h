// Where help requests go: the seam the help manager fills in. F1, a
// BS_HELP push button and a MIS_HELP menu item make WM_HELP; the "Overview",
// "Index" and "Keys help" items make WM_SYSCOMMAND SC_HELPEXTENDED,
// SC_HELPINDEX and SC_HELPKEYS. Their default processing hands them to the
// handler associated with the frame, or with the frame that owns the
// dialog or message box where help was asked; without one, nothing happens.
#pragma once

#include <functional>

#include "pmwin.h"

namespace platform::controls {

// `asking` is the desktop-level window where help was asked (the frame
// itself, a dialog or a message box: its id finds its help-table entry);
// the focus window is WinQueryFocus. Returns true when it took the request.
using HelpHandler = std::function<bool(HWND asking, ULONG msg, MPARAM mp1, MPARAM mp2)>;

// An empty handler ends the association. False for a window that is no frame.
bool set_help_handler(HWND frame, HelpHandler handler);

bool dispatch_help(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace platform::controls
