// Drawing the gauge rows: one row per surveyed drive, from the top of the
// client window down, and the white strip below the last one.
#pragma once

#include "doscalls.h"
#include "pmgpi.h"
#include "settings.h"

// What one pass keeps between its rows.
struct GaugePass {
    LONG lineHeight;
    POINTL origin;  // baseline start of the next row
    LONG maxAscender;
    LONG underscorePosition;
};

// Sum of the font's advance widths of the text's characters.
LONG TextWidth(HPS hps, const char* text);

void BeginGaugePass(HPS hps, SHORT clientHeight, GaugePass& pass);
void DrawDriveRow(HPS hps, const MonitorSettings& settings, int drive, const FSINFO& volume, ULONG freeK,
                  ULONG minimumK, ULONG totalK, POINTL origin, SHORT clientWidth);
void NextGaugeRow(GaugePass& pass);
void EraseBelowRows(HPS hps, const GaugePass& pass, SHORT clientWidth);
