#include "progress_window.h"

#include <cstring>

#include "install_messages.h"
#include "install_state.h"
#include "message_text.h"

namespace {

LONG Mid() { return (install.progress.height - 1) / 2; }

void LineTo(HPS hps, LONG x, LONG y) {
    POINTL to{x, y};
    GpiLine(hps, &to);
}

void Outline(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1) {
    POINTL from{x0, y0}, to{x1, y1};
    GpiSetCurrentPosition(hps, &from);
    GpiBox(hps, DRO_OUTLINE, &to, 10, 10);
}

void Tick(HPS hps, LONG x) {
    POINTL from{x, Mid()};
    GpiSetCurrentPosition(hps, &from);
    LineTo(hps, x, Mid() + 6);
}

void Label(HPS hps, LONG x, PCSZ text) {
    POINTL at{x, Mid() - install.progress.fontMetrics.lMaxBaselineExt};
    GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(text)), text);
}

// Drawn over what is there: the percent only grows during an installation,
// so each fill covers the last.
void DrawFill(HWND hwnd) {
    HPS hps = WinGetPS(hwnd);
    POINTL from{8, Mid()};
    POINTL to{8 + (install.progress.width - 17) * install.progress.percent / 100, Mid() + 12};
    GpiSetCurrentPosition(hps, &from);
    GpiSetColor(hps, CLR_GREEN);
    GpiBox(hps, DRO_OUTLINEFILL, &to, 0, 0);
    WinReleasePS(hps);
}

// The inner ticks divide the span from 8 to cx - 9, while the fill measures
// the bar over cx - 17: at 400 pels the 25 % tick is at 105, its fill ends
// at 103.
void PaintProgress(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    GpiErase(hps);
    LONG cx = install.progress.width, cy = install.progress.height, mid = Mid();
    Outline(hps, 0, 0, cx - 1, cy - 1);
    Outline(hps, 4, 4, cx - 5, cy - 5);
    POINTL start{8, mid + 6};
    GpiSetCurrentPosition(hps, &start);
    LineTo(hps, 8, mid);
    LineTo(hps, cx - 9, mid);
    LineTo(hps, cx - 9, mid + 6);
    LONG x25 = (cx - 9) / 4 + 8, x50 = (cx - 9) / 2 + 8, x75 = ((cx - 9) * 3) / 4 + 8;
    Tick(hps, x25);
    Tick(hps, x50);
    Tick(hps, x75);
    Label(hps, 8, "0%");
    Label(hps, x25 - TextWidth(hps, "25%") / 2, "25%");
    Label(hps, x50 - TextWidth(hps, "50%") / 2, "50%");
    Label(hps, x75 - TextWidth(hps, "75%") / 2, "75%");
    Label(hps, cx - 8 - TextWidth(hps, "100%"), "100%");
    WinEndPaint(hps);
}

}  // namespace

MRESULT ProgressWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ProgressWindowState& progress = install.progress;
    switch (msg) {
    case WM_CREATE: {
        auto* cs = static_cast<PCREATESTRUCT>(PVOIDFROMMP(mp2));
        progress.width = static_cast<SHORT>(cs->cx);
        progress.height = static_cast<SHORT>(cs->cy);
        HPS hps = WinGetPS(hwnd);
        GpiQueryFontMetrics(hps, sizeof progress.fontMetrics, &progress.fontMetrics);
        WinReleasePS(hps);
        break;
    }
    case WM_SIZE:
        progress.width = static_cast<SHORT>(SHORT1FROMMP(mp2));
        progress.height = static_cast<SHORT>(SHORT2FROMMP(mp2));
        break;
    case WM_PAINT:
        PaintProgress(hwnd);
        DrawFill(hwnd);
        return nullptr;
    case UM_SETPERCENT: {
        LONG percent = static_cast<LONG>(LONGFROMMP(mp1));
        // A negative total gives negative percents: the bar never grows
        // leftwards over the outline.
        progress.percent = percent > 100 ? 100 : percent < 0 ? 0 : percent;
        DrawFill(hwnd);
        return nullptr;
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
