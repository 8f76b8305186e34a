// One survey pass over the drives A: to Z:, and the low-space alarm.
#pragma once

#include <cstdint>

#include "pmwin.h"
#include "settings.h"

// The pass reads the record it is given, and hands it on to the alarm, so
// one pass never mixes two records.
void SurveyDrives(HPS hps, const MonitorSettings& settings, SHORT clientWidth, SHORT clientHeight);
void RaiseLowSpaceAlarm(const MonitorSettings& settings, int drive, uint64_t freeK, SizeUnits units);
void CountDownAlarms();
