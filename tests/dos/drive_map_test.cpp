#include "dos/drive_map.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <semaphore>

#include "dos/dos_path.h"
#include "dos_fixture.h"

using namespace platform::dos;
using namespace dos_test;
using platform::Millis;

namespace {

constexpr ULONG bit(char letter) { return 1u << (letter - 'A'); }

std::string without_line(std::string text, const std::string& part) {
    size_t at = text.find(part);
    size_t begin = text.rfind('\n', at) + 1;
    return text.erase(begin, text.find('\n', at) + 1 - begin);
}

class DriveMapTest : public ::testing::Test {
protected:
    DriveMapTest() {
        *sizes = {{"/", 500e9}, {"/boot/efi", 512e6}, {"/home", 1e12}, {"/home/alice", 1e12},
                  {"/media/alice/USB STICK", 16e9}, {"/mnt/nas", 8e12}, {"/srv/data", 1e12},
                  {"/mnt/backup", 4e12}, {"/mnt/old", 4e12}, {"/media/alice/CARD", 64e9}};
        set_mounts(fixture("desktop.mountinfo"));
    }

    void set_mounts(const std::string& text) { write_file(dir / "mountinfo", text); }

    DriveMapSettings settings() {
        DriveMapSettings s;
        s.map_file = dir / "config/orvane/drives";
        s.mountinfo = dir / "mountinfo";
        s.home = "/home/alice";
        s.measure = measure_from(sizes);
        return s;
    }

    ULONG present(DriveMap& map) { return map.present(platform::clock().now() + query_budget); }

    std::string map_file() { return read_file(dir / "config/orvane/drives"); }

    VirtualTime time;
    TempDir dir;
    std::shared_ptr<SizeTable> sizes = std::make_shared<SizeTable>();
};

TEST_F(DriveMapTest, FirstRunLettersStorageFromDInMountPointOrder) {
    DriveMap map(settings());
    EXPECT_EQ(present(map), bit('C') | bit('D') | bit('E') | bit('F') | bit('G') | bit('H'));
    // /home holds C: and /srv/data is part of it; /mnt/old is a subvolume of
    // /mnt/backup's device; the rest of the table is no storage.
    const char* expected[] = {"/home/alice", "/", "/boot/efi", "/media/alice/USB STICK", "/mnt/backup", "/mnt/nas"};
    for (int n = 2; n < 8; ++n) EXPECT_EQ(map.root(n), expected[n - 2]) << char('A' + n);
    for (int n : {0, 1, 8}) EXPECT_FALSE(map.drive(n)) << char('A' + n);

    std::string text = map_file();
    EXPECT_TRUE(text.starts_with(drive_map_header));
    EXPECT_NE(text.find("\nF: /media/alice/USB\\040STICK  # /dev/sdb1 vfat\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nC:"), std::string::npos);
}

TEST_F(DriveMapTest, LettersStayWithTheirMountPointsAsMediaComeAndGo) {
    std::string desktop = fixture("desktop.mountinfo");
    {
        DriveMap map(settings());
        present(map);
        set_mounts(without_line(desktop, "USB\\040STICK") +
                   "50 27 8:49 / /media/alice/CARD rw,nosuid - exfat /dev/sdd1 rw\n");
        ULONG mask = present(map);
        EXPECT_FALSE(mask & bit('F'));
        EXPECT_FALSE(map.root(5)) << "an empty mount point is never used";
        EXPECT_EQ(map.drive(5)->path, "/media/alice/USB STICK");
        EXPECT_TRUE(mask & bit('I'));
        EXPECT_EQ(map.root(8), "/media/alice/CARD");
    }
    // The next run, with the stick back in another slot and the table in
    // another order: every letter as before, nothing added.
    std::string before = map_file();
    set_mounts("60 27 8:65 / /media/alice/USB\\040STICK rw - vfat /dev/sde1 rw\n" +
               without_line(desktop, "USB\\040STICK") +
               "50 27 8:49 / /media/alice/CARD rw,nosuid - exfat /dev/sdd1 rw\n");
    DriveMap map(settings());
    EXPECT_EQ(present(map), bit('C') | bit('D') | bit('E') | bit('F') | bit('G') | bit('H') | bit('I'));
    EXPECT_EQ(map.root(5), "/media/alice/USB STICK");
    EXPECT_EQ(map.root(8), "/media/alice/CARD");
    EXPECT_EQ(map_file(), before);
}

TEST_F(DriveMapTest, HandWrittenLettersAreKeptAndCoverTheirDevice) {
    write_file(dir / "config/orvane/drives", "E: dir /boot/efi/EFI\nB: dir /srv/data\n");
    (*sizes)["/boot/efi/EFI"] = 100e6;
    DriveMap map(settings());
    EXPECT_EQ(present(map), bit('B') | bit('C') | bit('D') | bit('E') | bit('F') | bit('G') | bit('H'));
    EXPECT_EQ(map.root(3), "/");
    EXPECT_EQ(map.root(4), "/boot/efi/EFI");
    EXPECT_EQ(map.root(5), "/media/alice/USB STICK");
    EXPECT_EQ(map.root(7), "/mnt/nas");
}

// Each change follows a call that found nothing new to do.
TEST_F(DriveMapTest, ChangesWhileTheMapIsInUseShowAtTheNextCall) {
    DriveMap map(settings());
    present(map);
    present(map);
    ASSERT_EQ(map.root(7), "/mnt/nas");
    set_mounts(fixture("desktop.mountinfo") + "50 27 8:49 / /media/alice/CARD rw,nosuid - exfat /dev/sdd1 rw\n");
    EXPECT_TRUE(present(map) & bit('I'));
    EXPECT_EQ(map.root(8), "/media/alice/CARD");

    present(map);
    std::string file = dir / "config/orvane/drives";
    write_file(file, without_line(map_file(), "H: /mnt/nas") + "B: /mnt/nas\nH: dir /srv/data\n");
    EXPECT_EQ(present(map) & (bit('B') | bit('H')), bit('B') | bit('H'));
    EXPECT_EQ(map.root(1), "/mnt/nas");
    EXPECT_EQ(map.root(7), "/srv/data");
    EXPECT_EQ(map.drive_of("/mnt/nas/films"), 1);

    // A line taken out: its mount gets the first free letter again.
    present(map);
    write_file(file, without_line(map_file(), "B: /mnt/nas"));
    EXPECT_TRUE(present(map) & bit('J'));
    EXPECT_FALSE(map.drive(1));
    EXPECT_EQ(map.root(9), "/mnt/nas");
}

TEST_F(DriveMapTest, InAContainerOnlyRealDirectoriesOnDevicesGetLetters) {
    set_mounts(fixture("container.mountinfo") +
               "508 500 254:1 /srv/projects /workspace/projects rw - ext4 /dev/vda1 rw\n"
               "509 500 8:17 / /media/empty rw - vfat /dev/sdb1 rw\n");
    *sizes = {{"/root", 1e9}, {"/workspace/projects", 2e9}, {"/media/empty", 0}};
    DriveMapSettings s = settings();
    s.home = "/root";
    DriveMap map(s);
    // /etc/hosts and its kind are files, and /media/empty has no blocks.
    EXPECT_EQ(present(map), bit('C') | bit('D'));
    EXPECT_EQ(map.root(3), "/workspace/projects");
}

TEST_F(DriveMapTest, ADirectoryLetterIsThereWhileTheDirectoryExists) {
    TempDir home;
    fs::create_directories(home.path() / "floppy");
    write_file(dir / "config/orvane/drives", "A: dir ~/floppy\n");
    set_mounts("22 1 0:21 / /proc rw - proc proc rw\n");
    DriveMapSettings s = settings();
    s.home = home.path().string();
    s.measure = measure_directory;
    DriveMap map(s);
    EXPECT_EQ(present(map), bit('A') | bit('C'));
    fs::remove(home.path() / "floppy");
    EXPECT_EQ(present(map), bit('C'));
    EXPECT_EQ(map.root(0), home / "floppy");
}

TEST_F(DriveMapTest, BrokenLinesAreReportedOnceAndSkipped) {
    // The last line would retitle the terminal and clear it, were it shown as it is.
    write_file(dir / "config/orvane/drives", fixture("broken.drives") + "L:\tdir\x1b]2;owned\x07\x1b[2J /x\n");
    testing::internal::CaptureStderr();
    DriveMap map(settings());
    present(map);
    present(map);
    std::string err = testing::internal::GetCapturedStderr();
    for (const char* line : {"line 4:", "line 5:", "line 6:", "line 7:", "line 8:", "line 11:",
                             "line 12: unknown kind (mount or dir): L:\\x09dir\\x1b]2;owned\\x07\\x1b[2J /x\n"}) {
        size_t at = err.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << err;
        EXPECT_EQ(err.find(line, at + 1), std::string::npos) << line << "\n" << err;
    }
    auto raw = [](unsigned char c) { return (c < 0x20 && c != '\n') || c == 0x7F; };
    EXPECT_FALSE(std::any_of(err.begin(), err.end(), raw)) << err;
    // A, C, D, E and J are taken; A:'s directory lies on /, so /boot/efi is
    // the first to get a letter.
    EXPECT_EQ(map.root(5), "/boot/efi");
    EXPECT_EQ(map.drive(4)->path, "/home/alice/data");
}

TEST_F(DriveMapTest, AnUnwritableMapKeepsItsLettersForTheRun) {
    write_file(dir / "config", "a file where the directory should be");
    testing::internal::CaptureStderr();
    DriveMap map(settings());
    ULONG first = present(map);
    ULONG second = present(map);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, second);
    EXPECT_EQ(map.root(3), "/");
    EXPECT_EQ(map.root(7), "/mnt/nas");
    size_t at = err.find("cannot save drive letters");
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("cannot save", at + 1), std::string::npos) << err;
}

// A dead network mount holds its worker, not the caller, and is asked
// again only once that worker is back.
TEST_F(DriveMapTest, AMountThatDoesNotAnswerGetsItsLetterOnceItDoes) {
    std::atomic<int> asked{0};
    auto gate = std::make_shared<platform::WakeSignal>();
    std::atomic<bool> hung{true};
    DriveMapSettings s = settings();
    s.measure = [&, table = measure_from(sizes)](const std::string& dir) {
        if (dir == "/mnt/nas") {
            ++asked;
            if (hung) platform::clock().wait_until(platform::forever, gate.get());
        }
        return table(dir);
    };
    DriveMap map(s);
    Millis start = time.now();
    EXPECT_FALSE(present(map) & bit('H'));
    EXPECT_EQ(time.now() - start, query_budget);
    EXPECT_EQ(map.root(6), "/mnt/backup");
    present(map);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(map.drive(7));

    hung = false;
    platform::clock().wake(*gate);
    wait_for_probes();
    EXPECT_TRUE(present(map) & bit('H'));
    EXPECT_EQ(map.root(7), "/mnt/nas");
    EXPECT_EQ(asked, 2);
}

// Whatever sits where the file should be, reading it neither blocks nor
// fills memory: the default letters are used, and the file is left alone.
TEST_F(DriveMapTest, AMapFileThatIsNoPlainFileLeavesTheDefaultLetters) {
    std::string file = dir / "config/orvane/drives";
    fs::create_directories(dir.path() / "config/orvane");
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "is not a plain file"},
        {"a device", [&] { fs::create_symlink("/dev/zero", file); }, "is not a plain file"},
        {"a huge file",
         [&] {
             write_file(file, "D: /mnt/nas\n");
             fs::resize_file(file, drive_map_file_limit + 1);
         },
         "is too large"},
    };
    for (const Case& c : cases) {
        fs::remove(file);
        c.make();
        auto before = fs::symlink_status(file).type();
        // Were the open to block, a writer coming late would let it go on.
        Rescue rescue([&] {
            int fd = open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        });
        testing::internal::CaptureStderr();
        DriveMap map(settings());
        ULONG first = present(map);
        ULONG second = present(map);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(rescue.fired()) << c.what << ": reading the map blocked";
        EXPECT_EQ(first, bit('C') | bit('D') | bit('E') | bit('F') | bit('G') | bit('H')) << c.what;
        EXPECT_EQ(second, first) << c.what;
        EXPECT_EQ(map.root(3), "/") << c.what;
        EXPECT_EQ(map.root(7), "/mnt/nas") << c.what;
        size_t at = err.find(c.message);
        EXPECT_NE(at, std::string::npos) << c.what << "\n" << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << c.what << ": one line\n" << err;
        EXPECT_EQ(fs::symlink_status(file).type(), before) << c.what;
    }
    EXPECT_EQ(fs::file_size(file), drive_map_file_limit + 1);
}

// The drive calls on the host's provider over the test's mount table, with
// the map the calls find.
class HostDriveCallsTest : public DriveMapTest {
protected:
    HostDriveCallsTest() { set_fs_provider(make_host_fs_provider(dir / "by-label")); }
    ~HostDriveCallsTest() override {
        set_fs_provider(nullptr);
        configure_drive_map(settings_from_environment());
    }
    ULONG logical_drives() {
        ULONG disk = 0, logical = 0;
        EXPECT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
        return logical;
    }
    void mount_card() {
        set_mounts(fixture("desktop.mountinfo") + "50 27 8:49 / /media/alice/CARD rw,nosuid - exfat /dev/sdd1 rw\n");
    }
};

// Another program holding the file's lock, say one stuck while adding a
// line, delays no call beyond its budget, and a whole round of calls by no
// more than one budget; the new mount gets its letter once the lock is free.
TEST_F(HostDriveCallsTest, TheMapFilesLockHeldElsewhereDelaysNoCall) {
    std::atomic<int> card_asked{0};
    DriveMapSettings s = settings();
    s.measure = [&, table = measure_from(sizes)](const std::string& d) {
        if (d == "/media/alice/CARD") ++card_asked;
        return table(d);
    };
    configure_drive_map(s);
    ASSERT_EQ(logical_drives(), bit('C') | bit('D') | bit('E') | bit('F') | bit('G') | bit('H'));
    std::string file = dir / "config/orvane/drives";
    int holder = open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    Rescue rescue([&] { flock(holder, LOCK_UN); });
    mount_card();

    testing::internal::CaptureStderr();
    Millis start = time.now();
    EXPECT_FALSE(logical_drives() & bit('I'));
    EXPECT_LE(time.now() - start, query_budget);
    FSALLOCATE a;
    EXPECT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    EXPECT_EQ(host_path("C:\\ORVMON"), "/home/alice/ORVMON");
    EXPECT_FALSE(logical_drives() & bit('I'));
    EXPECT_LE(time.now() - start, query_budget);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(rescue.fired()) << "a call waited for the lock in real time";
    EXPECT_NE(err.find("is locked by another program"), std::string::npos) << err;
    EXPECT_EQ(card_asked, 1) << "measured again by every call while its letter waited";

    flock(holder, LOCK_UN);
    close(holder);
    EXPECT_TRUE(logical_drives() & bit('I'));
    EXPECT_NE(map_file().find("\nI: /media/alice/CARD  # /dev/sdd1 exfat\n"), std::string::npos) << map_file();
}

// Each call waits for its own drive only. Here one waits for a new mount
// to answer, the other for the drive it asks about; both answer in 200 ms,
// within the budget, and both calls are answered in time.
TEST_F(HostDriveCallsTest, TwoCallsWaitingForSlowDrivesDoNotAddUpTheirWaits) {
    std::atomic<bool> slow{false};
    std::binary_semaphore card_asked{0};
    DriveMapSettings s = settings();
    s.measure = [&, table = measure_from(sizes)](const std::string& d) {
        if (slow && d == "/media/alice/CARD") card_asked.release();
        if (slow && (d == "/media/alice/CARD" || d == "/mnt/nas")) platform::clock().sleep(200);
        return table(d);
    };
    configure_drive_map(s);
    logical_drives();
    slow = true;
    mount_card();

    platform::WakeSignal finished;
    std::atomic<int> done{0};
    auto finish = [&] {
        if (++done == 2) platform::clock().wake(finished);
    };
    Millis start = time.now(), card_end = 0, nas_end = 0;
    ULONG logical = 0;
    APIRET nas_rc = ERROR_INVALID_DRIVE;
    std::jthread card = on_the_clock([&] {
        logical = logical_drives();
        card_end = platform::clock().now();
        finish();
    });
    card_asked.acquire();  // in real time: the clock stands still meanwhile
    std::jthread nas = on_the_clock([&] {
        FSALLOCATE a;
        nas_rc = DosQueryFSInfo(8, FSIL_ALLOC, &a, sizeof a);
        nas_end = platform::clock().now();
        finish();
    });
    Rescue rescue([&] { platform::clock().wake(finished); });
    while (done < 2 && !rescue.fired()) platform::clock().wait_until(platform::forever, &finished);
    if (rescue.fired()) time.clock().advance(1000);  // a thread was stuck where the clock cannot see
    card.join();
    nas.join();
    EXPECT_FALSE(rescue.fired());
    EXPECT_EQ(nas_rc, NO_ERROR);
    EXPECT_LE(nas_end - start, query_budget);
    EXPECT_LE(card_end - start, query_budget);
    EXPECT_TRUE(logical & bit('I'));
}

// A worker still measuring for a map that is replaced meanwhile goes on
// with it safely: the map lives until its last worker is done.
TEST_F(HostDriveCallsTest, AReplacedMapLivesUntilItsWorkersAreDone) {
    auto gate = std::make_shared<platform::WakeSignal>();
    std::atomic<bool> hung{false};
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> in_use = token;
    DriveMapSettings s = settings();
    s.measure = [&, token, table = measure_from(sizes)](const std::string& d) {
        if (hung && d == "/mnt/nas") platform::clock().wait_until(platform::forever, gate.get());
        return table(d);
    };
    token.reset();
    configure_drive_map(std::move(s));
    logical_drives();
    hung = true;
    FSALLOCATE a;
    EXPECT_EQ(DosQueryFSInfo(8, FSIL_ALLOC, &a, sizeof a), ERROR_NOT_READY);

    configure_drive_map(settings());
    EXPECT_FALSE(in_use.expired()) << "the map was freed while a worker was still measuring with it";
    hung = false;
    platform::clock().wake(*gate);
    wait_for_probes();
    EXPECT_TRUE(in_use.expired());
}

// A survey's calls answer from its one look at the drive letters and the
// mounts: what changes meanwhile shows at the next survey, and to a call
// made on its own once a call's wait has passed since.
TEST_F(HostDriveCallsTest, WhatChangesDuringASurveyShowsAtTheNextOne) {
    configure_drive_map(settings());
    ASSERT_EQ(logical_drives() & (bit('I') | bit('J')), 0u);
    mount_card();
    std::string file = dir / "config/orvane/drives";
    write_file(file, map_file() + "J: dir /srv/data\n");
    FSALLOCATE a;
    EXPECT_EQ(DosQueryFSInfo(9, FSIL_ALLOC, &a, sizeof a), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryFSInfo(10, FSIL_ALLOC, &a, sizeof a), ERROR_INVALID_DRIVE);
    EXPECT_EQ(logical_drives() & (bit('I') | bit('J')), bit('I') | bit('J'));
    EXPECT_EQ(DosQueryFSInfo(9, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    EXPECT_EQ(DosQueryFSInfo(10, FSIL_ALLOC, &a, sizeof a), NO_ERROR);

    write_file(file, without_line(map_file(), "J: dir /srv/data"));
    time.clock().advance(query_budget + 1);
    EXPECT_EQ(DosQueryFSInfo(10, FSIL_ALLOC, &a, sizeof a), ERROR_INVALID_DRIVE);
}

// A survey asks which drives are there, then each one's space: a directory
// drive is measured once for both, and only for the call straight after.
TEST_F(HostDriveCallsTest, ADirectoryMeasuredForPresenceAnswersTheNextSpaceCallOnly) {
    std::atomic<int> home_asked{0};
    DriveMapSettings s = settings();
    s.measure = [&, table = measure_from(sizes)](const std::string& d) {
        if (d == "/home/alice") ++home_asked;
        return table(d);
    };
    configure_drive_map(s);
    auto total = [] {
        FSALLOCATE a{};
        EXPECT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
        return uint64_t{a.cSectorUnit} * a.cUnit * a.cbSector;
    };

    ASSERT_TRUE(logical_drives() & bit('C'));
    (*sizes)["/home/alice"] = 2e12;
    EXPECT_EQ(total(), 1e12) << "what the drive list measured";
    EXPECT_EQ(home_asked, 1);
    EXPECT_EQ(total(), 2e12) << "measured anew";
    EXPECT_EQ(home_asked, 2);

    // Too old once a call's wait has passed since.
    ASSERT_TRUE(logical_drives() & bit('C'));
    time.clock().advance(query_budget + 1);
    (*sizes)["/home/alice"] = 3e12;
    EXPECT_EQ(total(), 3e12);
    EXPECT_EQ(home_asked, 4);
}

}  // namespace
