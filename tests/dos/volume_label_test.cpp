/*
 * Pins down how a drive gets its label: the name of the by-label link that leads to its device,
 * else the label read from the file system itself, else the last name of the mount point. The text
 * functions are checked first on fixed strings. The fixtures then lay out links, plain files and
 * an ext4 image in a temporary directory and ask a LabelFinder about them. Three tests keep one
 * finder while the files change beneath it, since it remembers answers: a new modification time of
 * the link directory or a new mount number makes it look again.
 */
#include "dos/volume_label.h"

#include <unistd.h>

#include <cstdlib>

#include "core/cp437.h"
#include "dos_fixture.h"

using namespace platform::dos;
using namespace dos_test;

namespace {

// A backslash, a small x and two hex digits make an escape; the near misses stay as written. Bytes
// beyond ASCII pass through, so the result is still UTF-8 here.
TEST(VolumeLabel, LabelLinkNamesDecodeTheirEscapes) {
    struct Case {
        const char* link;
        const char* label;
    } cases[] = {
        {"DATA", "DATA"},
        {"My\\x20Disk", "My Disk"},
        {"a\\x2fb", "a/b"},
        {"\\x5cx41", "\\x41"},    // an escaped backslash is not read again
        {"tail\\x2", "tail\\x2"},  // too short to be an escape
        {"bad\\xZZ", "bad\\xZZ"},
        {"\\X20", "\\X20"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_label_link(c.link), c.label) << c.link;
}

// The name is cut to 11 characters, as "A-VERY-LONG" shows, and trailing spaces go. The euro
// sign's three bytes give one question mark: characters are counted, not bytes.
TEST(VolumeLabel, FallbackIsTheLastNameUpperCased) {
    struct Case {
        const char* dir;
        const char* label;
    } cases[] = {
        {"/", "ROOT"},
        {"/media/usb", "USB"},
        {"/media/alice/My Disk", "MY DISK"},
        {"/mnt/a-very-long-mount-name", "A-VERY-LONG"},
        {"/media/m\xc3\xbcsli", "M\x81SLI"},  // u-umlaut is 0x81 in code page 437
        {"/mnt/\xe2\x82\xac", "?"},           // no euro sign in code page 437
        {"/mnt/trailing   ", "TRAILING"},
    };
    for (const Case& c : cases) EXPECT_EQ(fallback_label(c.dir), c.label) << c.dir;
}

TEST(VolumeLabel, HostTextBecomesCodePage437) {
    // The literals are split before the e because a hex escape takes in every hex digit that
    // follows it, and e is one.
    EXPECT_EQ(platform::utf8_to_cp437("Gr\xc3\xbc\xc3\x9f" "e \xe2\x96\x91"), "Gr\x81\xe1" "e \xb0");
    EXPECT_EQ(platform::utf8_to_cp437("\xff\xc3"), "??");        // no UTF-8
    EXPECT_EQ(platform::utf8_to_cp437("\xc0\x80"), "??");        // overlong NUL
    EXPECT_EQ(platform::utf8_to_cp437("tab\there"), "tab?here");
}

// Links resolve to the device file, as udev's do; here the "devices" are
// plain files.
class LabelFinderTest : public ::testing::Test {
protected:
    LabelFinderTest() {
        fs::create_directories(dir.path() / "by-label");
        write_file(dir / "sdb1", "");
        write_file(dir / "sdc1", "");
        // One link is relative and one absolute. The relative one resolves from by-label, so
        // ../sdb1 is the file beside that directory.
        fs::create_symlink("../sdb1", dir.path() / "by-label" / "USB\\x20STICK");
        fs::create_symlink(dir / "sdc1", dir.path() / "by-label" / "a\\x20label\\x20far\\x20too\\x20long");
    }
    TempDir dir;
};

TEST_F(LabelFinderTest, FindsTheLinkOfTheDevice) {
    LabelFinder finder(dir / "by-label");
    EXPECT_EQ(finder.label_of(dir / "sdb1"), "USB STICK");
    EXPECT_EQ(finder.label_of(dir / "sdc1"), "a label far");
    EXPECT_EQ(finder.label_of(dir / "sdd1"), "");
    EXPECT_EQ(volume_label(finder, dir / "sdd1", "/media/alice/stick"), "STICK");
    EXPECT_EQ(volume_label(finder, {""}, "/"), "ROOT");
}

TEST_F(LabelFinderTest, AnotherMediumInTheSameSlotIsReadAfresh) {
    LabelFinder finder(dir / "by-label");
    EXPECT_EQ(finder.label_of(dir / "sdb1"), "USB STICK");
    fs::remove(dir.path() / "by-label" / "USB\\x20STICK");
    fs::create_symlink("../sdb1", dir.path() / "by-label" / "CAMERA");
    // udev's change shows as a new modification time of the directory.
    fs::last_write_time(dir.path() / "by-label", fs::last_write_time(dir.path() / "by-label") + std::chrono::seconds(1));
    EXPECT_EQ(finder.label_of(dir / "sdb1"), "CAMERA");
}

}  // namespace

// An ext4 image with a label of its own, made by mkfs.ext4 as it would be
// on a disk: libblkid reads an image file as it reads a device.
class FileSystemLabel : public ::testing::Test {
protected:
    // Done here and not in a constructor, because GTEST_SKIP returns from SetUp and keeps the test
    // body from running.
    void SetUp() override {
        image = dir / "disk.img";
        if (!make_file_system("DATADISK")) GTEST_SKIP() << "mkfs.ext4 is not installed (package e2fsprogs)";
        fs::create_directories(dir.path() / "by-label");
    }
    bool make_file_system(const std::string& label) {
        fs::remove(image);
        // Both steps must succeed for a zero status. -F lets mkfs.ext4 work on a plain file, and
        // the sbin directories are added because a user's PATH may lack them.
        std::string command = "PATH=$PATH:/usr/sbin:/sbin; truncate -s 2M '" + image +
                              "' && mkfs.ext4 -q -F -L '" + label + "' '" + image + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    TempDir dir;
    std::string image;
};

TEST_F(FileSystemLabel, IsProbedFromTheImage) {
    EXPECT_EQ(probe_label(image), "DATADISK");
    write_file(dir / "blank", std::string(65536, '\0'));
    EXPECT_EQ(probe_label(dir / "blank"), "") << "no file system";
    EXPECT_EQ(probe_label(dir / "missing"), "");
    // Root reads a file whatever its mode, so the refusal can be seen only as another user.
    if (geteuid() != 0) {
        fs::permissions(image, fs::perms::none);
        EXPECT_EQ(probe_label(image), "") << "a device this user may not read is not read";
    }
}

TEST_F(FileSystemLabel, UdevsLinkComesFirstAndTheProbeStandsInWhereThereIsNone) {
    LabelFinder finder(dir / "by-label");
    EXPECT_EQ(finder.label_of({image, 1}), "DATADISK");
    EXPECT_EQ(volume_label(finder, {image, 1}, "/mnt/data"), "DATADISK") << "not the mount point's name";
    fs::path links = dir.path() / "by-label";
    // Mount 1 already has a probed label in this finder; the link must still win over it.
    fs::create_symlink(image, links / "FROM\\x20UDEV");
    fs::last_write_time(links, fs::last_write_time(links) + std::chrono::seconds(1));
    EXPECT_EQ(finder.label_of({image, 1}), "FROM UDEV");
}

TEST_F(FileSystemLabel, IsProbedOnceAMountAndHostTextBecomesCodePage437) {
    LabelFinder finder(dir / "by-label");
    EXPECT_EQ(finder.label_of({image, 1}), "DATADISK");
    ASSERT_TRUE(make_file_system("Caf\xc3\xa9"));
    EXPECT_EQ(finder.label_of({image, 1}), "DATADISK") << "the same mount holds the same file system";
    EXPECT_EQ(finder.label_of({image, 2}), "Caf\x82") << "mounted again, it may hold another";
}
