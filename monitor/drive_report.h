// The drives as the command line reports them: the watched ones for
// --check, every letter for --list. The same drive calls as the window's
// survey, and nothing of the window system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drive_reading.h"
#include "settings.h"

enum class DriveState {
    answered,
    away,    // lettered, but nothing is there now (no medium, no folder)
    silent,  // there, but gave no answer in time or cannot be read
};

struct DriveReport {
    int drive = 0;  // 0 = A:
    DriveState state = DriveState::away;
    ULONG kind = 0;         // DRIVE_MOUNT or DRIVE_FOLDER; 0 when not told
    std::string hostPath;   // what the letter stands for
    std::string label;      // host text; empty unless answered
    DriveReading reading;   // when answered
    uint64_t minimumK = 0;
    bool watched = false;
    bool low = false;       // answered, and below its minimum as the window's alarm counts it
};

// The drives of `drives` (bit n: A+n) that have a letter or are there now,
// in letter order.
std::vector<DriveReport> ReportDrives(const MonitorSettings& settings, ULONG drives);

// The settings as the window would start with them: its profile, else the
// defaults. FALSE, after a line on standard error, when the profile is
// there but cannot be read as one, so a check must not trust the defaults.
BOOL LoadCheckedSettings(const char* programPath, MonitorSettings& settings);

// "D:" and, where known, what it stands for: "D: /mnt/data".
std::string DriveName(const DriveReport& report);
// Readable, as the window's rows show sizes with KiB to TiB chosen.
std::string ReadableBytes(uint64_t bytes);
// Host text made well-formed UTF-8 for a format that needs it (JSON,
// Prometheus): each byte that starts no well-formed sequence becomes U+FFFD.
std::string WellFormedUtf8(std::string_view text);
