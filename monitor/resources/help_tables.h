// The monitor's help table 150 and its subtables 151 to 154: which panel of
// ORVMON.HLP answers help in each window, menu item and control.
#pragma once

#include <span>

#include "pmhelp.h"

struct MonitorHelpSubTable {
    ULONG id;
    std::span<const HELPSUBITEM> items;
};

extern const std::span<const HELPITEM> monitorHelpTable;
extern const std::span<const MonitorHelpSubTable> monitorHelpSubTables;

// Registers the table and its subtables as the program's own resources.
void RegisterMonitorHelpTables();
