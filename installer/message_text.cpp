#include "message_text.h"

#include <cstring>

#include "install_state.h"

LONG StringWidth(HPS hps, PCSZ text) {
    // The original's table stopped at 127 and measured the rest from past
    // its end; the font has a width for every code point.
    LONG widths[256] = {};
    GpiQueryWidthTable(hps, 0, 256, widths);
    LONG width = 0;
    for (PCSZ p = text; *p; ++p) width += widths[static_cast<unsigned char>(*p)];
    return width;
}

void DrawMessageText(HPS hps, LONG x, LONG y, ULONG idMessage, BOOL centre) {
    CHAR text[CCHTEXT];
    if (WinLoadMessage(install.hab, NULLHANDLE, idMessage, sizeof text, text) == 0) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
    }
    if (centre) x = x / 2 - StringWidth(hps, text) / 2;
    POINTL at{x, y};
    GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(text)), text);
}
