#include "gauge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "sizes.h"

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

int NumberDigits(uint64_t totalK, SizeUnits units) {
    // Readable, the number is at most the drive's TiB: 1023.6 TiB is 1024.
    uint64_t largest = units == SizeUnits::readable ? (totalK >> 30) + 1 : totalK;
    int digits = 1;
    for (uint64_t k = largest; k >= 10; k /= 10) ++digits;
    return std::max(digits, units == SizeUnits::readable ? 4 : 10);
}

namespace {
void BoxFrom(HPS hps, LONG color, POINTL from, POINTL to) {
    GpiSetColor(hps, color);
    GpiSetCurrentPosition(hps, &from);
    GpiBox(hps, DRO_OUTLINEFILL, &to, 0, 0);
}

// The widest number column's text may show: the digits, and the K or the
// widest of the units.
LONG NumberWidth(HPS hps, int numberDigits, SizeUnits units) {
    std::string digits(static_cast<size_t>(std::clamp(numberDigits, 1, 20)), '2');
    if (units != SizeUnits::readable) return TextWidth(hps, (digits + "K").c_str());
    LONG widest = 0;
    for (const char* unit : {" KiB", " MiB", " GiB", " TiB"})
        widest = std::max(widest, TextWidth(hps, (digits + unit).c_str()));
    return widest;
}

// bw x part / whole, truncated: the product needs more than 64 bits for
// the largest drives.
LONG Share(LONG bw, uint64_t part, uint64_t whole) {
    return static_cast<LONG>(static_cast<unsigned __int128>(bw) * part / whole);
}
}  // namespace

void DrawDriveRow(HPS hps, const MonitorSettings& settings, int drive, const FSINFO& volume, uint64_t freeK,
                  ULONG minimumK, uint64_t totalK, POINTL origin, SHORT clientWidth, int numberDigits,
                  SizeUnits units) {
    const LONG x = origin.x, y = origin.y;
    // The number starts 10 pels into its column, so the column is those 10
    // pels and the widest number: the template alone cut off the end of
    // every number of ten digits.
    LONG wNum = 10 + NumberWidth(hps, numberDigits, units);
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
        // A drive of 0 K shows an empty bar with the tick just left of it.
        uint64_t t = totalK, f = std::min(freeK, totalK);
        LONG xU = t ? xL + Share(bw, t - f, t) : xL;
        uint64_t m = std::min<uint64_t>(minimumK, t);
        LONG xT = t ? xR - Share(bw, m, t) - 1 : xL - 1;
        // Red on [xL, xU), green on [xU, xR), neither on the tick's column,
        // so a pass that changes nothing writes no pel: boxes that overlapped
        // each other and the tick rewrote most of every bar each second, and
        // gave the host all of it to compare again.
        auto bar = [&](LONG color, LONG from, LONG to) {
            if (xT >= from && xT < to) {
                if (from < xT) BoxFrom(hps, color, {from, y}, {xT - 1, y + h / 2});
                if (xT + 1 < to) BoxFrom(hps, color, {xT + 1, y}, {to - 1, y + h / 2});
            } else if (from < to) {
                BoxFrom(hps, color, {from, y}, {to - 1, y + h / 2});
            }
        };
        bar(CLR_RED, xL, xU);
        bar(CLR_GREEN, xU, xR);
        GpiSetColor(hps, CLR_BLACK);
        POINTL tick{xT, y}, top{xT, y + h / 2};
        GpiSetCurrentPosition(hps, &tick);
        GpiLine(hps, &top);
    } else {
        // No room for a bar: the number column starts where the bar would.
        xR = xL;
    }
    BoxFrom(hps, CLR_WHITE, {xR, y}, {w, y + h - 1});

    std::string number = SizeText(freeK, units);
    GpiSetColor(hps, CLR_BLACK);
    POINTL numberAt{xR + 10, y};
    GpiCharStringAt(hps, &numberAt, static_cast<LONG>(number.size()), number.c_str());
}

void EraseBelowRows(HPS hps, const GaugePass& pass, SHORT clientWidth) {
    GpiSetColor(hps, CLR_WHITE);
    POINTL from{0, pass.origin.y + pass.maxAscender - pass.underscorePosition};
    POINTL to{clientWidth, 0};
    GpiSetCurrentPosition(hps, &from);
    GpiBox(hps, DRO_OUTLINEFILL, &to, 0, 0);
}
