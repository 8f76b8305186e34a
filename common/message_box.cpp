/*
 * Looks a message up by id and shows it in a box that takes its title and window id from one
 * shared context, blank and 0 until a program sets it.
 */
#include "message_box.h"

#include "pmgpi.h"

namespace {
MessageBoxContext boxContext = {"", 0};
}

void SetMessageBoxContext(const MessageBoxContext& context) { boxContext = context; }

ULONG ShowMessageBox(HWND hwndOwner, ULONG idMessage, ULONG flStyle, BOOL fAlarm) {
    CHAR text[80];
    // A caller that asked a yes/no question gets MBID_OK here, which is neither answer.
    if (WinLoadMessage(WinQueryAnchorBlock(hwndOwner), 0, idMessage, sizeof text, text) == 0) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return MBID_OK;
    }
    if (fAlarm) WinAlarm(HWND_DESKTOP, WA_ERROR);
    return WinMessageBox(HWND_DESKTOP, hwndOwner, text, boxContext.title, boxContext.windowId, flStyle);
}
