// orvmon --check and --list as a script, cron or a systemd timer runs them:
// the real program on no display, with a drive map, a profile and a
// session bus of the test's own.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <fstream>
#include <sstream>

#include "../monitor/notification_service.h"
#include "fault_fs.h"
#include "orvmon_run.h"

using namespace reliability;

namespace {

// Bit 0 stands for A:, so D: is bit 3 (value 8) and D << 1 is E: (16). The same number 3 indexes
// minimumFreeK.
constexpr ULONG D = 1u << 3;

// Gives the first line that begins with start, or "" when there is none; rfind with position 0 can
// match only at the line's beginning.
std::string LineOf(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

// Splits on runs of blanks, so column padding does not matter. A path with a space in it would
// count as several words.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

class OrvmonCheck : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so every test starts with its own
    // scratch directory, this map and a 1 K minimum on D:.
    void SetUp() override {
        fs::create_directories(data());
        std::ofstream(run.drive_map()) << "D: dir " << data().string() << "\n";
        run.store(OrvmonRun::Watching(D));
    }
    fs::path data() const { return run.dir() / "data"; }
    // D: with a minimum just under its size: low on any file system.
    void make_d_low() {
        // f_blocks counts units of f_frsize, not of f_bsize. The cast makes the product 64 bits
        // wide before it is brought down to K.
        struct statvfs st;
        ASSERT_EQ(statvfs(data().c_str(), &st), 0);
        uint64_t totalK = uint64_t(st.f_blocks) * st.f_frsize / 1024;
        // Minimums are stored in K as a ULONG, so the limit is just under 4 TiB. GTEST_SKIP leaves
        // only this helper, which is why the callers ask IsSkipped() afterwards.
        if (totalK > 0xFFFFFFFFull)
            GTEST_SKIP() << "the temporary folder's file system is larger than a minimum can be";
        MonitorSettings s = OrvmonRun::Watching(D);
        // All but 1 MiB of the drive is demanded free: a total of 1,000,000 K gives a minimum of
        // 998,976 K, so anything over 1 MiB in use makes it low.
        s.minimumFreeK[3] = static_cast<ULONG>(totalK - 1024);
        run.store(s);
    }
    // "D: /path: " and the sizes, as --check prints a low drive.
    void expect_low_line(const std::string& out) {
        EXPECT_EQ(out.rfind("D: " + data().string() + ": ", 0), 0u) << out;
        EXPECT_NE(out.find(" free, minimum "), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }

    OrvmonRun run;
};

TEST_F(OrvmonCheck, ChecksTheWatchedDrivesWithoutADisplay) {
    // SetUp's 1 K minimum still holds here, so D: passes: status 0 and not a word on either
    // stream.
    OrvmonRun::Finished done = run.run({"--check"});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.out + done.err, "") << "the window system was never asked for";

    // An ASSERT inside the helper returns from the helper alone; this wrapper stops the test as
    // well. A skip is no failure, so it needs the check that follows.
    ASSERT_NO_FATAL_FAILURE(make_d_low());
    if (IsSkipped()) return;
    done = run.run({"--check"});
    EXPECT_EQ(done.status, 1) << done.err;
    expect_low_line(done.out);
    EXPECT_EQ(done.err, "");

    // Quiet drops the line but keeps the status, which is what a script tests.
    done = run.run({"--check", "--quiet"});
    EXPECT_EQ(done.status, 1);
    EXPECT_EQ(done.out + done.err, "");
}

TEST_F(OrvmonCheck, WritesMetricsForTheCollector) {
    ASSERT_NO_FATAL_FAILURE(make_d_low());
    if (IsSkipped()) return;
    fs::create_directories(run.dir() / "metrics");
    OrvmonRun::Finished done = run.run({"--check", "--textfile", (run.dir() / "metrics").string()});
    EXPECT_EQ(done.status, 1) << done.err;
    std::string metrics = read_bytes(run.dir() / "metrics/orvane.prom");
    // The newline belongs to the match, so the value must be exactly 1 and not just begin with it.
    EXPECT_NE(metrics.find("orvane_drive_low{letter=\"D\",label=\"DATA\",mountpoint=\"" + data().string() + "\"} 1\n"),
              std::string::npos) << metrics;
    // The leading newline ties the name to the start of a line, so a comment line that mentions
    // the metric cannot match.
    EXPECT_NE(metrics.find("\norvane_check_success 1\n"), std::string::npos) << metrics;

    // This directory is never created. D: is still low, yet the status is 2 and not 1: failing to
    // write outranks a low drive.
    done = run.run({"--check", "--textfile", (run.dir() / "none").string()});
    EXPECT_EQ(done.status, 2);
    EXPECT_NE(done.err.find("orvmon: cannot write the metrics: "), std::string::npos) << done.err;
}

TEST_F(OrvmonCheck, ListsEveryLetterForAPersonOrAScript) {
    OrvmonRun::Finished done = run.run({"--list"});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.out.rfind("DRIVE  LABEL", 0), 0u) << done.out;
    // The columns are as wide as this machine's drives make them.
    std::vector<std::string> d = Words(LineOf(done.out, "D:"));
    // Two words for letter and label, four for two sizes that depend on the machine, then the six
    // compared below: 12. The ASSERT also guards the iterator arithmetic against a missing line.
    ASSERT_EQ(d.size(), 12u) << done.out;  // each size a number and its unit
    EXPECT_EQ(std::vector<std::string>(d.begin(), d.begin() + 2), (std::vector<std::string>{"D:", "DATA"}));
    EXPECT_EQ(std::vector<std::string>(d.begin() + 6, d.end()),
              (std::vector<std::string>{"1", "KiB", "yes", "no", "folder", data().string()}))
        << done.out;
    // C: is listed although the map does not name it. Without such a line at(1) throws, which the
    // framework reports as a failure.
    EXPECT_EQ(Words(LineOf(done.out, "C:")).at(1), "HOME") << done.out;
    done = run.run({"--list", "--json"});
    EXPECT_EQ(done.status, 0) << done.err;
    // Only the start of D:'s object is compared, up to its state, so fields after that are not
    // checked here.
    EXPECT_NE(done.out.find("{\"letter\": \"D\", \"label\": \"DATA\", \"type\": \"folder\", \"path\": \"" +
                            data().string() + "\", \"state\": \"answered\""),
              std::string::npos) << done.out;
}

TEST_F(OrvmonCheck, WrongOptionsAreToldAndOpenNoWindow) {
    // The first element spells out its type because the loop's list type cannot be deduced from
    // bare inner braces.
    for (std::vector<std::string> args : {std::vector<std::string>{"--check", "--json"}, {"--json"}}) {
        OrvmonRun::Finished done = run.run(args);
        EXPECT_EQ(done.status, 2);
        EXPECT_EQ(done.err, "orvmon: --json goes with --list (see orvmon --help)\n");
    }
}

TEST_F(OrvmonCheck, NotifiesTheSessionOrSaysThereIsNone) {
    ASSERT_NO_FATAL_FAILURE(make_d_low());
    if (IsSkipped()) return;
    // run() removes the bus address and XDG_RUNTIME_DIR from the environment, so this first check
    // has no session bus to reach.
    OrvmonRun::Finished done = run.run({"--check", "--notify"});
    EXPECT_EQ(done.status, 1) << "the check's status, notified or not";
    expect_low_line(done.out);
    EXPECT_EQ(done.err.rfind("orvmon: no desktop notification: no session bus: ", 0), 0u) << done.err;

    if (!sdl_test::on_path("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    notice_test::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    // The service must be on the bus and ready before the program runs, or the notification would
    // find nobody to take it.
    notice_test::NotificationService service(bus.address());
    ASSERT_TRUE(service.ready());
    done = run.run({"--check", "--notify"}, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    EXPECT_EQ(done.status, 1);
    EXPECT_EQ(done.err, "");
    std::vector<notice_test::Received> got = service.received();
    ASSERT_EQ(got.size(), 1u);
    // The notification's body is the printed line without its newline, so the two outputs cannot
    // drift apart.
    EXPECT_EQ(got[0].body + "\n", done.out);
    EXPECT_EQ(got[0].summary.rfind("Remaining space on drive D is ", 0), 0u) << got[0].summary;
    // Urgency 2 is "critical" in the desktop notification standard.
    EXPECT_EQ(got[0].urgency, 2);
}

TEST_F(OrvmonCheck, ADriveThatHangsIsToldAndTheCheckEnds) {
    SKIP_WITHOUT_FUSE();
    FaultFs e(run.dir() / "e-backing", run.dir() / "e");
    ASSERT_TRUE(e.mounted()) << e.error();
    // Opening the map again truncates it, so D: has to be written once more beside E:.
    std::ofstream(run.drive_map()) << "D: dir " << data().string() << "\nE: " << e.mountpoint().string() << "\n";
    run.store(OrvmonRun::Watching(D | (D << 1)));
    ASSERT_TRUE(e.set("statfs hang"));
    OrvmonRun::Finished done = run.run({"--check"});
    // D: has room and prints nothing; the silent E: alone makes the status 2. A -1 would mean
    // run() had to kill the program after its minute.
    EXPECT_EQ(done.status, 2) << "-1: it did not end";
    EXPECT_EQ(done.err, "orvmon: E: " + e.mountpoint().string() + ": does not answer\n");
    EXPECT_EQ(done.out, "");
}

// Where udev makes no /dev/disk/by-label (a container, a minimal system),
// the label is read from the file system itself.
TEST_F(OrvmonCheck, ALoopMountedFileSystemShowsItsOwnLabel) {
    fs::path image = run.dir() / "disk.img", mountpoint = run.dir() / "mnt";
    fs::create_directories(mountpoint);
    // mkfs.ext4 often lives in an sbin directory that an ordinary user's PATH leaves out.
    std::string make = "PATH=$PATH:/usr/sbin:/sbin; truncate -s 4M '" + image.string() +
                       "' && mkfs.ext4 -q -L DATADISK '" + image.string() + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "mkfs.ext4 is not installed (package e2fsprogs)";
    // Empties the map SetUp wrote, so the file system has to be found through the mount table.
    std::ofstream(run.drive_map()) << "";
    // unshare gives the command a mount namespace of its own, so the mount goes away with it. The
    // word "sh" becomes $0, the image $1 and the mount point $2; after shift 2, "$@" is the
    // program and its arguments. Status 97 marks a refused mount, 127 a command that could not be
    // started.
    OrvmonRun::Finished done = run.run(
        {"--list"}, {},
        {"unshare", "-m", "sh", "-c", "mount -o loop,ro \"$1\" \"$2\" 2>&1 || exit 97; shift 2; exec \"$@\"", "sh",
         image.string(), mountpoint.string()});
    if (done.status == 97 || done.status == 127)
        GTEST_SKIP() << "loop mounts are not allowed here: " << done.out << done.err;
    EXPECT_EQ(done.status, 0) << done.err;
    std::istringstream lines(done.out);
    std::string found;
    for (std::string line; std::getline(lines, line);)
        if (line.ends_with("  mount   " + mountpoint.string())) found = line;
    EXPECT_NE(found.find("DATADISK"), std::string::npos) << done.out;
}

}  // namespace
