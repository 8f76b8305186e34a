/*
 * Brings the monitor's window up and takes it down again. StartMonitor fills the shared monitor
 * object step by step, since later calls use the anchor block, profile and settings stored by
 * earlier ones. EndMonitor then works from the same handles, so it belongs after a start that
 * returned 0.
 */
#include "shell.h"

#include <cstdio>
#include <string>

#include "help_setup.h"
#include "message_box.h"
#include "monitor_resources.h"
#include "monitor_state.h"
#include "monitor_window.h"
#include "pmctl.h"
#include "pmprf.h"
#include "resources/dialogs.h"

namespace {

// Hands back the exit status, so a failing step can report and return in one statement.
int StartFailed(const char* what) {
    std::fprintf(stderr, "orvmon: %s\n", what);
    return 2;
}

}  // namespace

int StartMonitor(const char* programPath) {
    std::string profilePath = ProfilePath(programPath);
    monitor.hab = WinInitialize(0);
    if (!monitor.hab) return StartFailed("cannot connect to the window system");
    monitor.hmq = WinCreateMsgQueue(monitor.hab, 0);
    if (!monitor.hmq) return StartFailed("cannot create its message queue");
    RegisterMonitorResources();
    RegisterMonitorDialogs();
    SetMessageBoxContext({"Orvane", ID_MESSAGEBOX});

    // Settings and size units are in place before the window exists, because creating it already
    // sends messages to MonitorWndProc.
    monitor.profilePath = profilePath;
    monitor.profile = PrfOpenProfile(monitor.hab, profilePath.c_str());
    monitor.settingsLoaded = LoadSettings(monitor.profile, monitor.profilePath, monitor.settings);
    monitor.sizeUnits = LoadSizeUnits(monitor.profile, monitor.profilePath);

    if (!WinRegisterClass(monitor.hab, MONITOR_CLASS, MonitorWndProc, CS_SIZEREDRAW, 0)) return 1;
    ULONG flags = monitorFrameFlags;
    monitor.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, MONITOR_CLASS, "Orvane", 0, 0, ID_MAIN,
                                       &monitor.client);
    // A reason left in startFailure is more exact than the general text, so it goes first.
    if (!monitor.frame) return StartFailed(monitor.startFailure ? monitor.startFailure : "cannot create its window");
    KeepRoomForAGaugeRow(monitor.frame);

    InitializeHelp();
    // The frame is still hidden here, so it first appears at its restored placement instead of
    // jumping there.
    RestoreWindowState(monitor.profile, monitor.profilePath, monitor.frame);
    WinShowWindow(monitor.frame, TRUE);
    return 0;
}

void EndMonitor() {
    EndHelp();
    WinDestroyWindow(monitor.frame);
    WinDestroyMsgQueue(monitor.hmq);
    WinTerminate(monitor.hab);
}
