// ShowMessageBox: a message of the program's own table in a box with the
// program's title and window id, or the error alarm when the message
// cannot be loaded.
#pragma once

#include "pmctl.h"

struct MessageBoxContext {
    PCSZ title;
    ULONG windowId;
};

// Each program sets its context once, at start-up.
void SetMessageBoxContext(const MessageBoxContext& context);

ULONG ShowMessageBox(HWND hwndOwner, ULONG idMessage, ULONG flStyle, BOOL fAlarm);
