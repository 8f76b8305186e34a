/*
 * Builds the drive reports and the text helpers that the command line runs share.
 * LoadCheckedSettings supplies the settings, and ReportDrives joins them with each drive's mapping
 * and a fresh reading. The remaining functions turn names, sizes and foreign bytes into text fit
 * for output.
 */
#include "drive_report.h"

#include <cstdio>

#include "crt.h"
#include "doscalls.h"
#include "pmprf.h"
#include "sizes.h"

std::vector<DriveReport> ReportDrives(const MonitorSettings& settings, ULONG drives) {
    ULONG current = 0, logical = 0;
    DosQueryCurrentDisk(&current, &logical);
    std::vector<DriveReport> reports;
    for (int n = 0; n < 26; ++n) {
        if (!(drives & (1u << n))) continue;
        DriveReport r;
        r.drive = n;
        char path[CRT_PATH_MAX];
        bool mapped = DosQueryDriveMapping(n + 1, &r.kind, path, sizeof path) == NO_ERROR;
        if (mapped) r.hostPath = path;
        bool there = logical & (1u << n);
        // A letter is left out only when it has neither a mapping nor a place in the system's
        // drive map; a mapped drive that is not there is still reported, unread.
        if (!mapped && !there) continue;
        r.watched = settings.driveMask & (1u << n);
        r.minimumK = settings.minimumFreeK[n];
        if (there) r.state = ReadDrive(n, TRUE, r.reading) ? DriveState::answered : DriveState::silent;
        if (r.state == DriveState::answered) {
            // The label is taken by its stored length, not up to a terminator.
            r.label = crt_host_text(std::string(r.reading.volume.vol.szVolLabel, r.reading.volume.vol.cch));
            // Free space exactly equal to the minimum is not low.
            r.low = r.reading.freeK < r.minimumK;
        }
        reports.push_back(std::move(r));
    }
    return reports;
}

BOOL LoadCheckedSettings(const char* programPath, MonitorSettings& settings) {
    std::string path = ProfilePath(programPath);
    HINI profile = PrfOpenProfile(NULLHANDLE, path.c_str());
    if (!profile || !PrfQueryProfileReadable(profile)) {
        std::fprintf(stderr, "orvmon: cannot check: the profile %s cannot be read\n",
                     crt_printable(path, CRT_PRINTABLE_MOST).c_str());
        if (profile) PrfCloseProfile(profile);
        return FALSE;
    }
    // Only an unreadable profile ends the run; when LoadSettings returns false, the defaults are
    // used.
    if (!LoadSettings(profile, path, settings)) ApplyDefaultSettings(settings);
    PrfCloseProfile(profile);
    return TRUE;
}

std::string DriveName(const DriveReport& report) {
    std::string name = {static_cast<char>('A' + report.drive), ':'};
    if (!report.hostPath.empty()) name += " " + crt_printable(report.hostPath, CRT_PRINTABLE_MOST);
    return name;
}

std::string ReadableBytes(uint64_t bytes) {
    // Below 1 KiB the K would round away what little there is.
    if (bytes < 1024) return std::to_string(bytes) + " B";
    return SizeText(bytes / 1024, SizeUnits::readable);
}

// Copies valid sequences as they are and puts U+FFFD in place of each byte that starts none.
std::string WellFormedUtf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool good = length > 0 && i + length <= text.size();
        for (int k = 1; good && k < length; ++k) good = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (good && length > 1) {
            // Overlong forms, surrogates and values past U+10FFFF are no characters.
            uint32_t cp = c & (0x7F >> length);
            for (int k = 1; k < length; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            // The smallest code point that needs each length, indexed by length: C0 80 decodes to
            // 0, below 0x80, and is refused.
            static constexpr uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            good = cp >= least[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (!good) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken lead byte is
            // kept.
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}
