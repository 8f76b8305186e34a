/*
 * Creates the help manager instance, ties it to the frame window and later gives it up, with
 * monitor.help as the handle these functions share. InitializeHelp reads monitor.hab and
 * monitor.frame, so both must be set before it runs. A zero handle means there is no help to end.
 */
#include "help_setup.h"

#include "message_box.h"
#include "monitor_resources.h"
#include "monitor_state.h"
#include "pmctl.h"
#include "pmhelp.h"
#include "resources/help_tables.h"

void InitializeHelp() {
    HELPINIT init{};
    init.cb = sizeof init;
    init.ulReturnCode = 0;
    init.pszTutorialName = nullptr;
    // The high word 0xFFFF marks the low word as a help table's resource id, not an address.
    init.phtHelpTable = reinterpret_cast<PHELPTABLE>(MAKELONG(HELPTABLE_MAIN, 0xFFFF));
    init.hmodHelpTableModule = 0;
    init.hmodAccelActionBarModule = 0;
    init.idAccelTable = 0;
    init.idActionBar = 0;
    init.pszHelpWindowTitle = const_cast<PSZ>("Orvane Help");
    init.fShowPanelId = CMIC_HIDE_PANEL_ID;
    init.pszHelpLibraryName = const_cast<PSZ>("ORVMON.HLP");

    // Kept whatever follows: a handle that reported an error is still asked,
    // and destroyed at exit.
    monitor.help = WinCreateHelpInstance(monitor.hab, &init);
    // A handle can come back together with an error code, so both are tested; either failure skips
    // the association.
    if (!monitor.help || init.ulReturnCode) {
        ShowMessageBox(monitor.frame, MSG_HELPFAILED, MB_OK | MB_ICONHAND, TRUE);
        return;
    }
    if (!WinAssociateHelpInstance(monitor.help, monitor.frame))
        ShowMessageBox(monitor.frame, MSG_HELPFAILED, MB_OK | MB_ICONHAND, TRUE);
}

void EndHelp() {
    if (monitor.help) WinDestroyHelpInstance(monitor.help);
    // Zeroed so that a second call destroys nothing.
    monitor.help = NULLHANDLE;
}

void ReportHelpError(ULONG error) {
    if (monitor.help && error == HMERR_NO_MEMORY) {
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Help terminated due to error", "Help Error", ID_HELPERRORBOX,
                      MB_OK | MB_MOVEABLE);
        // Another report may have ended help while the box was open.
        EndHelp();
        return;
    }
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Can't find help", "Help Error", ID_HELPERRORBOX, MB_OK | MB_MOVEABLE);
}
