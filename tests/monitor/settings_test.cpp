/*
 * Checks how the monitor reads, judges and writes what it keeps in its profile, and how it finds
 * that profile. The settings tests set up the fake drives first, because a stored minimum is
 * judged against its drive's size, then write a raw PREFERENCE record and compare what
 * LoadSettings returns and prints to stderr. The window tests do the same with WINDOWSIZE and
 * MINIMIZED, passing placements between real frames. The tests work on the fixture's
 * monitor.profile, so a table-driven case rewrites its keys before the read.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "doscalls.h"
#include "monitor_fixture.h"

using namespace monitor_test;

namespace {

// Returns the whole file as raw bytes, so that two calls can show whether it changed in between. A
// file that cannot be opened gives an empty string.
std::string Slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Defaults take two steps: LoadSettings returns false because no record exists, and the caller
// then runs ApplyDefaultSettings. C: to G: are present, so bits 2 to 6 are set, 0x7C in all; A: is
// present too but left out. None of this may store a record, so the key must still be missing at
// the end.
TEST_F(MonitorTest, FirstRunDefaultsWatchEveryDriveButAAndBWithATenthOfItsSize) {
    drives->set('A', {1440 * KiB, 1000 * KiB, "FLOPPY"});
    drives->set('C', {20'971'520, 10 * MiB, "HOME"});
    drives->set('D', {5 * TiB, 1 * TiB, "BIG"});
    drives->set('E', {1 * GiB, 1 * GiB, "AWAY"});
    drives->set('F', {300 * TiB, 3 * TiB, "HUGE"});
    platform::dos::FakeDrive broken{1 * GiB, 1 * GiB, "BROKEN"};
    broken.failure = ERROR_NOT_READY;
    drives->set('G', broken);

    EXPECT_FALSE(LoadSettings(monitor.profile, "ORVMON.INI", monitor.settings));
    ApplyDefaultSettings(monitor.settings);
    const MonitorSettings& s = monitor.settings;
    EXPECT_EQ(s.driveMask, (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6));
    // 20,971,520 bytes / 10,240 is 2048: the one division takes the tenth and turns bytes into K.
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
    EXPECT_FALSE(PrfQueryProfileSize(monitor.profile, PROFILE_APP, "PREFERENCE", &size));
}

// What a short record lacks is the default, quietly: it was never stored
// out of range.
TEST_F(MonitorTest, ShortStoredRecordsGetTheColumnsTheyWereWrittenWithout) {
    drives->set('D', {100 * MiB, 50 * MiB, ""});
    struct Case {
        ULONG length;
        ULONG letter, label, interval, minimumD;  // as read back
    };
    // The lengths show where columns come in: 12 bytes reach the mask but not D:'s minimum, 100
    // add that minimum, 116 add the interval and the repeat flag, and the letter and label flags
    // both appear between 120 and 124. Without its stored minimum D: gets a tenth of 100 MiB,
    // 10,240 K.
    const Case cases[] = {{12, 1, 0, 1, 10240}, {100, 1, 0, 1, 777}, {116, 1, 0, 7, 777},
                          {120, 1, 0, 7, 777},  {124, 0, 1, 7, 777}, {136, 0, 1, 7, 777}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The interval and the three flags all differ from their defaults (7 against 1, 0 against
        // 1, 0 against 1, 1 against 0), so a column that was not read cannot pass for one that
        // was.
        MonitorSettings stored{};
        stored.driveMask = 0x1C;
        for (ULONG& m : stored.minimumFreeK) m = 1024;
        stored.minimumFreeK[3] = 777;
        stored.checkInterval = 7;
        stored.repeatAlarms = 0;
        stored.showDriveLetter = 0;
        stored.showVolumeLabel = 1;
        PrfWriteProfileData(monitor.profile, PROFILE_APP, "PREFERENCE", &stored, c.length);
        MonitorSettings read{};
        testing::internal::CaptureStderr();
        EXPECT_TRUE(LoadSettings(monitor.profile, "ORVMON.INI", read));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(read.driveMask, 0x1Cu);
        EXPECT_EQ(read.minimumFreeK[3], c.minimumD);
        EXPECT_EQ(read.checkInterval, c.interval);
        EXPECT_EQ(read.repeatAlarms, c.length > 112 ? 0u : 1u);
        EXPECT_EQ(read.showDriveLetter, c.letter);
        EXPECT_EQ(read.showVolumeLabel, c.label);
    }
}

// EffectiveInterval clamps the value in memory, so 61 gives 60. LoadSettings treats a stored 61
// differently and replaces it with the default 1; keep the two rules apart when changing either.
TEST_F(MonitorTest, DamagedIntervalIsTakenAsTheNearestOfOneAndSixty) {
    MonitorSettings s{};
    for (auto [stored, used] : {std::pair{0u, 1u}, {1u, 1u}, {7u, 7u}, {60u, 60u}, {61u, 60u}, {0xFFFFFFFFu, 60u}}) {
        s.checkInterval = stored;
        EXPECT_EQ(EffectiveInterval(s), used) << stored;
    }
}

// The drives the start-up read judges minimums by: C: small, D: 200 GiB (a
// tenth of it is above the usual limit), F: 5 TiB (more K than the record
// holds), E: lettered but not answering; no other letter is there.
constexpr ULONG defaultC = 2048, defaultD = 20971520, defaultF = 536870912, wholeD = 209715200;

// Has to run before LoadSettings, which judges the record by these drives. In K the sizes are
// 20,480 for C:, 209,715,200 for D: and 5,368,709,120 for F:, the last above the 4,294,967,295
// that a ULONG minimum can hold.
void SetJudgedDrives(platform::dos::FakeFsProvider& drives) {
    drives.set('C', {20 * MiB, 10 * MiB, "SMALL"});
    drives.set('D', {200 * GiB, 100 * GiB, "LARGE"});
    platform::dos::FakeDrive away{1 * GiB, 1 * GiB, "AWAY"};
    away.failure = ERROR_NOT_READY;
    drives.set('E', away);
    drives.set('F', {5 * TiB, 1 * TiB, "HUGE"});
}

// A record every dialog would accept, D: and F: at the defaults a first
// run gives them.
MonitorSettings Acceptable() {
    // Mask 0x3C is bits 2 to 5, C: to F:. C:'s 2000, the interval 5, repeat 0 and label 1 are
    // valid but not the defaults, so a needless fall back on a default shows in the comparison.
    MonitorSettings s{};
    s.driveMask = 0x3C;
    for (ULONG& m : s.minimumFreeK) m = 1024;
    s.minimumFreeK[2] = 2000;
    s.minimumFreeK[3] = defaultD;
    s.minimumFreeK[5] = defaultF;
    s.checkInterval = 5;
    s.repeatAlarms = 0;
    s.showDriveLetter = 1;
    s.showVolumeLabel = 1;
    return s;
}

// Puts the settings in one line of text, so that a failed EXPECT_EQ prints both sides in full. A
// new field has to be added here or it is not compared.
std::string Shown(const MonitorSettings& s) {
    std::string text = "mask " + std::to_string(s.driveMask) + ", interval " + std::to_string(s.checkInterval) +
                       ", flags " + std::to_string(s.repeatAlarms) + std::to_string(s.showDriveLetter) +
                       std::to_string(s.showVolumeLabel) + ", minimums";
    for (ULONG m : s.minimumFreeK) text += " " + std::to_string(m);
    return text;
}

// Each case edits Acceptable() twice: stored makes the record that goes into the profile, and
// taken turns that into what the read should give. LoadSettings still returns true, since bad
// values are replaced one by one and the rest of the record is kept.
TEST_F(MonitorTest, StoredValuesTheDialogsWouldRefuseAreReplacedAndToldInOneLine) {
    using Edit = std::function<void(MonitorSettings&)>;
    // Overwrites every byte of the record, so each ULONG becomes 0xFFFFFFFF or 0. The byte is
    // captured by copy because the edit runs after fill has returned.
    auto fill = [](unsigned char byte) { return [=](MonitorSettings& s) { std::memset(&s, byte, sizeof s); }; };
    auto none = [](MonitorSettings&) {};
    struct Case {
        const char* what;
        Edit stored;  // on an acceptable record
        Edit taken;   // on the stored one: what the read makes of it
        const char* told;
        ULONG length = sizeof(MonitorSettings);
    };
    // A minimum is valid from 1 K to 9,999,999 K, or to the drive's whole size where that is more:
    // D: may have 209,715,200 K but not one K above it. Without a known size there is no upper
    // limit, so 4,000,000,000 K stays on E: and G:. A refused minimum becomes a tenth of the
    // drive, or 1024 K when the size cannot be had.
    const Case cases[] = {
        {"all 0xFF", fill(0xFF),
         [](MonitorSettings& s) {
             // Seven values are out of range: the interval, which is named, then the mask, the
             // three flags and the minimums of C: and D:, which make the 6 more. The mask loses
             // bits 26 to 31 and keeps the rest.
             s.checkInterval = 1, s.repeatAlarms = 1, s.showDriveLetter = 1, s.showVolumeLabel = 0;
             s.driveMask = 0x03FFFFFF;
             // F: may have its whole size; E: and the absent letters cannot be judged.
             s.minimumFreeK[2] = defaultC, s.minimumFreeK[3] = defaultD;
         },
         "the check interval 4294967295 is out of range; using 1; "
         "6 more values in it are out of range too and are corrected likewise"},
        {"all 0", fill(0),
         [](MonitorSettings& s) {
             // Zero is valid for the mask and the flags, so they stay. The interval is named, and
             // the 26 minimums are the 26 more.
             s.checkInterval = 1;
             for (ULONG& m : s.minimumFreeK) m = 1024;
             s.minimumFreeK[2] = defaultC, s.minimumFreeK[3] = defaultD, s.minimumFreeK[5] = defaultF;
         },
         "the check interval 0 is out of range; using 1; "
         "26 more values in it are out of range too and are corrected likewise"},
        {"interval 0", [](MonitorSettings& s) { s.checkInterval = 0; }, [](MonitorSettings& s) { s.checkInterval = 1; },
         "the check interval 0 is out of range; using 1"},
        {"interval 61", [](MonitorSettings& s) { s.checkInterval = 61; },
         [](MonitorSettings& s) { s.checkInterval = 1; }, "the check interval 61 is out of range; using 1"},
        {"interval 60", [](MonitorSettings& s) { s.checkInterval = 60; }, none, ""},
        {"flags of 2", [](MonitorSettings& s) { s.repeatAlarms = s.showDriveLetter = s.showVolumeLabel = 2; },
         [](MonitorSettings& s) { s.repeatAlarms = 1, s.showDriveLetter = 1, s.showVolumeLabel = 0; },
         "the repeat alarms flag 2 is out of range; using 1; "
         "2 more values in it are out of range too and are corrected likewise"},
        {"drives past Z:", [](MonitorSettings& s) { s.driveMask |= 0xFC000000; },
         [](MonitorSettings& s) { s.driveMask = 0x3C; },
         "the drive mask 0xFC00003C is out of range; using 0x0000003C"},
        {"minimum 0 on a present drive", [](MonitorSettings& s) { s.minimumFreeK[2] = 0; },
         [](MonitorSettings& s) { s.minimumFreeK[2] = defaultC; },
         "the minimum of 0 K for C: is out of range; using 2048 K"},
        {"minimum 0 on a drive not answering", [](MonitorSettings& s) { s.minimumFreeK[4] = 0; },
         [](MonitorSettings& s) { s.minimumFreeK[4] = 1024; },
         "the minimum of 0 K for E: is out of range; using 1024 K"},
        {"the usual limit on a small drive", [](MonitorSettings& s) { s.minimumFreeK[2] = 9999999; }, none, ""},
        {"above it", [](MonitorSettings& s) { s.minimumFreeK[2] = 10000000; },
         [](MonitorSettings& s) { s.minimumFreeK[2] = defaultC; },
         "the minimum of 10000000 K for C: is out of range; using 2048 K"},
        {"a large drive's whole size", [](MonitorSettings& s) { s.minimumFreeK[3] = wholeD; }, none, ""},
        {"above it", [](MonitorSettings& s) { s.minimumFreeK[3] = wholeD + 1; },
         [](MonitorSettings& s) { s.minimumFreeK[3] = defaultD; },
         "the minimum of 209715201 K for D: is out of range; using 20971520 K"},
        {"above the limit on drives that cannot say their size",
         [](MonitorSettings& s) { s.minimumFreeK[4] = s.minimumFreeK[6] = 4000000000u; }, none, ""},
        {"a record of 120 bytes", [](MonitorSettings& s) { s.showDriveLetter = 0, s.showVolumeLabel = 1; },
         [](MonitorSettings& s) { s.showDriveLetter = 1, s.showVolumeLabel = 0; }, "", 120},
    };
    SetJudgedDrives(*drives);
    const std::string name = (dir / "ORVMON.INI").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MonitorSettings stored = Acceptable();
        c.stored(stored);
        ASSERT_TRUE(PrfWriteProfileData(monitor.profile, PROFILE_APP, "PREFERENCE", &stored, c.length));
        // Taken after the write and before the read, so that a difference found later can come
        // from LoadSettings alone.
        std::string file = Slurp(name);
        MonitorSettings expected = stored;
        c.taken(expected);

        MonitorSettings read{};
        testing::internal::CaptureStderr();
        EXPECT_TRUE(LoadSettings(monitor.profile, name, read));
        std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Shown(read), Shown(expected));
        EXPECT_EQ(told, *c.told ? "orvmon: " + name + ": PREFERENCE: " + c.told + "\n" : "");
        // Judged, not damaged: nothing is written or set aside until a save.
        EXPECT_EQ(Slurp(name), file);
        EXPECT_FALSE(std::filesystem::exists(name + ".bad"));
    }
}

// The profile's name is outside text: a name that could retitle the
// terminal or end the line reaches it escaped.
TEST_F(MonitorTest, TheProfilesNameInTheLineIsEscaped) {
    MonitorSettings stored = Acceptable();
    stored.checkInterval = 0;
    PrfWriteProfileData(monitor.profile, PROFILE_APP, "PREFERENCE", &stored, sizeof stored);
    MonitorSettings read{};
    testing::internal::CaptureStderr();
    // The name serves the message alone: the record comes from the open monitor.profile, though no
    // file of this name was made. ESC and BEL, which enclose a terminal's title command, and the
    // line feed must each come out as a backslash, an x and two hex digits.
    LoadSettings(monitor.profile, "/home/\x1b]0;owned\a\n/ORVMON.INI", read);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "orvmon: /home/\\x1b]0;owned\\x07\\x0a/ORVMON.INI: PREFERENCE: the check interval 0 is out of range; "
              "using 1\n");
}

TEST(ProgramDirectory, SplitsAtTheLastSeparatorAndKeepsIt) {
    EXPECT_EQ(ProgramDirectory("C:\\ORVMON\\ORVMON.EXE"), "C:\\ORVMON\\");
    EXPECT_EQ(ProgramDirectory("/opt/orvane/bin/orvmon"), "/opt/orvane/bin/");
    EXPECT_EQ(ProgramDirectory("orvmon"), "\\");
    EXPECT_EQ(ProgramDirectory("\\ORVMON.EXE"), "\\");  // a separator at index 0 does not count
    // The result is 402 characters long, so a buffer of a few hundred would cut it.
    std::string deep = "/" + std::string(400, 'd') + "/orvmon";
    EXPECT_EQ(ProgramDirectory(deep.c_str()), "/" + std::string(400, 'd') + "/");
}

// How sizes are shown has a key of its own: a profile of before it shows K,
// and the record under PREFERENCE is the same either way.
TEST_F(MonitorTest, SizeUnitsComeFromTheirOwnKeyAndAreKUnlessItSaysOtherwise) {
    struct Case {
        const char* stored;  // nullptr: no SIZEUNITS
        SizeUnits units;
        bool told;
    };
    const Case cases[] = {
        {nullptr, SizeUnits::kilobytes, false},
        {"0", SizeUnits::kilobytes, false},
        {"1", SizeUnits::readable, false},
        {"2", SizeUnits::kilobytes, true},
        {"MiB", SizeUnits::kilobytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        PrfWriteProfileString(monitor.profile, PROFILE_APP, "SIZEUNITS", c.stored);
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadSizeUnits(monitor.profile, "ORVMON.INI"), c.units);
        std::string told = testing::internal::GetCapturedStderr();
        if (c.told)
            EXPECT_EQ(told, std::string("orvmon: ORVMON.INI: SIZEUNITS: the value \"") + c.stored +
                                "\" is out of range; using 0\n");
        else
            EXPECT_EQ(told, "");
    }
    // The table ends on the invalid "MiB", so reading back readable proves that the write replaced
    // it. Kilobytes then has to be stored over readable, and cannot be seen merely because it is
    // the fallback.
    for (SizeUnits units : {SizeUnits::readable, SizeUnits::kilobytes}) {
        EXPECT_TRUE(WriteSizeUnits(monitor.profile, units));
        EXPECT_EQ(LoadSizeUnits(monitor.profile, "ORVMON.INI"), units);
    }
}

TEST_F(MonitorTest, SettingsAreBesideTheProgramUnlessTheSystemOwnsItsFolder) {
    // XDG_CONFIG_HOME must be set when this runs: the result of getenv goes straight into a path,
    // which cannot be made from a null pointer.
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
    // The profile stays beside the program in one case, the test's own existing folder. The folder
    // that was not created and the system folders lead to the user's own place, also when the path
    // climbs through ".." parts.
    for (const Case& c : cases) EXPECT_EQ(ProfilePath(c.program.c_str()), c.profile.string()) << c.program;
}

TEST_F(MonitorTest, WindowStateRoundTripsNormalMinimisedAndMaximised) {
    open_window();
    WinSetWindowPos(monitor.frame, 0, 120, 130, 300, 150, SWP_MOVE | SWP_SIZE);
    SaveWindowState(monitor.profile, monitor.frame);
    EXPECT_EQ(PrfQueryProfileInt(monitor.profile, PROFILE_APP, "MINIMIZED", -1), 0);

    // Minimised: only MINIMIZED changes, the normal placement stays stored.
    WinSetWindowPos(monitor.frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    SaveWindowState(monitor.profile, monitor.frame);
    EXPECT_EQ(PrfQueryProfileInt(monitor.profile, PROFILE_APP, "MINIMIZED", -1), 1);
    SWP stored;
    ULONG length = sizeof stored;
    ASSERT_TRUE(PrfQueryProfileData(monitor.profile, PROFILE_APP, "WINDOWSIZE", &stored, &length));
    // A placement is nine fields of 32 bits, and RestoreWindowState refuses any other length.
    EXPECT_EQ(length, 36u);
    EXPECT_EQ(stored.x, 120);
    EXPECT_EQ(stored.cx, 300);

    // The next start: the old placement behind a minimised window.
    HWND next = WinCreateWindow(HWND_DESKTOP, "MonitorTest", "Orvane", 0, 0, 0, 50, 50, 0, HWND_TOP, 1, nullptr,
                                nullptr);
    RestoreWindowState(monitor.profile, "ORVMON.INI", next);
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
    // Unlike minimising, maximising overwrites WINDOWSIZE: the record now holds the whole screen,
    // 1024 by 768.
    SaveWindowState(monitor.profile, next);
    HWND third = WinCreateWindow(HWND_DESKTOP, "MonitorTest", "Orvane", 0, 0, 0, 50, 50, 0, HWND_TOP, 1, nullptr,
                                 nullptr);
    RestoreWindowState(monitor.profile, "ORVMON.INI", third);
    WinQueryWindowPos(third, &swp);
    EXPECT_FALSE(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
    EXPECT_EQ(swp.cx, 1024);
    EXPECT_EQ(swp.cy, 768);
}

TEST_F(MonitorTest, NoStoredPlacementLeavesTheWindowWhereItIs) {
    open_window();
    // MINIMIZED counts only beside a stored WINDOWSIZE. There is none here, so the window is
    // neither minimised nor moved from the x it was opened at.
    PrfWriteProfileString(monitor.profile, PROFILE_APP, "MINIMIZED", "1");
    RestoreWindowState(monitor.profile, "ORVMON.INI", monitor.frame);
    SWP swp;
    WinQueryWindowPos(monitor.frame, &swp);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_EQ(swp.x, 50);
}

// A placement SaveWindowState could not have stored is no placement: the
// window keeps its own. Where a stored one lies and how large it is are the
// frame's to make fit, never the read's.
TEST_F(MonitorTest, AStoredPlacementItCouldNotHaveStoredIsIgnoredAndTold) {
    const std::string keeps = "; the window keeps its usual placement\n";
    struct Case {
        const char* what;
        ULONG length;
        ULONG fl;
        LONG x;
        const char* minimized;
        LONG placedX;  // 50: left where it was
        bool minimised;
        std::string told;
    };
    // The two keys fail differently. A bad MINIMIZED is read as 0 and the placement is still used.
    // A record of the wrong length or with refused flags drops the placement and the minimised
    // state with it, as in the short case, where MINIMIZED is 1 and the window stays normal.
    const Case cases[] = {
        {"shown", 36, SWP_SHOW, 120, "0", 120, false, ""},
        {"maximised when closed, minimised", 36, SWP_SHOW | SWP_MAXIMIZE, 120, "1", 120, true, ""},
        {"far off the screen", 36, SWP_SHOW, -5000, "0", -5000, false, ""},
        {"short", 20, SWP_SHOW, 120, "1", 50, false,
         "WINDOWSIZE: the record of 20 bytes is out of range (a placement has 36)" + keeps},
        {"long", 40, SWP_SHOW, 120, "0", 50, false,
         "WINDOWSIZE: the record of 40 bytes is out of range (a placement has 36)" + keeps},
        {"minimised, which is never stored", 36, SWP_SHOW | SWP_MINIMIZE, 120, "0", 50, false,
         "WINDOWSIZE: the flags 0x00000408 are out of range" + keeps},
        {"every flag", 36, 0xFFFFFFFF, 120, "0", 50, false, "WINDOWSIZE: the flags 0xFFFFFFFF are out of range" + keeps},
        {"MINIMIZED 7", 36, SWP_SHOW, 120, "7", 120, false, "MINIMIZED: the value \"7\" is out of range; using 0\n"},
        {"MINIMIZED -1", 36, SWP_SHOW, 120, "-1", 120, false, "MINIMIZED: the value \"-1\" is out of range; using 0\n"},
        {"both keys", 20, SWP_SHOW, 120, "2", 50, false,
         "MINIMIZED: the value \"2\" is out of range; using 0\n"
         "WINDOWSIZE: the record of 20 bytes is out of range (a placement has 36)" + keeps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // beyond follows the SWP so that the 40-byte case still reads inside the object. The SWP
        // is filled in its declared order: flags, height, width, y, x.
        struct {
            SWP swp;
            ULONG beyond;
        } record{{c.fl, 150, 300, 130, c.x, 0, 0, 0, 0}, 0};
        PrfWriteProfileData(monitor.profile, PROFILE_APP, "WINDOWSIZE", &record, c.length);
        PrfWriteProfileString(monitor.profile, PROFILE_APP, "MINIMIZED", c.minimized);
        HWND frame = WinCreateWindow(HWND_DESKTOP, "MonitorTest", "Orvane", WS_VISIBLE, 50, 50, 400, 200, 0, HWND_TOP,
                                     1, nullptr, nullptr);
        testing::internal::CaptureStderr();
        RestoreWindowState(monitor.profile, "ORVMON.INI", frame);
        std::string told = testing::internal::GetCapturedStderr();
        std::string expected;
        // Puts the program and profile name before each line of told. Each line must end in a
        // newline: without one find returns npos, end wraps to 0 and the loop does not finish.
        for (size_t at = 0; at < c.told.size();) {
            size_t end = c.told.find('\n', at) + 1;
            expected += "orvmon: ORVMON.INI: " + c.told.substr(at, end - at);
            at = end;
        }
        EXPECT_EQ(told, expected);
        SWP swp;
        WinQueryWindowPos(frame, &swp);
        EXPECT_EQ(bool(swp.fl & SWP_MINIMIZE), c.minimised);
        WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
        WinQueryWindowPos(frame, &swp);
        EXPECT_EQ(swp.x, c.placedX);
        // An x of 50 stands for a refused record, so the frame's own width of 400 is expected;
        // otherwise the record's 300 was used.
        EXPECT_EQ(swp.cx, c.placedX == 50 ? 400 : 300);
        WinDestroyWindow(frame);
    }
}

}  // namespace
