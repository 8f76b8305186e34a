/*
 * Draws message-table texts, loading each into a local buffer first.
 */
#include "message_text.h"

#include <cstring>

#include "install_state.h"

void DrawMessageText(HPS hps, LONG x, LONG y, ULONG idMessage, BOOL centre) {
    CHAR text[CCHTEXT];
    if (WinLoadMessage(install.hab, NULLHANDLE, idMessage, sizeof text, text) == 0) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
    }
    // Width 600 and a text 200 wide give 300 - 100 = 200.
    if (centre) x = x / 2 - TextWidth(hps, text) / 2;
    POINTL at{x, y};
    GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(text)), text);
}
