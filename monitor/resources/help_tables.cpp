/*
 * Maps windows, menu items and controls to numbered help panels. The main table pairs each window
 * with a subtable id and with the panel for the window as a whole; the subtables then pair single
 * items with panels of their own. RegisterMonitorHelpTables hands both levels to the platform,
 * linked only by those ids.
 */
#include "help_tables.h"

#include "monitor_resources.h"

namespace {

// Each second value needs its entry in subTables below. In Preferences, the interval field goes
// 400, 153, 2005, while the dialog as a whole has 2004.
constexpr HELPITEM helpTable[] = {
    {ID_MAIN, HELPSUBTABLE_MAIN, 2000},
    {DLG_DRIVELIMITS, HELPSUBTABLE_DRIVELIMITS, 2003},
    {DLG_PREFERENCES, HELPSUBTABLE_PREFERENCES, 2004},
    {DLG_ABOUT, HELPSUBTABLE_NOITEMS, 2020},
    {ID_LOWSPACEALARM, HELPSUBTABLE_NOITEMS, 2008},
    {ID_SAVEQUESTION, HELPSUBTABLE_NOITEMS, 2009},
};

// The menu items of the main window.
constexpr HELPSUBITEM mainItems[] = {
    {IDM_HELPCONTENTS, 2007}, {SC_HELPEXTENDED, 2012}, {SC_HELPINDEX, 2011}, {IDM_DRIVELIMITS, 2002},
    {IDM_PREFERENCES, 2001},  {IDM_HELPFORHELP, 2010}, {IDM_ABOUT, 2020},
};

// Help anywhere in Drive limits is the dialog's own.
constexpr std::span<const HELPSUBITEM> driveLimitsItems{};

constexpr HELPSUBITEM preferencesItems[] = {
    {DID_INTERVAL, 2005},
    {DID_REPEATALARMS, 2006},
    {DID_SHOWLETTER, 2022},
    {DID_SHOWLABEL, 2023},
    {DID_READABLESIZES, 2024},
};

// One empty list serves the About box and both message boxes.
constexpr std::span<const HELPSUBITEM> noItems{};

constexpr MonitorHelpSubTable subTables[] = {
    {HELPSUBTABLE_MAIN, mainItems},
    {HELPSUBTABLE_DRIVELIMITS, driveLimitsItems},
    {HELPSUBTABLE_PREFERENCES, preferencesItems},
    {HELPSUBTABLE_NOITEMS, noItems},
};

}  // namespace

const std::span<const HELPITEM> monitorHelpTable = helpTable;
const std::span<const MonitorHelpSubTable> monitorHelpSubTables = subTables;

void RegisterMonitorHelpTables() {
    PlatformRegisterHelpTable(HELPTABLE_MAIN, monitorHelpTable);
    for (const MonitorHelpSubTable& s : monitorHelpSubTables) PlatformRegisterHelpSubTable(s.id, s.items);
}
