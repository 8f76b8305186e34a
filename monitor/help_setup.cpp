#include "help_setup.h"

#include "monitor_state.h"
#include "pmctl.h"
#include "pmhelp.h"

// The platform has no help manager: the monitor runs as it does when none
// can be created, and the help commands do nothing.
void InitializeHelp() { monitor.help = NULLHANDLE; }

void EndHelp() { monitor.help = NULLHANDLE; }

void ReportHelpError(ULONG error) {
    if (monitor.help && error == HMERR_NO_MEMORY) {
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Help terminated due to error", "Help Error", 1, MB_OK | MB_MOVEABLE);
        EndHelp();
        return;
    }
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Can't find help", "Help Error", 1, MB_OK | MB_MOVEABLE);
}
