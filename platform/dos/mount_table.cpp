/*
 * Reads a mountinfo file through libmount into plain Mount records, then answers questions from
 * those records alone. Parsing is the only step that reads a file. Choosing storage and finding
 * the mount that holds a path compare strings and flags, so they can run on a kept or made-up
 * table.
 */
#include "dos/mount_table.h"

#include <libmount/libmount.h>

#include <memory>

namespace platform::dos {
namespace {

struct TableFree {
    void operator()(libmnt_table* t) const { mnt_unref_table(t); }
};
struct IterFree {
    void operator()(libmnt_iter* i) const { mnt_free_iter(i); }
};

// Constructing a std::string from a null pointer is undefined, so an absent field becomes empty.
std::string text(const char* s) { return s ? s : ""; }

// libmount prints every line it cannot parse unless told otherwise; a bad
// line is simply left out.
int ignore_bad_line(libmnt_table*, const char*, int) { return 1; }

}  // namespace

std::optional<std::vector<Mount>> read_mount_table(const std::string& mountinfo) {
    std::unique_ptr<libmnt_table, TableFree> table(mnt_new_table());
    if (!table) return std::nullopt;
    mnt_table_set_parser_errcb(table.get(), ignore_bad_line);
    if (mnt_table_parse_file(table.get(), mountinfo.c_str()) != 0) return std::nullopt;
    std::unique_ptr<libmnt_iter, IterFree> it(mnt_new_iter(MNT_ITER_FORWARD));
    std::vector<Mount> mounts;
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), it.get(), &fs) == 0) {
        Mount m;
        m.id = mnt_fs_get_id(fs);
        m.device = mnt_fs_get_devno(fs);
        m.root = text(mnt_fs_get_root(fs));
        m.target = text(mnt_fs_get_target(fs));
        m.type = text(mnt_fs_get_fstype(fs));
        m.source = text(mnt_fs_get_source(fs));
        m.pseudo = mnt_fs_is_pseudofs(fs);
        m.network = mnt_fs_is_netfs(fs);
        // An empty target would pass path_within for every absolute path.
        if (!m.target.empty() && m.target[0] == '/') mounts.push_back(std::move(m));
    }
    return mounts;
}

bool is_storage(const Mount& m) {
    if (m.pseudo || m.type == "squashfs") return false;
    // Comes before the source test, since a share's source, such as server:/export, does not start
    // with /dev/.
    if (m.network) return true;
    return m.source.starts_with("/dev/") || m.type == "zfs";
}

bool path_within(const std::string& path, const std::string& dir) {
    if (dir == "/") return !path.empty() && path[0] == '/';
    // For dir /mnt/data, the path /mnt/database matches the first 9 characters, but its next one
    // is b and not a slash, so it is outside.
    return path.starts_with(dir) && (path.size() == dir.size() || path[dir.size()] == '/');
}

// The result points into `mounts` and is valid only as long as that vector is unchanged; null when
// no target holds the path.
const Mount* mount_holding(const std::vector<Mount>& mounts, const std::string& path) {
    const Mount* best = nullptr;
    for (const Mount& m : mounts) {
        if (!path_within(path, m.target)) continue;
        // Later lines of mountinfo are mounted over earlier ones.
        if (!best || m.target.size() >= best->target.size()) best = &m;
    }
    return best;
}

}  // namespace platform::dos
