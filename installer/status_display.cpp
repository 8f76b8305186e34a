/*
 * Paints the status area in two passes, of which the heading must come first, because its yellow
 * fill covers the whole rectangle and would wipe out lines already drawn.
 */
#include "status_display.h"

#include <cstring>

#include "install_state.h"
#include "message_text.h"
#include "resources/installer_resources.h"
#include "status_lines.h"

namespace {

void FillBox(HPS hps, LONG color, LONG x0, LONG y0, LONG x1, LONG y1) {
    GpiSetColor(hps, color);
    POINTL from{x0, y0}, to{x1, y1};
    GpiSetCurrentPosition(hps, &from);
    GpiBox(hps, DRO_OUTLINEFILL, &to, 0, 0);
}

}  // namespace

void DrawStatusHeading(HPS hps, const FONTMETRICS& fm, const RECTL& status) {
    FillBox(hps, CLR_YELLOW, status.xLeft, status.yBottom, status.xRight, status.yTop);
    GpiSetColor(hps, CLR_BLACK);
    DrawMessageText(hps, status.xRight, status.yTop + fm.lMaxDescender + 1, MSG_PROGRESSTITLE, TRUE);
}

void DrawStatusLines(HPS hps, const FONTMETRICS& fm, const RECTL& status) {
    // A copy, so no line is drawn while the copy thread is storing it.
    CHAR lines[STATUS_LINES][CCHTEXT];
    ReadStatusLines(lines);
    LONG L = fm.lMaxBaselineExt, D = fm.lMaxDescender;
    for (int i = 1; i <= STATUS_LINES; ++i) {
        LONG y = status.yTop + D - i * L;
        FillBox(hps, CLR_YELLOW, 10, y - D, status.xRight, y - D + L - 1);
        GpiSetColor(hps, CLR_BLACK);
        POINTL at{10, y};
        const CHAR* line = lines[i - 1];
        GpiCharStringAt(hps, &at, static_cast<LONG>(strnlen(line, CCHTEXT)), line);
    }
}
