/*
 * Tests how DOS paths become host paths and back, and the directory and file calls built on that.
 * The fixture gives each test its own drive map and moves the process into C:\ORVMON, so relative
 * names have a known start. Both the map and the current directory are shared by the whole
 * process, which is why the fixture puts them back afterwards. Within a test the order of steps
 * matters, since later checks rely on the directory or files left by earlier ones.
 */
#include "dos/dos_path.h"

#include <unistd.h>

#include "crt.h"
#include "dos_fixture.h"

using namespace platform::dos;
using namespace dos_test;

namespace {

// C: is a home directory of the test's, E: a directory beside it; the
// current directory is C:\ORVMON.
class DosPathTest : public ::testing::Test {
protected:
    DosPathTest() {
        for (const char* f : {"install.ins", "ORVMON/Help.hlp", "Dist/Disk1/readme.TXT", "mixed/same", "mixed/Same"})
            write_file(home.path() / f, "x");
        // With /proc as the sole mount listed, the machine's real mounts cannot add drives and
        // change the results.
        write_file(dir / "mountinfo", "22 1 0:21 / /proc rw - proc proc rw\n");
        write_file(dir / "drives", "E: dir " + other.path().string() + "\n");
        configure_drive_map({.map_file = dir / "drives", .mountinfo = dir / "mountinfo", .home = home.path()});
        saved_cwd_ = fs::current_path();
        fs::current_path(home.path() / "ORVMON");
    }
    // The body runs before the TempDir members are destroyed, so the process has left the home
    // directory by the time it is deleted.
    ~DosPathTest() override {
        fs::current_path(saved_cwd_);
        configure_drive_map(settings_from_environment());
    }

    TempDir dir, home, other;

private:
    fs::path saved_cwd_;
};

TEST_F(DosPathTest, PathsTranslateThroughTheDriveMap) {
    std::string h = home.path().string(), e = other.path().string();
    // Each part of a name is matched without regard to case, but an exact spelling wins:
    // C:\mixed\same finds same although Same exists too. From the first part that is not found,
    // the rest stays as typed, as in Dist/NEW/FILE.TXT. Extra ".." parts stop at the drive's root.
    // "C:" alone means the current directory on that drive, while "C:\" means its root. A path
    // starting with a forward slash is already a host path and passes through unchanged.
    struct Case {
        const char* dos;
        std::string host;
    } cases[] = {
        {"C:\\INSTALL.INS", h + "/install.ins"},
        {"c:/install.ins", h + "/install.ins"},
        {"C:\\DIST\\DISK1\\README.TXT", h + "/Dist/Disk1/readme.TXT"},
        {"C:\\DIST\\NEW\\FILE.TXT", h + "/Dist/NEW/FILE.TXT"},
        {"C:\\ORVMON\\", h + "/ORVMON"},
        {"C:\\ORVMON\\\\HELP.HLP", h + "/ORVMON/Help.hlp"},
        {"C:\\.\\ORVMON\\.\\HELP.HLP", h + "/ORVMON/Help.hlp"},
        {"C:\\..\\..\\install.ins", h + "/install.ins"},
        {"C:\\", h},
        {"C:", h + "/ORVMON"},
        {"C:HELP.HLP", h + "/ORVMON/Help.hlp"},
        {"\\INSTALL.INS", h + "/install.ins"},
        {"HELP.HLP", h + "/ORVMON/Help.hlp"},
        {"..\\..\\..\\INSTALL.INS", h + "/install.ins"},
        {"C:\\MIXED\\SAME", h + "/mixed/Same"},
        {"C:\\mixed\\same", h + "/mixed/same"},
        {"E:\\X", e + "/X"},
        {"E:X", e + "/X"},
        {"/etc/PASSWD", "/etc/PASSWD"},
    };
    for (const Case& c : cases) EXPECT_EQ(host_path(c.dos), c.host) << c.dos;
    for (const char* dos : {"D:\\X", "", "Z:"}) EXPECT_FALSE(host_path(dos)) << dos;
    // The explicit length of 6 carries the NUL and the B into the call; a plain literal would end
    // at "C:\A" and translate normally.
    EXPECT_FALSE(host_path(std::string_view("C:\\A\0B", 6)));
}

TEST_F(DosPathTest, TheCurrentDirectoryIsShownWithItsDrive) {
    char buf[260];
    ASSERT_TRUE(crt_getcwd(buf, sizeof buf));
    EXPECT_STREQ(buf, "C:\\ORVMON");
    // "C:\ORVMON" has 9 characters and needs a tenth byte for its terminator.
    EXPECT_FALSE(crt_getcwd(buf, 9));
    ASSERT_EQ(crt_chdir("\\"), 0);
    EXPECT_STREQ(crt_getcwd(buf, sizeof buf), "C:\\");
    ULONG disk = 0, logical = 0;
    ASSERT_EQ(crt_chdir("E:\\"), 0);
    DosQueryCurrentDisk(&disk, &logical);
    // Drives count from A as 1, so E is 5.
    EXPECT_EQ(disk, 5u);
    EXPECT_STREQ(crt_getcwd(buf, sizeof buf), "E:\\");
    ASSERT_EQ(crt_chdir("/"), 0);
    EXPECT_STREQ(crt_getcwd(buf, sizeof buf), "/");
    DosQueryCurrentDisk(&disk, &logical);
    // The host root lies on no drive here, so the path is shown in host form and the current disk
    // is given as 3, which is C.
    EXPECT_EQ(disk, 3u);
}

// The installer learns its own path from the host and names its command
// file from it: spelled with its drive, the name is found whatever its case.
TEST_F(DosPathTest, AHostPathIsSpelledWithTheDriveThatHoldsIt) {
    std::string h = home.path().string();
    char buf[260];
    // No file named install exists in Disk1: the spelling comes from the path alone and keeps the
    // host's case.
    EXPECT_STREQ(crt_dospath((h + "/Dist/Disk1/install").c_str(), buf, sizeof buf), "C:\\Dist\\Disk1\\install");
    EXPECT_STREQ(crt_dospath(h.c_str(), buf, sizeof buf), "C:\\");
    EXPECT_STREQ(crt_dospath((other.path().string() + "/X").c_str(), buf, sizeof buf), "E:\\X");
    EXPECT_STREQ(crt_dospath("/nowhere/install", buf, sizeof buf), "/nowhere/install") << "on no drive";
    EXPECT_FALSE(crt_dospath((h + "/Dist").c_str(), buf, 7)) << "C:\\Dist needs 8 bytes";
    EXPECT_STREQ(crt_dospath((h + "/Dist").c_str(), buf, 8), "C:\\Dist");
    EXPECT_FALSE(crt_dospath("C:\\Dist", buf, sizeof buf)) << "already a DOS path";
}

TEST_F(DosPathTest, DirectoriesAndFiles) {
    EXPECT_EQ(crt_access("C:\\INSTALL.INS"), 0);
    EXPECT_EQ(crt_access("C:\\DIST"), 0);
    EXPECT_EQ(crt_access("C:\\MISSING"), -1);
    EXPECT_EQ(crt_access("D:\\"), -1);

    EXPECT_EQ(crt_mkdir("C:"), -1);  // the first level a directory tree asks for
    EXPECT_EQ(crt_mkdir("C:\\NEW"), 0);
    // The name differs only in case from the directory just made, so it counts as already there.
    EXPECT_EQ(crt_mkdir("C:\\new"), -1);
    EXPECT_TRUE(fs::is_directory(home.path() / "NEW"));
    EXPECT_EQ(DosCreateDir("C:\\NEW\\SUB", nullptr), NO_ERROR);
    // Three failures are told apart: the directory exists, its parent is missing, or the drive is
    // not mapped.
    EXPECT_EQ(DosCreateDir("C:\\NEW\\SUB", nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosCreateDir("C:\\NONE\\SUB", nullptr), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosCreateDir("D:\\SUB", nullptr), ERROR_INVALID_DRIVE);

    EXPECT_EQ(crt_chdir("C:\\NEW\\SUB"), 0);
    EXPECT_EQ(fs::current_path(), home.path() / "NEW" / "SUB");
    EXPECT_EQ(crt_chdir("C:\\NONE"), -1);
    // A failed change must leave the process where the last successful one put it.
    EXPECT_EQ(fs::current_path(), home.path() / "NEW" / "SUB");

    EXPECT_EQ(crt_remove("C:\\NEW"), -1);  // a directory
    // The name is found in spite of its case, and the second removal fails because the file is
    // then gone.
    EXPECT_EQ(crt_remove("C:\\install.INS"), 0);
    EXPECT_FALSE(fs::exists(home.path() / "install.ins"));
    EXPECT_EQ(crt_remove("C:\\install.INS"), -1);
}

}  // namespace
