// --check and --list in the process, on fake drives and a virtual clock,
// with no window system at all: no driver is ever installed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "run_options.h"
#include "command_runs.h"
#include "core/clock.h"
#include "core/driver.h"
#include "dos/fs_provider.h"
#include "dos/timed_probe.h"
#include "metrics.h"
#include "pmprf.h"

namespace {

namespace fs = std::filesystem;
constexpr uint64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;

// Builds the command line without parsing, so the tests of the runs do not depend on the tests of
// the options; everything but the run keeps its default.
CommandLine Asking(CommandRun run) {
    CommandLine line;
    line.run = run;
    return line;
}

// Calls the parser with an argument array as main gets it, the program's name first. The strings
// are taken by value, so the pointers into them hold for the whole call.
CommandLine Read(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("orvmon")};
    for (std::string& a : args) argv.push_back(a.data());
    return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

// An error does not reset the run: "--check --list" still reports check, the one given first. An
// option without the run it belongs to leaves the run at window and says which run it needs.
TEST(CommandLine, OptionsAreReadForTheirRunAndRefusedForAnother) {
    struct Case {
        std::vector<std::string> args;
        CommandRun run;
        std::string error;
    } cases[] = {
        {{}, CommandRun::window, ""},
        {{"somefile", "-x"}, CommandRun::window, ""},  // the window ignores what it does not know
        {{"--check"}, CommandRun::check, ""},
        {{"--quiet", "--check"}, CommandRun::check, ""},
        {{"--list", "--json", "--bytes"}, CommandRun::list, ""},
        {{"--check", "--list"}, CommandRun::check, "--check and --list go apart"},
        {{"--check", "--json"}, CommandRun::check, "--json goes with --list"},
        {{"--list", "--notify"}, CommandRun::list, "--notify goes with --check"},
        {{"--json"}, CommandRun::window, "--json goes with --list"},
        {{"--textfile=/x"}, CommandRun::window, "--textfile goes with --check"},
        {{"--check", "--textfile"}, CommandRun::check, "--textfile needs a folder"},
        {{"--check", "--textfile="}, CommandRun::check, "--textfile needs a folder"},
        {{"--check", "extra"}, CommandRun::check, "unknown option extra"},
        {{"--check", "--quiet=1"}, CommandRun::check, "unknown option --quiet=1"},
    };
    for (const Case& c : cases) {
        CommandLine line = Read(c.args);
        // Names the case in a failure message, as the table has no titles.
        std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(line.run, c.run) << shown;
        EXPECT_EQ(line.error, c.error) << shown;
    }
    // The folder may follow as an argument of its own or after an equals sign, and the options
    // behind it must still be read.
    CommandLine line = Read({"--check", "--textfile", "/srv/metrics", "--notify", "--quiet"});
    EXPECT_EQ(line.textfile, "/srv/metrics");
    EXPECT_TRUE(line.notify && line.quiet);
    EXPECT_EQ(Read({"--check", "--textfile=m"}).textfile, "m");
}

// A profile in a directory of the test's own, beside a program file that
// need not exist, and drives that answer on a virtual clock.
class CheckTest : public ::testing::Test {
protected:
    CheckTest() {
        auto c = std::make_unique<platform::VirtualClock>(true);
        // The clock is in place before this thread enters it and before any drive is asked, so
        // waiting for a hung drive takes virtual time only.
        platform::set_clock(std::move(c));
        platform::clock().enter_thread();
        platform::dos::set_fs_provider(drives);
        std::string tmpl = (fs::temp_directory_path() / "orvmon-check.XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        program = (dir / "orvmon").string();
        // Starts with nothing watched and 1 K as every minimum. A test adds the drives it needs
        // with watch(), and the untouched ones show up as "1 KiB" in the list.
        settings.driveMask = 0;
        settings.checkInterval = 1;
        settings.repeatAlarms = 1;
        settings.showDriveLetter = 1;
        for (ULONG& k : settings.minimumFreeK) k = 1;
    }
    ~CheckTest() override {
        // The order matters: hung queries are let go first, or waiting for the probes would never
        // end. The probes must be over before this thread leaves the clock and the real one takes
        // its place.
        drives->release_hangs();
        platform::dos::set_fs_provider(nullptr);
        platform::dos::wait_for_probes();
        platform::clock().leave_thread();
        platform::set_clock(platform::make_real_clock());
        EXPECT_EQ(platform::driver(), nullptr) << "a check must never start the window system";
        // Gives the owner full rights on the directory again, without which it could not be
        // emptied.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    void watch(char letter, uint64_t total, uint64_t free, ULONG minimumK, std::string label = "") {
        // The letter is in upper case and 32 more is its lower case in ASCII, so 'D' is mounted at
        // /mnt/d. Its bit in the mask counts from A: as 0, which makes it 1 << 3.
        drives->set(letter, {total, free, label, true, 0, false, "/mnt/" + std::string(1, char(letter + 32))});
        settings.driveMask |= 1u << (letter - 'A');
        settings.minimumFreeK[letter - 'A'] = minimumK;
    }
    // Writes the settings where the run will look for them, beside the program path it is given.
    void store() {
        HINI profile = PrfOpenProfile(0, (dir / "ORVMON.INI").c_str());
        ASSERT_TRUE(WriteSettings(profile, settings));
        PrfCloseProfile(profile);
    }
    // The status, with what went to standard output and error.
    int check(CommandLine line = Asking(CommandRun::check)) {
        // The profile is written anew before each run, so a test may change the settings between
        // two calls of check().
        store();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int status = line.run == CommandRun::list ? RunList(line, program.c_str()) : RunCheck(line, program.c_str());
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return status;
    }

    std::shared_ptr<platform::dos::FakeFsProvider> drives = std::make_shared<platform::dos::FakeFsProvider>();
    MonitorSettings settings{};
    fs::path dir;
    std::string program, out, err;
};

// The first run has nothing low and must be silent. Then D: and E: fall below their minimums and
// are told in letter order, while F: is kept out by the mask alone, since the fake drive exists
// and has just 1 K free.
TEST_F(CheckTest, PrintsEachLowWatchedDriveAndTellsByItsStatus) {
    watch('C', 10 * GiB, 5 * GiB, 1024);
    EXPECT_EQ(check(), checkAllClear);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");

    watch('D', 8 * GiB, 1288 * MiB, 2 * 1024 * 1024);  // 1.26 GiB free, minimum 2 GiB
    // 10 MiB are 10240 K, half of the 20480 K wanted.
    watch('E', 1 * GiB, 10 * MiB, 20 * 1024);
    drives->set('F', {1 * GiB, 1 * KiB});  // low, but not watched
    EXPECT_EQ(check(), checkLow);
    EXPECT_EQ(out, "D: /mnt/d: 1.26 GiB free, minimum 2.00 GiB\nE: /mnt/e: 10.0 MiB free, minimum 20.0 MiB\n");
    EXPECT_EQ(err, "");
}

TEST_F(CheckTest, TheMinimumCountsAsTheWindowsAlarmCountsIt) {
    // One K short of the minimum is low; the minimum itself is not.
    watch('D', 1 * GiB, 2048 * KiB, 2048);
    EXPECT_EQ(check(), checkAllClear);
    // Calling watch() again replaces the drive, so only the free space differs between the two
    // runs: 2048 K against 2048, then 2047 K.
    watch('D', 1 * GiB, 2047 * KiB, 2048);
    EXPECT_EQ(check(), checkLow);
}

// Three watched drives, each in another condition: C: has room, D: is low with 1 MiB against 1
// GiB, and E: hangs. The low drive goes to standard output and the silent one to standard error,
// so a reader of either stream is not misled by the other.
TEST_F(CheckTest, ADriveThatDoesNotAnswerFailsTheCheckWithinTheBudget) {
    watch('C', 10 * GiB, 5 * GiB, 1024);
    watch('D', 10 * GiB, 1 * MiB, 1024 * 1024);
    platform::dos::FakeDrive hung{10 * GiB, 5 * GiB, "NFS"};
    hung.hang = true;
    hung.mount_point = "/mnt/nfs";
    drives->set('E', hung);
    // Bit 4 is E:. It is set by hand because watch() would replace the hanging drive with one that
    // answers.
    settings.driveMask |= 1u << 4;
    platform::Millis before = platform::clock().now();
    EXPECT_EQ(check(), checkFailed) << "a drive that does not answer outweighs a low one";
    // Measured on the virtual clock, so the bound is on the time the check gave the drives, not on
    // how fast the machine runs.
    EXPECT_LE(platform::clock().now() - before, 2 * platform::dos::query_budget);
    EXPECT_EQ(out, "D: /mnt/d: 1.00 MiB free, minimum 1.00 GiB\n") << "the low drive is still told";
    EXPECT_EQ(err, "orvmon: E: /mnt/nfs: does not answer\n");
}

TEST_F(CheckTest, AnAwayDriveIsPassedOverButNoAnsweringDriveIsAnError) {
    watch('D', 10 * GiB, 1 * MiB, 1024);
    // The fourth member is false here, which makes the drive away although its sizes are still
    // filled in. It replaces the entry watch() made, while the mask bit stays.
    drives->set('D', {10 * GiB, 1 * MiB, "", false, 0, false, "/media/usb"});
    EXPECT_EQ(check(), checkFailed);
    EXPECT_EQ(err, "orvmon: no watched drive answers\n");
    // One answering drive is enough: D: is still watched and still away, yet the check now
    // succeeds.
    watch('C', 10 * GiB, 5 * GiB, 1024);
    EXPECT_EQ(check(), checkAllClear) << err;
    settings.driveMask = 0;
    EXPECT_EQ(check(), checkFailed) << "nothing watched is nothing checked";
}

TEST_F(CheckTest, AProfileThatCannotBeReadIsAnErrorNotTheDefaults) {
    watch('C', 10 * GiB, 5 * GiB, 1024);
    store();
    // Spoils the profile after it was stored. RunCheck is then called directly, because check()
    // would write a good one over it.
    std::ofstream(dir / "ORVMON.INI") << "this is no profile\n";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunCheck(Asking(CommandRun::check), program.c_str()), checkFailed);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot check: the profile"), std::string::npos);
    // No profile yet is the window's first start: its defaults are checked.
    fs::remove(dir / "ORVMON.INI");
    ::testing::internal::CaptureStdout();
    // C: is the only drive there is and half of its 10 GiB are free, so the default settings find
    // nothing low.
    EXPECT_EQ(RunCheck(Asking(CommandRun::check), program.c_str()), checkAllClear);
    ::testing::internal::GetCapturedStdout();
}

// One drive is low and one hangs, so an ordinary run would write to both streams. The status still
// has to tell, as it is all a quiet run leaves.
TEST_F(CheckTest, QuietPrintsNothingAtAll) {
    watch('D', 10 * GiB, 1 * MiB, 1024 * 1024);
    drives->set('E', {1, 1, "", true, 0, true, "/mnt/nfs"});
    settings.driveMask |= 1u << 4;
    // Its own descriptors go to /dev/null: keep the test's.
    int keptOut = dup(STDOUT_FILENO), keptErr = dup(STDERR_FILENO);
    CommandLine quiet = Asking(CommandRun::check);
    quiet.quiet = true;
    int status = check(quiet);
    // The descriptors are put back before anything is judged, so that a failed expectation can be
    // seen.
    dup2(keptOut, STDOUT_FILENO);
    dup2(keptErr, STDERR_FILENO);
    close(keptOut);
    close(keptErr);
    EXPECT_EQ(status, checkFailed);
    EXPECT_EQ(out + err, "");
}

// Covers the kinds of row: C: watched with room, D: watched and low, E: away, and F: there but not
// watched. An away drive shows its minimum but no sizes, as dashes in the table and as null in
// JSON.
TEST_F(CheckTest, ListShowsEveryLetterAlignedOrAsJson) {
    watch('C', 10 * GiB, 5 * GiB, 1024, "HOME");
    watch('D', 8 * GiB, 1 * MiB, 2 * 1024 * 1024, "DATA \"1\"");
    drives->set('E', {0, 0, "", false, 0, false, "/media/usb"});
    drives->set('F', {4 * GiB, 2 * GiB, "SPARE", true, 0, false, "/mnt/spare"});
    CommandLine list = Asking(CommandRun::list);
    // A list reports and does not judge: the status is 0 although D: is low and E: is away.
    EXPECT_EQ(check(list), 0);
    EXPECT_EQ(out,
              "DRIVE  LABEL         SIZE      FREE   MINIMUM  WATCHED  LOW   TYPE   PATH\n"
              "C:     HOME      10.0 GiB  5.00 GiB  1.00 MiB  yes      no    mount  /mnt/c\n"
              "D:     DATA \"1\"  8.00 GiB  1.00 MiB  2.00 GiB  yes      yes   mount  /mnt/d\n"
              "E:                      -         -     1 KiB  no       away  mount  /media/usb\n"
              "F:     SPARE     4.00 GiB  2.00 GiB     1 KiB  no       no    mount  /mnt/spare\n");
    // Sizes become plain byte counts: 10 GiB are 10737418240, and the minimum of 1024 K is
    // 1048576.
    list.bytes = true;
    check(list);
    EXPECT_NE(out.find("C:     HOME      10737418240  5368709120     1048576  yes"), std::string::npos) << out;
    // The bytes option is still set here. JSON gives its sizes in bytes, keeps the numbers
    // unquoted and escapes the quotes in the label of D:.
    list.json = true;
    check(list);
    EXPECT_EQ(out,
              "[\n"
              " {\"letter\": \"C\", \"label\": \"HOME\", \"type\": \"mount\", \"path\": \"/mnt/c\", \"state\": "
              "\"answered\", \"size_bytes\": 10737418240, \"free_bytes\": 5368709120, \"minimum_bytes\": 1048576, "
              "\"watched\": true, \"low\": false},\n"
              " {\"letter\": \"D\", \"label\": \"DATA \\\"1\\\"\", \"type\": \"mount\", \"path\": \"/mnt/d\", "
              "\"state\": \"answered\", \"size_bytes\": 8589934592, \"free_bytes\": 1048576, \"minimum_bytes\": "
              "2147483648, \"watched\": true, \"low\": true},\n"
              " {\"letter\": \"E\", \"label\": null, \"type\": \"mount\", \"path\": \"/media/usb\", \"state\": "
              "\"away\", \"size_bytes\": null, \"free_bytes\": null, \"minimum_bytes\": 1024, \"watched\": false, "
              "\"low\": null},\n"
              " {\"letter\": \"F\", \"label\": \"SPARE\", \"type\": \"mount\", \"path\": \"/mnt/spare\", \"state\": "
              "\"answered\", \"size_bytes\": 4294967296, \"free_bytes\": 2147483648, \"minimum_bytes\": 1024, "
              "\"watched\": false, \"low\": false}\n"
              "]\n");
}

// The bytes ef bf bd are U+FFFD, the replacement character. A sequence cut short gives one, while
// an overlong form or a surrogate gives one for each of its bytes: two for c0 80 and three for ed
// a0 80.
TEST(WellFormedUtf8, KeepsCharactersAndReplacesWhatIsNone) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xff", "\xef\xbf\xbd"},
        {"a\xc3", "a\xef\xbf\xbd"},                        // cut short
        {"\xc0\x80", "\xef\xbf\xbd\xef\xbf\xbd"},          // overlong NUL
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(WellFormedUtf8(c.in), c.out) << ::testing::PrintToString(c.in);
}

}  // namespace
