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
    std::memcpy(pass.font.face.data(), fm.szFacename, FACESIZE);
    pass.font.emHeight = fm.lEmHeight;
    pass.font.lineHeight = fm.lMaxBaselineExt;
    pass.lastRowDrawn = false;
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

namespace {
// Where a row's columns lie.
struct RowColumns {
    LONG w, h, wLetter, wLabel, bw, xL, xR;
};

RowColumns ColumnsOf(HPS hps, const GaugeRow& row) {
    RowColumns c;
    // The number starts 10 pels into its column, so the column is those 10
    // pels and the widest number: the template alone cut off the end of
    // every number of ten digits.
    LONG wNum = 10 + NumberWidth(hps, row.numberDigits, row.units);
    c.wLetter = row.showDriveLetter ? TextWidth(hps, "C: ") : 0;
    c.wLabel = row.showVolumeLabel ? TextWidth(hps, "  VOLUMEMMMM") : 0;
    c.w = std::max<LONG>(row.clientWidth, 100);
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    c.h = fm.lMaxBaselineExt;
    c.bw = c.w - 10 - (wNum + c.wLetter + c.wLabel);
    c.xL = row.x + c.wLetter + c.wLabel;
    // No room for a bar: the number column starts where the bar would.
    c.xR = c.bw > 0 ? c.xL + c.bw : c.xL;
    return c;
}
}  // namespace

void DrawDriveRow(HPS hps, const GaugeRow& row) {
    const LONG x = row.x, y = row.y;
    const RowColumns c = ColumnsOf(hps, row);
    const LONG w = c.w, h = c.h, bw = c.bw, xL = c.xL, xR = c.xR;

    char text[32] = "";
    if (row.showDriveLetter) std::snprintf(text, sizeof text, "%c:", 'A' + row.drive);
    if (row.showVolumeLabel) {
        std::strcat(text, "  ");
        std::strcat(text, row.label.data());
        std::strcat(text, " ");
    }

    GpiSetColor(hps, CLR_BLACK);
    POINTL at{x, y};
    GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(text)), text);

    if (bw > 0) {
        // A drive of 0 K shows an empty bar with the tick just left of it.
        uint64_t t = row.totalK, f = std::min(row.freeK, row.totalK);
        LONG xU = t ? xL + Share(bw, t - f, t) : xL;
        uint64_t m = std::min<uint64_t>(row.minimumK, t);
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
    }
    BoxFrom(hps, CLR_WHITE, {xR, y}, {w, y + h - 1});

    std::string number = SizeText(row.freeK, row.units);
    GpiSetColor(hps, CLR_BLACK);
    POINTL numberAt{xR + 10, y};
    GpiCharStringAt(hps, &numberAt, static_cast<LONG>(number.size()), number.c_str());
}

void UpdateDriveRow(HPS hps, GaugePass& pass, const GaugeRow& row, GaugeRow& drawn) {
    bool aboveDrawn = pass.lastRowDrawn;
    pass.lastRowDrawn = !(row == drawn);
    if (pass.lastRowDrawn) {
        DrawDriveRow(hps, row);
        drawn = row;
        return;
    }
    // The text cells of the row above, drawn anew, reach below its baseline
    // over the top of this row's white box. A whole pass draws the box
    // after them and nothing else of this row lies there, so that strip is
    // whitened again, as the box would.
    LONG descender = pass.lineHeight - pass.maxAscender;
    if (!aboveDrawn || descender <= 0) return;
    RowColumns c = ColumnsOf(hps, row);
    BoxFrom(hps, CLR_WHITE, {c.xR, row.y + pass.maxAscender}, {c.w, row.y + c.h - 1});
}

void EraseBelowRows(HPS hps, const GaugePass& pass, SHORT clientWidth) {
    GpiSetColor(hps, CLR_WHITE);
    POINTL from{0, pass.origin.y + pass.maxAscender - pass.underscorePosition};
    POINTL to{clientWidth, 0};
    GpiSetCurrentPosition(hps, &from);
    GpiBox(hps, DRO_OUTLINEFILL, &to, 0, 0);
}
