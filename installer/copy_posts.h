// How the copy thread talks to the main window: posts that must arrive, the
// fatal report, and the question handshake.
#pragma once

#include "pmwin.h"

// Posts until the queue takes it, sleeping 200 ms after each refusal, so a
// full queue delays the copy thread instead of losing the message. FALSE
// once the window is gone: nobody is left to take it.
BOOL PostUntilTaken(HWND hwnd, ULONG msg, MPARAM mp1);

// UM_FATALERROR with the message id; the caller then ends the copy thread.
void ReportFatal(ULONG idMessage);

// Shows the question in the main window's OK/Cancel box and waits, polling
// the answer cell once a second, for it to close. TRUE only for OK; a box
// that failed, or a main window that has gone, counts as a refusal.
BOOL AskUser(PCSZ question);
