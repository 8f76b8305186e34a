// Drawing the gauge rows: one row per surveyed drive, from the top of the
// client window down, and the white strip below the last one.
#pragma once

#include "doscalls.h"
#include "pmgpi.h"
#include "settings.h"
#include "texts.h"

// What one pass keeps between its rows.
struct GaugePass {
    LONG lineHeight;
    POINTL origin;  // baseline start of the next row
    LONG maxAscender;
    LONG underscorePosition;
};

// The digits a number column needs for a drive of this many K. In K: ten,
// the column's classic width (up to 9.3 TiB), or more for a larger drive.
// Readable: four ("1023 MiB"), or more for a drive of 10000 TiB or more.
int NumberDigits(uint64_t totalK, SizeUnits units);

void BeginGaugePass(HPS hps, SHORT clientHeight, GaugePass& pass);
// The number column is measured as numberDigits 2s and a K, or with
// readable sizes, the 2s, a blank and the widest unit.
void DrawDriveRow(HPS hps, const MonitorSettings& settings, int drive, const FSINFO& volume, uint64_t freeK,
                  ULONG minimumK, uint64_t totalK, POINTL origin, SHORT clientWidth, int numberDigits,
                  SizeUnits units);
void NextGaugeRow(GaugePass& pass);
void EraseBelowRows(HPS hps, const GaugePass& pass, SHORT clientWidth);
