// One survey pass over the drives A: to Z:, and the low-space alarm.
#pragma once

#include <cstdint>

#include "doscalls.h"
#include "drive_reading.h"
#include "pmwin.h"
#include "settings.h"

// The pass reads the record it is given, and hands it on to the alarm, so
// one pass never mixes two records. It draws only the rows that changed:
// whatever whitens the client first forgets what they showed.
void SurveyDrives(HPS hps, const MonitorSettings& settings, SHORT clientWidth, SHORT clientHeight);
void ForgetDrawnRows();
void RaiseLowSpaceAlarm(const MonitorSettings& settings, int drive, uint64_t freeK, SizeUnits units);
void CountDownAlarms();
