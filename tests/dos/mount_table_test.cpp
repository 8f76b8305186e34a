/*
 * Checks how a mountinfo table is parsed, which of its mounts count as storage, and which mount a
 * path lies on. The parsing tests hand read_mount_table a fixture or a temporary file and look
 * into the vector inside the optional it returns. The last test builds its vector by hand, so its
 * result does not depend on the parser.
 */
#include "dos/mount_table.h"

#include <sys/sysmacros.h>

#include "dos_fixture.h"

using namespace platform::dos;
using namespace dos_test;

namespace {

// Gives the first mount with exactly this target, or null if there is none. The pointer leads into
// the vector and is good only while that is neither changed nor destroyed.
const Mount* at(const std::vector<Mount>& mounts, const std::string& target) {
    for (const Mount& m : mounts)
        if (m.target == target) return &m;
    return nullptr;
}

TEST(MountTable, ReadsMountinfoWithItsEscapes) {
    auto mounts = read_mount_table(std::string(FIXTURES_DIR) + "/dos/desktop.mountinfo");
    ASSERT_TRUE(mounts);
    EXPECT_EQ(mounts->size(), 20u);
    // The kernel writes a space in a path as \040, so finding the target with a plain space shows
    // that the escape was decoded.
    const Mount* usb = at(*mounts, "/media/alice/USB STICK");
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->source, "/dev/sdb1");
    EXPECT_EQ(usb->type, "vfat");
    EXPECT_EQ(usb->device, makedev(8, 17));
    EXPECT_EQ(usb->id, 36);
    EXPECT_EQ(at(*mounts, "/srv/data")->root, "/alice/data");
}

TEST(MountTable, MissingFileIsNoTable) { EXPECT_FALSE(read_mount_table("/nonexistent/mountinfo")); }

// Neither the device number nor the source decides alone: zfs and nfs4 count although their major
// number is 0, and of two loop devices the iso9660 one counts while the squashfs one does not.
TEST(MountTable, StorageIsDevicesZfsAndNetworkShares) {
    struct Case {
        const char* line;
        bool storage;
    } cases[] = {
        {"1 0 259:2 / / rw - ext4 /dev/nvme0n1p2 rw", true},
        {"1 0 8:17 / /media/usb rw - vfat /dev/sdb1 rw", true},
        {"1 0 8:18 / /media/disk rw - fuseblk /dev/sdb2 rw", true},
        {"1 0 7:1 / /mnt/iso ro - iso9660 /dev/loop1 ro", true},
        {"1 0 0:40 / /tank rw - zfs tank/home rw", true},
        {"1 0 0:41 / /mnt/nfs rw - nfs4 srv:/export rw", true},
        {"1 0 0:42 / /mnt/smb rw - cifs //srv/share rw", true},
        {"1 0 0:43 / /mnt/ssh rw - fuse.sshfs u@h:/ rw", true},
        {"1 0 0:21 / /proc rw - proc proc rw", false},
        {"1 0 0:22 / /sys rw - sysfs sysfs rw", false},
        {"1 0 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw", false},
        {"1 0 0:5 / /dev rw - devtmpfs udev rw", false},
        {"1 0 0:24 / /run rw - tmpfs tmpfs rw", false},
        {"1 0 0:27 / /misc rw - autofs systemd-1 rw", false},
        {"1 0 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro", false},
        {"1 0 0:52 / /var/lib/docker/overlay2/a/merged rw - overlay overlay rw", false},
        {"1 0 0:47 / /run/user/1000/doc rw - fuse.portal portal rw", false},
        {"1 0 0:46 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw", false},
        {"1 0 0:48 / /mnt/mtp rw - fuse.jmtpfs jmtpfs rw", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        write_file(dir / "mountinfo", std::string(c.line) + "\n");
        auto mounts = read_mount_table(dir / "mountinfo");
        // Checked before front(), which is undefined on an empty vector.
        ASSERT_TRUE(mounts && mounts->size() == 1) << c.line;
        EXPECT_EQ(is_storage(mounts->front()), c.storage) << c.line;
    }
}

TEST(MountTable, BadLinesAreLeftOut) {
    TempDir dir;
    write_file(dir / "mountinfo",
               "27 1 259:2 / / rw - ext4 /dev/vda rw\n"
               "this is not a mount\n"
               "30 27 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n");
    auto mounts = read_mount_table(dir / "mountinfo");
    ASSERT_TRUE(mounts);
    ASSERT_EQ(mounts->size(), 2u);
    EXPECT_EQ((*mounts)[1].target, "/media/usb");
}

TEST(MountTable, MountHoldingAPathIsTheDeepestAndTheLastStacked) {
    std::vector<Mount> mounts = {
        {1, 1, "/", "/", "ext4", "/dev/a"},
        {2, 2, "/", "/home", "ext4", "/dev/b"},
        {3, 3, "/", "/home", "ext4", "/dev/c"},  // mounted over /dev/b
        {4, 4, "/", "/home/alice/nfs", "nfs", "srv:/x"},
    };
    struct Case {
        const char* path;
        dev_t device;
    } cases[] = {
        {"/", 1}, {"/etc", 1}, {"/home2", 1}, {"/home", 3}, {"/home/alice", 3}, {"/home/alice/nfs/x", 4},
    };
    for (const Case& c : cases) {
        // "/home2" gives device 1, as a target matches whole path components and not just leading
        // characters. "/home" gives 3, the later of the two mounted there.
        const Mount* m = mount_holding(mounts, c.path);
        ASSERT_TRUE(m) << c.path;
        EXPECT_EQ(m->device, c.device) << c.path;
    }
}

}  // namespace
