// Texts of the message table drawn in the installer's windows, and the
// width they take.
#pragma once

#include "pmgpi.h"

// The sum of the advance widths of the text's characters in the
// presentation space's font, every one of the 256 code points from the
// same width table.
LONG StringWidth(HPS hps, PCSZ text);

// Message idMessage at the baseline y, in the current colour. With centre
// set, x is the width of the area and the text is centred on half of it.
// A message the table lacks sounds the error alarm and draws nothing.
void DrawMessageText(HPS hps, LONG x, LONG y, ULONG idMessage, BOOL centre);
