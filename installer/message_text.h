// Texts of the message table drawn in the installer's windows.
#pragma once

#include "pmgpi.h"
#include "texts.h"

// Message idMessage at the baseline y, in the current colour. With centre
// set, x is the width of the area and the text is centred on half of it.
// A message the table lacks sounds the error alarm and draws nothing.
void DrawMessageText(HPS hps, LONG x, LONG y, ULONG idMessage, BOOL centre);
