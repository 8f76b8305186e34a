// One survey pass over the drives A: to Z:, and the low-space alarm.
#pragma once

#include "pmwin.h"
#include "settings.h"

void SurveyDrives(HPS hps, const MonitorSettings& settings, SHORT clientWidth, SHORT clientHeight);
void RaiseLowSpaceAlarm(int drive, ULONG freeK);
void CountDownAlarms();
