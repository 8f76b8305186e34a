#include "gauge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

LONG TextWidth(HPS hps, const char* text) {
    LONG widths[256];
    GpiQueryWidthTable(hps, 0, 256, widths);
    LONG sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) sum += widths[*p];
    return sum;
}

void BeginGaugePass(HPS hps, SHORT clientHeight, GaugePass& pass) {
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    pass.lineHeight = fm.lMaxBaselineExt;
    pass.maxAscender = fm.lMaxAscender;
    pass.underscorePosition = fm.lUnderscorePosition;
    pass.origin = {10, clientHeight - pass.lineHeight};
    // Every character on its own cell, so new text covers the old.
    GpiSetBackMix(hps, BM_OVERPAINT);
}

void NextGaugeRow(GaugePass& pass) { pass.origin.y -= pass.lineHeight; }

namespace {
void BoxFrom(HPS hps, LONG color, POINTL from, POINTL to) {
    GpiSetColor(hps, color);
    GpiSetCurrentPosition(hps, &from);
    GpiBox(hps, DRO_OUTLINEFILL, &to, 0, 0);
}
}  // namespace

void DrawDriveRow(HPS hps, const MonitorSettings& settings, int drive, const FSINFO& volume, ULONG freeK,
                  ULONG minimumK, ULONG totalK, POINTL origin, SHORT clientWidth) {
    const LONG x = origin.x, y = origin.y;
    LONG wNum = TextWidth(hps, "2222222222K");
    LONG wLetter = settings.showDriveLetter ? TextWidth(hps, "C: ") : 0;
    LONG wLabel = settings.showVolumeLabel ? TextWidth(hps, "  VOLUMEMMMM") : 0;

    char text[32] = "";
    if (settings.showDriveLetter) std::snprintf(text, sizeof text, "%c:", 'A' + drive);
    if (settings.showVolumeLabel) {
        char label[12];
        std::memcpy(label, volume.vol.szVolLabel, 11);
        label[11] = 0;
        std::strcat(text, "  ");
        std::strcat(text, label);
        std::strcat(text, " ");
    }

    LONG w = std::max<LONG>(clientWidth, 100);
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    LONG h = fm.lMaxBaselineExt;
    LONG bw = w - 10 - (wNum + wLetter + wLabel);

    GpiSetColor(hps, CLR_BLACK);
    POINTL at{x, y};
    GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(text)), text);

    LONG xL = x + wLetter + wLabel;
    LONG xR = xL + bw;
    if (bw > 0) {
        // The products need 64 bits for large drives; a drive of 0 K shows
        // an empty bar with the tick just left of it.
        uint64_t t = totalK, f = std::min(freeK, totalK);
        LONG xU = t ? xL + static_cast<LONG>(uint64_t(bw) * (t - f) / t) : xL;
        BoxFrom(hps, CLR_RED, {xL, y}, {xU, y + h / 2});
        BoxFrom(hps, CLR_GREEN, {xU, y + h / 2}, {xR, y});
        uint64_t m = std::min<uint64_t>(minimumK, t);
        LONG xT = t ? xR - static_cast<LONG>(uint64_t(bw) * m / t) - 1 : xL - 1;
        GpiSetColor(hps, CLR_BLACK);
        POINTL tick{xT, y}, top{xT, y + h / 2};
        GpiSetCurrentPosition(hps, &tick);
        GpiLine(hps, &top);
    } else {
        // No room for a bar: the number column starts where the bar would.
        xR = xL;
    }
    BoxFrom(hps, CLR_WHITE, {xR, y}, {w, y + h - 1});

    char number[16];
    // Unsigned: a drive with more than 2 TiB free must not read as negative.
    std::snprintf(number, sizeof number, "%uK", static_cast<unsigned>(freeK));
    GpiSetColor(hps, CLR_BLACK);
    POINTL numberAt{xR + 10, y};
    GpiCharStringAt(hps, &numberAt, static_cast<LONG>(std::strlen(number)), number);
}

void EraseBelowRows(HPS hps, const GaugePass& pass, SHORT clientWidth) {
    GpiSetColor(hps, CLR_WHITE);
    POINTL from{0, pass.origin.y + pass.maxAscender - pass.underscorePosition};
    POINTL to{clientWidth, 0};
    GpiSetCurrentPosition(hps, &from);
    GpiBox(hps, DRO_OUTLINEFILL, &to, 0, 0);
}
