// The status area of the main window: the heading over a yellow rectangle,
// and the five status lines in it.
#pragma once

#include "pmgpi.h"

// The whole status rectangle yellow, and MSG_PROGRESSTITLE centred above
// it, its descenders ending one pel above the yellow.
void DrawStatusHeading(HPS hps, const FONTMETRICS& fm, const RECTL& status);

// The five lines, oldest at the top, each on a yellow band of one character
// height from x = 10 to the rectangle's right edge; an empty line draws its
// band only.
void DrawStatusLines(HPS hps, const FONTMETRICS& fm, const RECTL& status);
