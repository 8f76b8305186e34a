// The monitor's settings record and its profile: the start-up read, the
// defaults, the settings write, and the window placement.
#pragma once

#include <bit>
#include <string>

#include "pmwin.h"

// Stored whole, as it lies in memory, under PREFERENCE: 136 bytes of
// little-endian 32-bit words.
struct MonitorSettings {
    ULONG driveMask;         // bit n: drive A+n is watched
    ULONG minimumFreeK[26];  // alarm below this many K
    ULONG checkInterval;     // seconds between survey ticks
    ULONG repeatAlarms;
    ULONG showDriveLetter;
    ULONG showVolumeLabel;
    ULONG reserved[3];
};
static_assert(sizeof(MonitorSettings) == 136, "PREFERENCE is a stored record of 136 bytes");
static_assert(std::endian::native == std::endian::little, "the stored record is little-endian");

#define PROFILE_APP "Orvane"
#define PROFILE_FILE "ORVMON.INI"

// The directory of the program's file, with the separator it was split at:
// C:\ORVMON\ORVMON.EXE gives C:\ORVMON\ and /opt/orvane/orvmon gives
// /opt/orvane/. With no separator after the first character, a single \.
std::string ProgramDirectory(const char* programPath);

// Where the profile lives: the program directory, unless that cannot be
// written (a system-wide install), then the user's own settings directory.
std::string ProfilePath(const char* programPath);

// The start-up read: fills the record from PREFERENCE and returns whether
// the read succeeded. A record shorter than 124 bytes gets the letter
// column on and the label column off.
BOOL LoadSettings(HINI profile, MonitorSettings& settings);
void ApplyDefaultSettings(MonitorSettings& settings);
// FALSE when the profile could not be written; errno says why.
BOOL WriteSettings(HINI profile, const MonitorSettings& settings);

// The interval as the timer and the countdown use it: a damaged record's
// 0 or out-of-range value is taken as the nearest of 1 and 60.
ULONG EffectiveInterval(const MonitorSettings& settings);

void SaveWindowState(HINI profile, HWND frame);
void RestoreWindowState(HINI profile, HWND frame);
