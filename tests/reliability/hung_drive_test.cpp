// The drive calls with a real FUSE file system as drive D:, on the host's
// own mount table: a mount that hangs or fails costs that drive only, is
// asked once while it hangs, and comes back when it answers.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "../dos/dos_fixture.h"
#include "fault_fs.h"

using namespace platform::dos;
using namespace reliability;
using dos_test::TempDir;
using dos_test::VirtualTime;
using platform::Millis;
namespace fs = std::filesystem;

namespace {

constexpr ULONG bit(char letter) { return 1u << (letter - 'A'); }

class HungDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_FUSE();
        mount = std::make_unique<FaultFs>(dir.path() / "backing", mountpoint());
        ASSERT_TRUE(mount->mounted()) << mount->error();
        dos_test::write_file(dir / "drives", "D: " + mountpoint().string() + "\nE: dir " + (dir / "data") + "\n");
        std::filesystem::create_directories(dir / "data");
        std::filesystem::create_directories(dir / "home");
        set_fs_provider(make_host_fs_provider(dir / "by-label"));
        configure_drive_map({.map_file = dir / "drives", .mountinfo = "/proc/self/mountinfo", .home = dir / "home"});
    }
    void TearDown() override {
        time.clock().set_stuck(0);
        set_fs_provider(nullptr);
        configure_drive_map(settings_from_environment());
        // Before the clock goes: its workers must be back from the mount.
        mount.reset();
        wait_for_probes();
    }

    std::filesystem::path mountpoint() const { return dir.path() / "mnt"; }

    static ULONG present() {
        ULONG disk = 0, logical = 0;
        EXPECT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
        return logical;
    }
    static APIRET query(char letter, FSALLOCATE* out = nullptr) {
        FSALLOCATE a{};
        APIRET rc = DosQueryFSInfo(static_cast<ULONG>(letter - 'A' + 1), FSIL_ALLOC, &a, sizeof a);
        if (out) *out = a;
        return rc;
    }
    // The drive's call, once the mount holds it: it gives up at its budget.
    APIRET query_hung(char letter) {
        auto nudge = stuck_when_held(*mount, time.clock());
        Millis start = time.now();
        APIRET rc = query(letter);
        nudge.join();
        EXPECT_EQ(time.now() - start, query_budget) << "the call did not wait its budget, or waited longer";
        return rc;
    }
    long long calls() { return mount->count("statfs") + mount->count("getattr"); }
    // The clock first, so that it never runs ahead of a thread coming back.
    void heal(FaultFs& faults) {
        time.clock().set_stuck(0);
        faults.heal();
        wait_for_probes();
    }

    VirtualTime time;
    TempDir dir;
    std::unique_ptr<FaultFs> mount;
};

TEST_F(HungDriveTest, TheMountIsADriveWithTheSizeOfWhatItHolds) {
    EXPECT_EQ(present(), bit('C') | bit('D') | bit('E'));
    FSALLOCATE a;
    ASSERT_EQ(query('D', &a), NO_ERROR);
    struct statvfs st;
    ASSERT_EQ(statvfs((dir.path() / "backing").c_str(), &st), 0);
    uint64_t total = uint64_t(a.cSectorUnit) * a.cUnit * a.cbSector;
    EXPECT_EQ(total, uint64_t(st.f_blocks) * st.f_frsize);
    EXPECT_GT(calls(), 0) << "the call did not reach the mount";
}

// Whichever call the mount leaves unanswered, only D: pays, once: every
// later call about it returns at once until the hung one is answered,
// and then D: is back.
TEST_F(HungDriveTest, AHungMountCostsOnlyItsDriveAndIsAskedOnce) {
    for (const char* rule : {"statfs hang", "getattr hang"}) {
        SCOPED_TRACE(rule);
        ASSERT_EQ(query('D'), NO_ERROR);
        ASSERT_TRUE(mount->set(rule));
        EXPECT_EQ(query_hung('D'), ERROR_NOT_READY);
        long long asked = calls();

        Millis start = time.now();
        for (int tick = 0; tick < 100; ++tick) {
            EXPECT_EQ(query('D'), ERROR_NOT_READY);
            EXPECT_EQ(query('C'), NO_ERROR);
            EXPECT_EQ(query('E'), NO_ERROR);
            EXPECT_EQ(present(), bit('C') | bit('D') | bit('E')) << "D: is lettered and mounted, only not ready";
        }
        EXPECT_EQ(time.now(), start) << "a call waited for the hung mount again";
        EXPECT_EQ(calls(), asked) << "the hung mount was asked again";
        EXPECT_EQ(mount->held(), 1);

        heal(*mount);
        EXPECT_EQ(query('D'), NO_ERROR) << "D: did not come back when the mount answered";
    }
}

// A mount that fails answers at once: the drive is not ready, and ready
// again as soon as the mount is.
TEST_F(HungDriveTest, AFailingMountIsNotReadyAtOnce) {
    for (const char* rule : {"statfs eio", "getattr eio", "statfs enotconn"}) {
        SCOPED_TRACE(rule);
        ASSERT_TRUE(mount->set(rule));
        Millis start = time.now();
        EXPECT_EQ(query('D'), ERROR_NOT_READY);
        EXPECT_EQ(query('C'), NO_ERROR);
        EXPECT_EQ(time.now(), start);
        mount->heal();
        EXPECT_EQ(query('D'), NO_ERROR);
    }
}

// The mount taken away while a call to it hangs, by a lazy unmount or by
// its server going: D: is absent at once, its letter stays in the map, the
// hung worker comes back safely, and a new mount there is D: again.
TEST_F(HungDriveTest, AMountGoingAwayWhileItHangsLosesNothing) {
    std::string map_before = dos_test::read_file(dir.path() / "drives");
    for (bool server_dies : {false, true}) {
        SCOPED_TRACE(server_dies ? "the server dies" : "unmounted");
        ASSERT_TRUE(mount->set("statfs hang"));
        EXPECT_EQ(query_hung('D'), ERROR_NOT_READY);

        if (server_dies) {
            time.clock().set_stuck(0);  // the call comes back as the server goes
            mount->kill();
        } else
            mount->unmount();
        Millis start = time.now();
        EXPECT_EQ(present(), bit('C') | bit('E'));
        EXPECT_EQ(query('D'), ERROR_NOT_READY);
        EXPECT_EQ(query('E'), NO_ERROR);
        EXPECT_EQ(time.now(), start);

        time.clock().set_stuck(0);
        mount.reset();  // answers what it still holds, and ends
        wait_for_probes();
        EXPECT_EQ(dos_test::read_file(dir.path() / "drives"), map_before);

        mount = std::make_unique<FaultFs>(dir.path() / "backing", mountpoint());
        ASSERT_TRUE(mount->mounted()) << mount->error();
        EXPECT_EQ(present(), bit('C') | bit('D') | bit('E'));
        EXPECT_EQ(query('D'), NO_ERROR);
    }
}

// A dead network share that is new to the map: it gets no letter while it
// hangs, the call that first meets it (a survey's first) still answers for
// every other drive, nothing waits for it again, and once it answers it
// gets the next free letter. The mount is real; the test's own mount table
// calls it a network share, so no other program here takes it for one.
TEST_F(HungDriveTest, ANewShareThatHangsGetsItsLetterOnceItAnswers) {
    FaultFs share(dir.path() / "share-backing", dir.path() / "share");
    ASSERT_TRUE(share.mounted()) << share.error();
    std::string own_table;
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        bool is_share = line.find(" " + share.mountpoint().string() + " ") != std::string::npos;
        if (!is_share && line.find(" " + mountpoint().string() + " ") == std::string::npos &&
            line.find(" / / ") == std::string::npos)
            continue;
        if (size_t type = line.find(" - fuse.faultfs "); is_share && type != std::string::npos)
            line.replace(type, 16, " - fuse.sshfs ");
        own_table += line + "\n";
    }
    dos_test::write_file(dir / "mountinfo", own_table);
    configure_drive_map({.map_file = dir / "drives", .mountinfo = dir / "mountinfo", .home = dir / "home"});
    ASSERT_TRUE(share.set("statfs hang"));

    auto nudge = stuck_when_held(share, time.clock());
    Millis start = time.now();
    EXPECT_EQ(present(), bit('C') | bit('D') | bit('E'));
    nudge.join();
    EXPECT_EQ(time.now() - start, query_budget);
    start = time.now();
    for (int tick = 0; tick < 10; ++tick) {
        EXPECT_EQ(present(), bit('C') | bit('D') | bit('E'));
        EXPECT_EQ(query('C'), NO_ERROR);
    }
    EXPECT_EQ(time.now(), start);
    EXPECT_EQ(share.count("statfs"), 1);

    heal(share);
    EXPECT_EQ(present(), bit('C') | bit('D') | bit('E') | bit('F'));
    EXPECT_NE(dos_test::read_file(dir.path() / "drives").find("\nF: " + share.mountpoint().string()), std::string::npos);
}

}  // namespace
