// The monitor's settings record and its profile: the start-up read, the
// defaults, the settings write, and the window placement.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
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
// one is stored. A record shorter than 124 bytes gets the letter column on
// and the label column off; any other value it does not hold whole is the
// default. A stored value the dialogs would not accept (see below) is
// replaced by its default, or for the drive mask loses its bits past Z:,
// and one line on standard error, naming profileName, tells the first of
// them and how many more. The profile itself is left as it is.
BOOL LoadSettings(HINI profile, const std::string& profileName, MonitorSettings& settings);
void ApplyDefaultSettings(MonitorSettings& settings);
// FALSE when the profile could not be written; errno says why.
BOOL WriteSettings(HINI profile, const MonitorSettings& settings);

// What the dialogs accept, and so what the start-up read keeps: an interval
// of 1 to 60 seconds, flags of 0 or 1, drives A: to Z:, and minimums from 1
// to LargestMinimumK of the drive's total.
inline constexpr ULONG shortestInterval = 1, longestInterval = 60;
inline constexpr ULONG allDrives = (1u << 26) - 1;
// Any drive may have a minimum up to usualLargestMinimumK, a larger one up
// to its whole size, as far as the record's 32 bits reach: the minimum a
// new drive starts with, a tenth of it, is above the usual limit for a
// drive over about 95 GiB.
inline constexpr ULONG usualLargestMinimumK = 9999999;
ULONG LargestMinimumK(uint64_t totalK);

// How sizes are shown, a choice of Preferences: in K, as the rows always
// showed them, or each in the binary unit that suits it (KiB, MiB, GiB,
// TiB). Kept under a key of its own, SIZEUNITS, as "0" or "1", so that
// PREFERENCE stays the record it always was and an older profile, which
// has no SIZEUNITS, shows K.
enum class SizeUnits : ULONG { kilobytes = 0, readable = 1 };
// K when the key is missing; any value but "0" or "1" is taken as "0", and
// a line on standard error names the key and profileName.
SizeUnits LoadSizeUnits(HINI profile, const std::string& profileName);
// FALSE when the profile could not be written; errno says why.
BOOL WriteSizeUnits(HINI profile, SizeUnits units);

// A drive's size in K, or nothing when it is not there or does not answer.
std::optional<uint64_t> DriveTotalK(int drive);

// The interval as the timer and the countdown use it: a damaged record's
// 0 or out-of-range value is taken as the nearest of 1 and 60.
ULONG EffectiveInterval(const MonitorSettings& settings);

void SaveWindowState(HINI profile, HWND frame);
// The placement SaveWindowState stored, if it is one it could have stored;
// otherwise the window keeps the one it has, and a line on standard error
// names the key and profileName. MINIMIZED other than 0 or 1 is taken as 0.
void RestoreWindowState(HINI profile, const std::string& profileName, HWND frame);
