// Drawing the gauge rows: one row per surveyed drive, from the top of the
// client window down, and the white strip below the last one.
#pragma once

#include <array>

#include "doscalls.h"
#include "pmgpi.h"
#include "settings.h"
#include "texts.h"

// The font a pass draws in, as far as the rows' pels depend on it.
struct GaugeFont {
    std::array<CHAR, FACESIZE> face{};
    LONG emHeight = 0;
    LONG lineHeight = 0;
    bool operator==(const GaugeFont&) const = default;
};

// What one pass keeps between its rows.
struct GaugePass {
    LONG lineHeight;
    POINTL origin;  // baseline start of the next row
    LONG maxAscender;
    LONG underscorePosition;
    GaugeFont font;
    bool lastRowDrawn;  // the row above the next one was drawn by this pass
};

// Everything a row's pels are drawn from. A row whose inputs are those it
// was last drawn from is left as it is: drawing it again writes the same
// pels, and with 26 rows a second, that is most of what a tick costs.
struct GaugeRow {
    int drive = -1;  // none: nothing is known of what the row shows
    std::array<char, 12> label{};
    bool showDriveLetter = false;
    bool showVolumeLabel = false;
    uint64_t freeK = 0;
    ULONG minimumK = 0;
    uint64_t totalK = 0;
    LONG x = 0, y = 0;  // the baseline's start
    SHORT clientWidth = 0;
    int numberDigits = 0;
    SizeUnits units = SizeUnits::kilobytes;
    GaugeFont font;
    bool operator==(const GaugeRow&) const = default;
};

// The digits a number column needs for a drive of this many K. In K: ten,
// the column's classic width (up to 9.3 TiB), or more for a larger drive.
// Readable: four ("1023 MiB"), or more for a drive of 10000 TiB or more.
int NumberDigits(uint64_t totalK, SizeUnits units);

void BeginGaugePass(HPS hps, SHORT clientHeight, GaugePass& pass);
// The number column is measured as numberDigits 2s and a K, or with
// readable sizes, the 2s, a blank and the widest unit.
void DrawDriveRow(HPS hps, const GaugeRow& row);
// Draws the row unless `drawn`, what its place shows, is the same row.
void UpdateDriveRow(HPS hps, GaugePass& pass, const GaugeRow& row, GaugeRow& drawn);
void NextGaugeRow(GaugePass& pass);
void EraseBelowRows(HPS hps, const GaugePass& pass, SHORT clientWidth);
