#include "start_up.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "crt.h"
#include "install_state.h"
#include "install_window.h"
#include "message_box.h"
#include "paths.h"
#include "pmctl.h"
#include "progress_window.h"
#include "resources/installer_resources.h"
#include "unfinished_copy.h"
#include "window_handlers.h"

namespace {

// A:\INSTALL.EXE gives A:\; a path without a directory part gives nothing.
void SourceDirectoryOf(PCSZ programPath) {
    size_t cut = 0;
    for (size_t i = 0; programPath[i]; ++i)
        if (programPath[i] == '\\' || programPath[i] == '/') cut = i + 1;
    if (cut >= sizeof install.sourceDir) cut = 0;
    std::memcpy(install.sourceDir, programPath, cut);
    install.sourceDir[cut] = '\0';
}

// On a drive a name is found whatever its case; a host path on none finds
// only the exact name, so there the name distributions use, INSTALL.INS, is
// tried as well.
void FindCommandFile() {
    PSZ path = install.commandFile;
    if (!path[0] || crt_access(path) == 0) return;
    CHAR upper[CCHPATH];
    std::memcpy(upper, path, sizeof upper);
    PSZ name = upper;
    for (PSZ p = upper; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    crt_strupr(name);
    if (crt_access(upper) == 0) std::memcpy(path, upper, sizeof upper);
}

// The copy thread is not waited for: the process takes it wherever it is,
// and the file it was writing must not stay looking installed. A drive that
// hangs under that write also holds its removal, so the removal runs on a
// thread of its own, and the end waits for it only so long (FinishRemoval).
void BeginRemoval() {
    if (!BeginAbandoningUnfinishedCopy()) AbandonUnfinishedCopy();
}

// FALSE, and a line on stderr that names the file, when it is still there.
BOOL FinishRemoval() {
    std::string left;
    int error = 0;
    if (AwaitAbandonedCopy(removalWaitMs, left, error)) return TRUE;
    std::fprintf(stderr, "install: could not remove the incomplete file %s: %s\n",
                 crt_printable(left, CRT_PRINTABLE_MOST).c_str(),
                 error ? std::strerror(error) : "the drive does not answer");
    return FALSE;
}

}  // namespace

void EndWithoutDisplay() {
    BeginRemoval();
    FinishRemoval();
}

PCSZ UnusableProgramPath(PCSZ host, PCSZ dos) {
    if (std::strchr(host, '\\')) return "its path holds a backslash, which would be read as a separator";
    CHAR commandFile[CCHPATH];
    size_t length = std::strlen(dos);
    if (length < sizeof commandFile) std::memcpy(commandFile, dos, length + 1);
    if (length >= sizeof commandFile || !ReplaceExtension(commandFile, sizeof commandFile, ".INS"))
        return "its path is too long for the name of its INSTALL.INS (259 characters at most)";
    return nullptr;
}

BOOL StartInstaller(PCSZ programPath) {
    ResetInstallState();
    std::strncpy(install.commandFile, programPath, sizeof install.commandFile - 1);
    install.commandFile[sizeof install.commandFile - 1] = '\0';
    // A path too long for the cell names no command file, so the copy
    // thread reports it missing rather than reading another one.
    if (std::strlen(programPath) >= sizeof install.commandFile ||
        !ReplaceExtension(install.commandFile, sizeof install.commandFile, ".INS"))
        install.commandFile[0] = '\0';
    FindCommandFile();
    SourceDirectoryOf(programPath);

    crt_at_display_lost(EndWithoutDisplay);
    install.hab = WinInitialize(0);
    install.hmq = WinCreateMsgQueue(install.hab, 0);
    RegisterInstallerResources();
    SetMessageBoxContext(installMessageBoxes);
    if (!WinRegisterClass(install.hab, INSTALL_CLASS, InstallWndProc, CS_SIZEREDRAW, 0)) return FALSE;
    if (!WinRegisterClass(install.hab, PROGRESS_CLASS, ProgressWndProc, CS_SIZEREDRAW, 0)) return FALSE;

    ULONG flags = installFrameFlags;
    HWND client = 0;
    install.hwndFrame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, INSTALL_CLASS, nullptr, WS_VISIBLE, NULLHANDLE, 0, &client);
    KeepRoomForTheLayout(install.hwndFrame);
    PlaceMainFrame(install.hwndFrame);
    return TRUE;
}

void PlaceMainFrame(HWND frame) {
    if (!frame) return;
    RECTL desktop{};
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    LONG W = desktop.xRight, H = desktop.yTop;
    WinSetWindowPos(frame, HWND_TOP, W / 8, H / 8, W - W / 4, H - H / 4,
                    SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
}

int RunInstaller() {
    if (!install.hwndFrame) return install.exitStatus;
    QMSG qmsg;
    while (WinGetMsg(install.hab, &qmsg, 0, 0, 0)) WinDispatchMsg(install.hab, &qmsg);
    // The window goes before the wait, so that a hung drive never keeps it
    // on the screen.
    BeginRemoval();
    WinDestroyWindow(install.hwndFrame);
    install.hwndFrame = 0;
    if (!FinishRemoval()) install.exitStatus = 1;
    // Said once: a display lost from here on has nothing more to add.
    crt_at_display_lost(nullptr);
    return install.exitStatus;
}
