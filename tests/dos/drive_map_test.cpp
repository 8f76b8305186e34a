#include "dos/drive_map.h"

#include <atomic>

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
    write_file(dir / "config/orvane/drives", fixture("broken.drives"));
    testing::internal::CaptureStderr();
    DriveMap map(settings());
    present(map);
    present(map);
    std::string err = testing::internal::GetCapturedStderr();
    for (const char* line : {"line 4:", "line 5:", "line 6:", "line 7:", "line 8:", "line 11:"}) {
        size_t at = err.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << err;
        EXPECT_EQ(err.find(line, at + 1), std::string::npos) << line << "\n" << err;
    }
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

}  // namespace
