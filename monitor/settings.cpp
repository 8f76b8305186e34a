#include "settings.h"

#include <algorithm>
#include <cstring>

#include "crt.h"
#include "doscalls.h"
#include "pmprf.h"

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

BOOL LoadSettings(HINI profile, MonitorSettings& settings) {
    ULONG length = sizeof settings;
    BOOL loaded = PrfQueryProfileData(profile, PROFILE_APP, "PREFERENCE", &settings, &length);
    // A record stored before the two column flags existed is completed
    // with the columns as they were then.
    if (length < 124) {
        settings.showDriveLetter = 1;
        settings.showVolumeLabel = 0;
    }
    return loaded;
}

void ApplyDefaultSettings(MonitorSettings& settings) {
    settings.checkInterval = 1;
    settings.repeatAlarms = 1;
    settings.driveMask = 0;
    std::fill(std::begin(settings.reserved), std::end(settings.reserved), 0);
    ULONG current = 0, logical = 0;
    DosQueryCurrentDisk(&current, &logical);
    settings.driveMask = logical & ~0x3u;  // never A: and B: by default
    settings.showDriveLetter = 1;
    settings.showVolumeLabel = 0;
    for (int n = 0; n < 26; ++n) {
        FSALLOCATE fsa;
        if ((settings.driveMask & (1u << n)) && DosQueryFSInfo(n + 1, FSIL_ALLOC, &fsa, sizeof fsa) == 0) {
            // A tenth of the true size, whose byte count can need 80 bits;
            // the stored record holds at most 4294967295 K.
            unsigned __int128 bytes = static_cast<unsigned __int128>(fsa.cSectorUnit) * fsa.cUnit * fsa.cbSector;
            settings.minimumFreeK[n] = static_cast<ULONG>(std::min<unsigned __int128>(bytes / 10240, 0xFFFFFFFFu));
        } else {
            settings.minimumFreeK[n] = 1024;
        }
    }
}

BOOL WriteSettings(HINI profile, const MonitorSettings& settings) {
    return PrfWriteProfileData(profile, PROFILE_APP, "PREFERENCE", const_cast<MonitorSettings*>(&settings),
                               sizeof settings);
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

void RestoreWindowState(HINI profile, HWND frame) {
    SWP swp;
    ULONG length = sizeof swp;
    if (!PrfQueryProfileData(profile, PROFILE_APP, "WINDOWSIZE", &swp, &length)) return;
    LONG minimized = PrfQueryProfileInt(profile, PROFILE_APP, "MINIMIZED", 0);
    WinSetWindowPos(frame, 0, swp.x, swp.y, swp.cx, swp.cy, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    if (minimized) WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
}
