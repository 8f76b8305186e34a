// The installer from start to end, in the order it must run; main() adds
// the window system's release and the exit.
#pragma once

#include "pmctl.h"

// The main frame's creation flags: title bar, system menu, sizing border,
// border and a window list entry.
inline constexpr ULONG installFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_BORDER | FCF_TASKLIST;

// Null when the installer can run from its own file, `host` on the host and
// `dos` as a DOS path; else why not, for a line on stderr. A \ in a host
// name would split it as a DOS path does, and the installer would read
// another directory's command file; a DOS path whose command file's name
// would not fit CCHPATH bytes would name none.
PCSZ UnusableProgramPath(PCSZ host, PCSZ dos);

// Everything up to the placed main window: the shared cells, the command
// file and source directory from the program's own path, the window system,
// the two classes, and the main window, whose creation runs the destination
// dialog and starts the copy thread. FALSE when a class cannot be
// registered: the program then ends with status 1 and no message.
// EndWithoutDisplay is made the process's last words for a display lost
// inside a window call, which ends the process before RunInstaller can.
BOOL StartInstaller(PCSZ programPath);

// The message loop, when the user accepted a destination, until WM_QUIT;
// then the window goes and the file of a copy cut short is removed, waited
// for at most removalWaitMs. The exit status: 1 when the installation
// failed or that file is still there (a line on stderr names it), else 0.
constexpr unsigned long removalWaitMs = 2000;
int RunInstaller();

// The end of RunInstaller without its windows: the removal and its line on
// stderr, in the same bounded time.
void EndWithoutDisplay();

// x = W / 8, y = H / 8, width W - W / 4, height H - H / 4 of the desktop.
void PlaceMainFrame(HWND frame);
