// What the main window does with the copy thread's messages, and the ways an
// installation ends. InstallWndProc calls these from its message switch.
#pragma once

#include "message_box.h"
#include "pmwin.h"

// ShowMessageBox's title and window id for the installer's boxes.
inline constexpr MessageBoxContext installMessageBoxes{"Install", 300};

// UM_BYTESCOPIED: counts the bytes and, once a total is known, posts the
// percent to the progress window whenever it changes.
void AddBytesCopied(ULONG count);
// UM_SETTOTAL: the total takes effect with the next UM_BYTESCOPIED.
void SetByteTotal(MPARAM total);
// UM_ASKUSER: the prompt in an OK/Cancel box; its result goes to the answer
// cell.
void AnswerQuestion(HWND hwnd);

// The endings: a box, then WM_QUIT for the message loop. A fatal error
// other than a refused disk prompt (MSG_CANCELED), and a copy thread that
// could not start, make the exit status 1, so a calling script sees the
// failure.
void EndInstallDone(HWND hwnd);
void EndFatalError(HWND hwnd, ULONG idMessage);
void EndCancelled(HWND hwnd);  // sets the cancel flag before the box
void EndCopyThreadNotStarted(HWND hwnd);
