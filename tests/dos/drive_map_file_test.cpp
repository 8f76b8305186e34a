/*
 * Checks the text form of the drive map in both directions: lines are parsed into letters, with
 * broken ones reported by line number, and formatted lines must parse back to the same entry.
 */
#include "dos/drive_map_file.h"

#include "dos_fixture.h"

using namespace platform::dos;

namespace {

TEST(DriveMapFile, ReadsLettersKindsAndComments) {
    // A line without a kind means a mount, and a small letter counts as a capital. \040 is octal
    // for a space, and a # inside a path, as in /#1, starts no comment.
    DriveMapFile f = parse_drive_map(
        "# comment\n"
        "\n"
        "  D: /media/usb  # /dev/sdb1 vfat\n"
        "E: dir ~/data\r\n"
        "F: mount /mnt/My\\040Disk/#1\n"
        "g:\tdir\t/srv/\n"
        "A: dir /\n");
    EXPECT_TRUE(f.problems.empty());
    EXPECT_EQ(f.letters[3], (DriveEntry{DriveKind::mount, "/media/usb"}));
    EXPECT_EQ(f.letters[4], (DriveEntry{DriveKind::dir, "~/data"}));
    EXPECT_EQ(f.letters[5], (DriveEntry{DriveKind::mount, "/mnt/My Disk/#1"}));
    EXPECT_EQ(f.letters[6], (DriveEntry{DriveKind::dir, "/srv"}));
    EXPECT_EQ(f.letters[0], (DriveEntry{DriveKind::dir, "/"}));
    EXPECT_FALSE(f.letters[2]);
}

TEST(DriveMapFile, BrokenLinesAreSkippedAndTheRestIsRead) {
    DriveMapFile f = parse_drive_map(dos_test::fixture("broken.drives"));
    std::vector<int> lines;
    for (const DriveMapProblem& p : f.problems) lines.push_back(p.line);
    EXPECT_EQ(lines, (std::vector<int>{4, 5, 6, 7, 8, 11}));
    EXPECT_EQ(f.problems[3].text, "D: /media/other");
    EXPECT_EQ(f.letters[3]->path, "/media/usb");  // the first line for D: counts
    EXPECT_EQ(f.letters[4]->kind, DriveKind::dir);
    EXPECT_EQ(f.letters[0]->path, "/srv/floppy");
    EXPECT_EQ(f.letters[9]->path, "/mnt/j");
    for (int n : {5, 6, 7, 8, 10}) EXPECT_FALSE(f.letters[n]) << n;
}

TEST(DriveMapFile, WrittenLinesReadBackWhateverTheBytesOfThePath) {
    // A path that already contains \040 must come back as those four characters and not as a
    // space, so the backslash itself has to be escaped.
    const std::string paths[] = {
        "/media/usb", "/mnt/My Disk", "/mnt/tab\there", "/mnt/#hash", "/mnt/back\\slash",
        "/mnt/\\040literal", "/mnt/caf\xc3\xa9", "/mnt/line\nbreak", "/", "/~x",
    };
    for (const std::string& p : paths) {
        for (DriveKind kind : {DriveKind::mount, DriveKind::dir}) {
            // The newline in the note must not start a second line, which would be read as a
            // problem.
            std::string line = format_drive_line(7, {kind, p}, "a note\nwith # in it");
            DriveMapFile f = parse_drive_map(line);
            EXPECT_TRUE(f.problems.empty()) << line;
            EXPECT_EQ(f.letters[7], (DriveEntry{kind, p})) << line;
        }
    }
}

TEST(DriveMapFile, HeaderIsOnlyComments) {
    DriveMapFile f = parse_drive_map(drive_map_header);
    EXPECT_TRUE(f.problems.empty());
    for (const auto& l : f.letters) EXPECT_FALSE(l);
}

TEST(DriveMapFile, HomeExpands) {
    EXPECT_EQ(expand_home("~", "/home/alice"), "/home/alice");
    EXPECT_EQ(expand_home("~/data", "/home/alice"), "/home/alice/data");
    // With "/" as home the slashes must not double into //data.
    EXPECT_EQ(expand_home("~/data", "/"), "/data");
    EXPECT_EQ(expand_home("/srv/~", "/home/alice"), "/srv/~");
}

}  // namespace
