#include "settings.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>

#include "crt.h"
#include "doscalls.h"
#include "pmprf.h"

namespace {

// A record stored before the two column flags existed ends here.
constexpr ULONG withColumnFlags = offsetof(MonitorSettings, reserved);
// What WinQueryWindowPos reports of a window that is not minimised, the
// only kind SaveWindowState stores.
constexpr ULONG storedPlacementFlags = SWP_SHOW | SWP_HIDE | SWP_MAXIMIZE;

// A drive's size in K; its byte count can need 80 bits.
uint64_t TotalK(const FSALLOCATE& fsa) {
    unsigned __int128 k = static_cast<unsigned __int128>(fsa.cSectorUnit) * fsa.cUnit * fsa.cbSector / 1024;
    return static_cast<uint64_t>(std::min<unsigned __int128>(k, UINT64_MAX));
}

// Every drive there now but A: and B:.
ULONG DefaultDriveMask() {
    ULONG current = 0, logical = 0;
    DosQueryCurrentDisk(&current, &logical);
    return logical & ~0x3u;
}

// A tenth of a drive watched by default, as far as the record's 32 bits
// reach; 1024 K for one that is not, or does not answer.
ULONG DefaultMinimumK(bool watchedByDefault, std::optional<uint64_t> totalK) {
    if (!watchedByDefault || !totalK) return 1024;
    return static_cast<ULONG>(std::min<uint64_t>(*totalK / 10, 0xFFFFFFFFu));
}

// The values that need no drive to be asked.
void ApplyDefaultPreferences(MonitorSettings& settings) {
    settings.checkInterval = 1;
    settings.repeatAlarms = 1;
    settings.showDriveLetter = 1;
    settings.showVolumeLabel = 0;
    std::fill(std::begin(settings.reserved), std::end(settings.reserved), 0);
}

// A key's out-of-range values, told in one line at most: the first of them
// and how many more.
class OutOfRange {
public:
    void Add(std::string what) {
        if (first_.empty()) first_ = std::move(what);
        else ++more_;
    }
    void Tell(const std::string& profileName, PCSZ key) const {
        if (first_.empty()) return;
        std::string line = first_;
        if (more_ == 1) line += "; 1 more value in it is out of range too and is corrected likewise";
        if (more_ > 1)
            line += "; " + std::to_string(more_) + " more values in it are out of range too and are corrected likewise";
        std::fprintf(stderr, "orvmon: %s: %s: %s\n", crt_printable(profileName, CRT_PRINTABLE_MOST).c_str(), key,
                     line.c_str());
    }

private:
    std::string first_;
    int more_ = 0;
};

void Replace(ULONG& value, ULONG by, const std::string& what, OutOfRange& told) {
    told.Add(what + " " + std::to_string(value) + " is out of range; using " + std::to_string(by));
    value = by;
}

std::string Hex(ULONG value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// In the order the dialogs show them: Preferences, then Drive limits.
void BoundSettings(MonitorSettings& s, OutOfRange& told) {
    MonitorSettings defaults{};
    ApplyDefaultPreferences(defaults);
    if (s.checkInterval < shortestInterval || s.checkInterval > longestInterval)
        Replace(s.checkInterval, defaults.checkInterval, "the check interval", told);
    if (s.repeatAlarms > 1) Replace(s.repeatAlarms, defaults.repeatAlarms, "the repeat alarms flag", told);
    if (s.showDriveLetter > 1) Replace(s.showDriveLetter, defaults.showDriveLetter, "the drive letter flag", told);
    if (s.showVolumeLabel > 1) Replace(s.showVolumeLabel, defaults.showVolumeLabel, "the volume label flag", told);
    if (s.driveMask & ~allDrives) {
        told.Add("the drive mask " + Hex(s.driveMask) + " is out of range; using " + Hex(s.driveMask & allDrives));
        s.driveMask &= allDrives;
    }
    std::optional<ULONG> defaultMask;  // asked only when a default is needed
    for (int n = 0; n < 26; ++n) {
        ULONG& minimum = s.minimumFreeK[n];
        if (minimum != 0 && minimum <= usualLargestMinimumK) continue;
        std::optional<uint64_t> totalK = DriveTotalK(n);
        // A drive that does not answer now cannot say how large it is.
        if (minimum != 0 && (!totalK || minimum <= LargestMinimumK(*totalK))) continue;
        if (!defaultMask) defaultMask = DefaultDriveMask();
        ULONG by = DefaultMinimumK((*defaultMask >> n) & 1, totalK);
        told.Add("the minimum of " + std::to_string(minimum) + " K for " + static_cast<char>('A' + n) +
                 ": is out of range; using " + std::to_string(by) + " K");
        minimum = by;
    }
}

}  // namespace

std::string ProgramDirectory(const char* programPath) {
    std::string path = programPath ? programPath : "";
    // The last separator at index 1 or more: on this system the program's
    // own path is a host path with '/', and a DOS path uses '\'.
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos || cut < 1) return "\\";
    return path.substr(0, cut + 1);
}

std::string ProfilePath(const char* programPath) {
    std::string dir = ProgramDirectory(programPath);
    if (!crt_dir_writable(dir.c_str())) {
        char settings[CRT_PATH_MAX];
        if (crt_user_settings_dir(settings, sizeof settings)) dir = std::string(settings) + "/";
    }
    return dir + PROFILE_FILE;
}

BOOL LoadSettings(HINI profile, const std::string& profileName, MonitorSettings& settings) {
    MonitorSettings stored;
    ULONG length = sizeof stored;
    if (!PrfQueryProfileData(profile, PROFILE_APP, "PREFERENCE", &stored, &length)) return FALSE;
    MonitorSettings read{};
    // Only a record too short to hold every minimum needs the drives asked.
    if (length < offsetof(MonitorSettings, checkInterval)) ApplyDefaultSettings(read);
    else ApplyDefaultPreferences(read);
    std::memcpy(&read, &stored, length / sizeof(ULONG) * sizeof(ULONG));
    // Completed with the columns as they were when it was stored.
    if (length < withColumnFlags) {
        read.showDriveLetter = 1;
        read.showVolumeLabel = 0;
    }
    OutOfRange told;
    BoundSettings(read, told);
    told.Tell(profileName, "PREFERENCE");
    settings = read;
    return TRUE;
}

void ApplyDefaultSettings(MonitorSettings& settings) {
    ApplyDefaultPreferences(settings);
    settings.driveMask = DefaultDriveMask();
    for (int n = 0; n < 26; ++n) {
        bool watched = (settings.driveMask >> n) & 1;
        settings.minimumFreeK[n] = DefaultMinimumK(watched, watched ? DriveTotalK(n) : std::nullopt);
    }
}

std::optional<uint64_t> DriveTotalK(int drive) {
    FSALLOCATE fsa;
    if (DosQueryFSInfo(drive + 1, FSIL_ALLOC, &fsa, sizeof fsa) != 0) return std::nullopt;
    return TotalK(fsa);
}

ULONG LargestMinimumK(uint64_t totalK) {
    return static_cast<ULONG>(std::clamp<uint64_t>(totalK, usualLargestMinimumK, 0xFFFFFFFFu));
}

BOOL WriteSettings(HINI profile, const MonitorSettings& settings) {
    return PrfWriteProfileData(profile, PROFILE_APP, "PREFERENCE", const_cast<MonitorSettings*>(&settings),
                               sizeof settings);
}

SizeUnits LoadSizeUnits(HINI profile, const std::string& profileName) {
    CHAR text[64] = "";
    PrfQueryProfileString(profile, PROFILE_APP, "SIZEUNITS", "", text, sizeof text);
    std::string value = text;
    if (value.empty() || value == "0") return SizeUnits::kilobytes;
    if (value == "1") return SizeUnits::readable;
    OutOfRange told;
    told.Add("the value \"" + crt_printable(value, 40) + "\" is out of range; using 0");
    told.Tell(profileName, "SIZEUNITS");
    return SizeUnits::kilobytes;
}

BOOL WriteSizeUnits(HINI profile, SizeUnits units) {
    return PrfWriteProfileString(profile, PROFILE_APP, "SIZEUNITS", units == SizeUnits::readable ? "1" : "0");
}

ULONG EffectiveInterval(const MonitorSettings& settings) {
    return std::clamp<ULONG>(settings.checkInterval, 1, 60);
}

void SaveWindowState(HINI profile, HWND frame) {
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    if (swp.fl & SWP_MINIMIZE) {
        // WINDOWSIZE keeps the last placement in which the window was not
        // minimised.
        PrfWriteProfileString(profile, PROFILE_APP, "MINIMIZED", "1");
        return;
    }
    PrfWriteProfileData(profile, PROFILE_APP, "WINDOWSIZE", &swp, sizeof swp);
    PrfWriteProfileString(profile, PROFILE_APP, "MINIMIZED", "0");
}

void RestoreWindowState(HINI profile, const std::string& profileName, HWND frame) {
    LONG minimized = PrfQueryProfileInt(profile, PROFILE_APP, "MINIMIZED", 0);
    if (minimized != 0 && minimized != 1) {
        CHAR text[64] = "";
        PrfQueryProfileString(profile, PROFILE_APP, "MINIMIZED", "", text, sizeof text);
        OutOfRange told;
        told.Add("the value \"" + crt_printable(text, 40) + "\" is out of range; using 0");
        told.Tell(profileName, "MINIMIZED");
        minimized = 0;
    }

    SWP swp{};
    ULONG size = 0, length = sizeof swp;
    if (!PrfQueryProfileSize(profile, PROFILE_APP, "WINDOWSIZE", &size)) return;
    PrfQueryProfileData(profile, PROFILE_APP, "WINDOWSIZE", &swp, &length);
    std::string fault;
    if (size != sizeof swp || length != sizeof swp)
        fault = "the record of " + std::to_string(size) + " bytes is out of range (a placement has 36)";
    else if (swp.fl & ~storedPlacementFlags)
        fault = "the flags " + Hex(swp.fl) + " are out of range";
    if (!fault.empty()) {
        OutOfRange told;
        told.Add(fault + "; the window keeps its usual placement");
        told.Tell(profileName, "WINDOWSIZE");
        return;
    }
    // Its position and size are the frame's to make fit the screen.
    WinSetWindowPos(frame, 0, swp.x, swp.y, swp.cx, swp.cy, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    if (minimized) WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
}
