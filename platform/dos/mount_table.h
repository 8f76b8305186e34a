// The host's mount table, as libmount reads it from a mountinfo file (with
// its \040-style escapes), and which of its mounts are storage a drive
// letter should be given to.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::dos {

struct Mount {
    int id = 0;
    dev_t device = 0;
    std::string root;    // the directory of the file system mounted here
    std::string target;  // the mount point
    std::string type;
    std::string source;
    bool pseudo = false;   // libmount's list: proc, sysfs, cgroup, tmpfs, overlay, autofs...
    bool network = false;  // nfs, cifs, sshfs, 9p...
    bool operator==(const Mount&) const = default;
};

// Empty when the file cannot be read or parsed.
std::optional<std::vector<Mount>> read_mount_table(const std::string& mountinfo);

// Block devices (disks, partitions, memory cards, disc images), ZFS datasets
// and network shares. Left out: libmount's pseudo and system file systems
// (tmpfs and container overlays among them), squashfs images (snaps, live
// media), and other sources that are no device (fuse portals, gvfs).
bool is_storage(const Mount& m);

// The last-mounted entry whose mount point holds `path`, by name alone: a
// stat could hang on a dead network mount.
const Mount* mount_holding(const std::vector<Mount>& mounts, const std::string& path);

// True when `path` is `dir` or lies under it; both absolute, no trailing /.
bool path_within(const std::string& path, const std::string& dir);

}  // namespace platform::dos
