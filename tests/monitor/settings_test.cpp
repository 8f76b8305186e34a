/*
 * Checks what the monitor keeps between runs: its settings record, the drive limits used when none
 * is stored, where its profile lies, and its window placement. Settings cases write a PREFERENCE
 * record of a chosen length straight into the profile and read it back through LoadSettings.
 * Placement cases save from one window and restore into another, so nothing can come back except
 * through the profile. The fixture's monitor holds the profile handle, settings and frame that the
 * cases share, and its fake drives must be set before the defaults are worked out.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "monitor_fixture.h"

using namespace monitor_test;

namespace {

TEST_F(MonitorTest, FirstRunDefaultsWatchEveryDriveButAAndBWithATenthOfItsSize) {
    drives->set('A', {1440 * KiB, 1000 * KiB, "FLOPPY"});
    drives->set('C', {20'971'520, 10 * MiB, "HOME"});
    drives->set('D', {5 * TiB, 1 * TiB, "BIG"});
    drives->set('E', {1 * GiB, 1 * GiB, "AWAY"});
    drives->set('F', {300 * TiB, 3 * TiB, "HUGE"});
    platform::dos::FakeDrive broken{1 * GiB, 1 * GiB, "BROKEN"};
    broken.failure = ERROR_NOT_READY;
    drives->set('G', broken);

    // False means no record was stored, which is when the defaults are wanted. They are computed
    // from the drives as set above.
    EXPECT_FALSE(LoadSettings(monitor.profile, monitor.settings));
    ApplyDefaultSettings(monitor.settings);
    const MonitorSettings& s = monitor.settings;
    EXPECT_EQ(s.driveMask, (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6));
    // Sizes are in bytes and limits in K, so a tenth is size / 10240: 20,971,520 / 10240 = 2048. A
    // drive that gives no size, or is not watched, gets 1024.
    EXPECT_EQ(s.minimumFreeK[2], 2048u);
    EXPECT_EQ(s.minimumFreeK[3], static_cast<ULONG>(5 * TiB / 10240));
    EXPECT_EQ(s.minimumFreeK[5], 0xFFFFFFFFu);  // a tenth of 300 TiB is more K than 32 bits hold
    EXPECT_EQ(s.minimumFreeK[6], 1024u);  // watched, but its query fails
    EXPECT_EQ(s.minimumFreeK[0], 1024u);  // not watched
    EXPECT_EQ(s.minimumFreeK[25], 1024u);
    EXPECT_EQ(s.checkInterval, 1u);
    EXPECT_EQ(s.repeatAlarms, 1u);
    EXPECT_EQ(s.showDriveLetter, 1u);
    EXPECT_EQ(s.showVolumeLabel, 0u);
    ULONG size = 0;
    // Applying the defaults must not store them: the profile still has no PREFERENCE entry.
    EXPECT_FALSE(PrfQueryProfileSize(monitor.profile, PROFILE_APP, "PREFERENCE", &size));
}

TEST_F(MonitorTest, ShortStoredRecordsGetTheColumnsTheyWereWrittenWithout) {
    struct Case {
        ULONG length;
        ULONG letter, label;  // as read back
    };
    // Both columns are taken from the record only if both fit: at 120 bytes they still read as the
    // defaults 1 and 0, from 124 as the stored 0 and 1.
    const Case cases[] = {{116, 1, 0}, {120, 1, 0}, {124, 0, 1}, {136, 0, 1}};
    for (const Case& c : cases) {
        MonitorSettings stored{};
        stored.driveMask = 0x1C;
        stored.minimumFreeK[3] = 777;
        stored.checkInterval = 7;
        stored.repeatAlarms = 0;
        // The two columns hold the opposite of their defaults, so the value read back tells which
        // source it came from.
        stored.showDriveLetter = 0;
        stored.showVolumeLabel = 1;
        PrfWriteProfileData(monitor.profile, PROFILE_APP, "PREFERENCE", &stored, c.length);
        MonitorSettings read{};
        EXPECT_TRUE(LoadSettings(monitor.profile, read)) << c.length;
        EXPECT_EQ(read.driveMask, 0x1Cu) << c.length;
        EXPECT_EQ(read.minimumFreeK[3], 777u) << c.length;
        EXPECT_EQ(read.checkInterval, 7u) << c.length;
        EXPECT_EQ(read.showDriveLetter, c.letter) << c.length;
        EXPECT_EQ(read.showVolumeLabel, c.label) << c.length;
    }
}

TEST_F(MonitorTest, DamagedIntervalIsTakenAsTheNearestOfOneAndSixty) {
    MonitorSettings s{};
    for (auto [stored, used] : {std::pair{0u, 1u}, {1u, 1u}, {7u, 7u}, {60u, 60u}, {61u, 60u}, {0xFFFFFFFFu, 60u}}) {
        s.checkInterval = stored;
        EXPECT_EQ(EffectiveInterval(s), used) << stored;
    }
    // A record too short to hold the interval reads it as 0.
    MonitorSettings stored{};
    stored.checkInterval = 9;
    PrfWriteProfileData(monitor.profile, PROFILE_APP, "PREFERENCE", &stored, 100);
    MonitorSettings read{};
    LoadSettings(monitor.profile, read);
    // LoadSettings hands over the raw value; the limits of 1 and 60 are applied by
    // EffectiveInterval, at the point of use.
    EXPECT_EQ(read.checkInterval, 0u);
    EXPECT_EQ(EffectiveInterval(read), 1u);
}

TEST(ProgramDirectory, SplitsAtTheLastSeparatorAndKeepsIt) {
    EXPECT_EQ(ProgramDirectory("C:\\ORVMON\\ORVMON.EXE"), "C:\\ORVMON\\");
    EXPECT_EQ(ProgramDirectory("/opt/orvane/bin/orvmon"), "/opt/orvane/bin/");
    EXPECT_EQ(ProgramDirectory("orvmon"), "\\");
    EXPECT_EQ(ProgramDirectory("\\ORVMON.EXE"), "\\");  // a separator at index 0 does not count
    // A directory name of 400 characters must come back whole, not cut to a buffer's length.
    std::string deep = "/" + std::string(400, 'd') + "/orvmon";
    EXPECT_EQ(ProgramDirectory(deep.c_str()), "/" + std::string(400, 'd') + "/");
}

TEST_F(MonitorTest, SettingsAreBesideTheProgramUnlessTheSystemOwnsItsFolder) {
    // The variable must be set by now, as a path cannot be built from null. This is the fallback
    // when the program's directory is missing or belongs to the system, also when the system
    // directory is spelled through "..".
    std::filesystem::path own = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "orvane/ORVMON.INI";
    struct Case {
        std::string program;
        std::filesystem::path profile;
    } cases[] = {
        {(dir / "orvmon").string(), dir / "ORVMON.INI"},
        {(dir / "gone/orvmon").string(), own},
        // Installed by the package or by make install: even root, who may
        // write there, must leave nothing in them.
        {"/usr/bin/orvmon", own},
        {"/usr/local/bin/orvmon", own},
        {"/bin/orvmon", own},
        {(dir / "..").string() + "/../usr/bin/orvmon", own},
    };
    for (const Case& c : cases) EXPECT_EQ(ProfilePath(c.program.c_str()), c.profile.string()) << c.program;
}

TEST_F(MonitorTest, WindowStateRoundTripsNormalMinimisedAndMaximised) {
    open_window();
    WinSetWindowPos(monitor.frame, 0, 120, 130, 300, 150, SWP_MOVE | SWP_SIZE);
    SaveWindowState(monitor.profile, monitor.frame);
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(PrfQueryProfileInt(monitor.profile, PROFILE_APP, "MINIMIZED", -1), 0);

    // Minimised: only MINIMIZED changes, the normal placement stays stored.
    WinSetWindowPos(monitor.frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    SaveWindowState(monitor.profile, monitor.frame);
    EXPECT_EQ(PrfQueryProfileInt(monitor.profile, PROFILE_APP, "MINIMIZED", -1), 1);
    SWP stored;
    ULONG length = sizeof stored;
    ASSERT_TRUE(PrfQueryProfileData(monitor.profile, PROFILE_APP, "WINDOWSIZE", &stored, &length));
    // Nine 32-bit fields make 36 bytes; a change in this size would change the stored format.
    EXPECT_EQ(length, 36u);
    EXPECT_EQ(stored.x, 120);
    EXPECT_EQ(stored.cx, 300);

    // The next start: the old placement behind a minimised window.
    HWND next = WinCreateWindow(HWND_DESKTOP, "MonitorTest", "Orvane", 0, 0, 0, 50, 50, 0, HWND_TOP, 1, nullptr,
                                nullptr);
    RestoreWindowState(monitor.profile, next);
    SWP swp;
    WinQueryWindowPos(next, &swp);
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    WinSetWindowPos(next, 0, 0, 0, 0, 0, SWP_RESTORE);
    WinQueryWindowPos(next, &swp);
    EXPECT_EQ(swp.x, 120);
    EXPECT_EQ(swp.y, 130);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 150);

    // Maximised: the maximised rectangle is stored and comes back normal.
    WinSetWindowPos(next, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    // This save must also replace the MINIMIZED of 1 left by the earlier one, or the third window
    // would start minimised.
    SaveWindowState(monitor.profile, next);
    HWND third = WinCreateWindow(HWND_DESKTOP, "MonitorTest", "Orvane", 0, 0, 0, 50, 50, 0, HWND_TOP, 1, nullptr,
                                 nullptr);
    RestoreWindowState(monitor.profile, third);
    WinQueryWindowPos(third, &swp);
    EXPECT_FALSE(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
    EXPECT_EQ(swp.cx, 1024);
    EXPECT_EQ(swp.cy, 768);
}

TEST_F(MonitorTest, NoStoredPlacementLeavesTheWindowWhereItIs) {
    open_window();
    // MINIMIZED alone, without a WINDOWSIZE record, must have no effect.
    PrfWriteProfileString(monitor.profile, PROFILE_APP, "MINIMIZED", "1");
    RestoreWindowState(monitor.profile, monitor.frame);
    SWP swp;
    WinQueryWindowPos(monitor.frame, &swp);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_EQ(swp.x, 50);
}

}  // namespace
