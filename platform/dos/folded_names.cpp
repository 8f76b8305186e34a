// match_name, with the names of a few directories kept so that a run of new
// files in one folder does not read the whole folder for each of them.
//
// A directory's names are kept only on file systems of this machine, where
// inotify reports every change to them whoever makes it: what another
// program creates, renames or removes is applied before the next look-up,
// and a directory replaced by another at the same path is read again. On
// network and FUSE file systems, which may change elsewhere unreported,
// every look-up reads the directory.
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dos/dos_path.h"

namespace platform::dos {
namespace {

constexpr size_t most_directories = 8;
// In all the directories kept together; a larger one is read at every look-up.
constexpr size_t most_names = 100000;
constexpr uint32_t watched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                             IN_ONLYDIR;

struct FoldedHash {
    using is_transparent = void;
    // Not kept in the nodes, which keeps a name's node small.
    size_t operator()(std::string_view s) const noexcept {
        uint64_t h = 14695981039346656037ull;
        for (char c : s) h = (h ^ static_cast<unsigned char>(fold(c))) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// Every name exactly, hashed without case, so the names differing from one
// only in case share its bucket.
using Names = std::unordered_set<std::string, FoldedHash, std::equal_to<>>;

std::optional<std::string> smallest(const Names& names, std::string_view name) {
    if (names.empty()) return std::nullopt;
    const std::string* found = nullptr;
    size_t b = names.bucket(std::string(name));
    for (auto it = names.begin(b); it != names.end(b); ++it)
        if (same_ignoring_case(*it, name) && (!found || *it < *found)) found = &*it;
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

std::optional<std::string> smallest(const std::vector<std::string>& names, std::string_view name) {
    const std::string* found = nullptr;
    for (const std::string& n : names)
        if (same_ignoring_case(n, name) && (!found || n < *found)) found = &n;
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

// Takes `fd`. False when the reading failed part way, leaving `out` short.
bool names_in(int fd, std::vector<std::string>& out) {
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* e = readdir(d);
        if (!e) break;
        std::string_view n = e->d_name;
        if (n != "." && n != "..") out.emplace_back(n);
    }
    bool whole = errno == 0;
    closedir(d);
    return whole;
}

bool changes_reported(int fd) {
    struct statfs s;
    if (fstatfs(fd, &s) != 0) return false;
    switch (static_cast<uint32_t>(s.f_type)) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case EXT4_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

struct Directory {
    std::string path;
    dev_t dev;
    ino_t ino;
    uint64_t serial;
    uint64_t used = 0;
    bool reading = true;  // its names are being read, and not kept yet
    bool spoiled = false;  // changed while they were read
    Names names;
};

class FoldedNames {
public:
    std::optional<std::string> find(const std::string& dir, std::string_view name);

private:
    std::mutex lock_;
    int inotify_ = -1;
    pid_t owner_ = 0;
    std::unordered_map<int, Directory> by_watch_;
    std::unordered_map<std::string, int> by_path_;
    uint64_t clock_ = 0;
    size_t kept_ = 0;

    bool ready();
    void drain();
    void apply(int wd, uint32_t mask, std::string_view name);
    void add(Directory& d, std::string_view name);
    void remove(Directory& d, std::string_view name);
    void forget(int wd, bool unwatch = true);
    void forget_all();
    std::optional<std::pair<int, uint64_t>> watch(int fd, const std::string& dir);
    void keep(int wd, uint64_t serial, bool whole, const std::vector<std::string>& names);
};

// A child of fork() would read the events its parent needs, so it starts
// afresh with its own.
bool FoldedNames::ready() {
    pid_t pid = getpid();
    if (owner_ != pid) {
        if (owner_ && inotify_ >= 0) close(inotify_);
        by_watch_.clear();
        by_path_.clear();
        kept_ = 0;
        owner_ = pid;
        inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    return inotify_ >= 0;
}

void FoldedNames::drain() {
    alignas(inotify_event) char buf[16384];
    for (;;) {
        ssize_t n = read(inotify_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            apply(e->wd, e->mask, e->len ? std::string_view(e->name) : std::string_view());
        }
    }
}

void FoldedNames::apply(int wd, uint32_t mask, std::string_view name) {
    if (mask & IN_Q_OVERFLOW) return forget_all();
    auto it = by_watch_.find(wd);
    if (it == by_watch_.end()) return;
    if (mask & IN_IGNORED) return forget(wd, false);
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) return forget(wd);
    Directory& d = it->second;
    if (d.reading) {
        d.spoiled = true;
        return;
    }
    if (mask & (IN_CREATE | IN_MOVED_TO)) add(d, name);
    if (mask & (IN_DELETE | IN_MOVED_FROM)) remove(d, name);
    if (kept_ > most_names) forget(wd);
}

// An event can come after a reading that already showed its change, so
// adding what is there and removing what is not change nothing.
void FoldedNames::add(Directory& d, std::string_view name) {
    if (d.names.emplace(name).second) ++kept_;
}

void FoldedNames::remove(Directory& d, std::string_view name) {
    auto it = d.names.find(name);
    if (it == d.names.end()) return;
    d.names.erase(it);
    --kept_;
}

void FoldedNames::forget(int wd, bool unwatch) {
    auto it = by_watch_.find(wd);
    if (it == by_watch_.end()) return;
    if (unwatch) inotify_rm_watch(inotify_, wd);
    by_path_.erase(it->second.path);
    kept_ -= it->second.names.size();
    by_watch_.erase(it);
}

void FoldedNames::forget_all() {
    while (!by_watch_.empty()) forget(by_watch_.begin()->first);
}

// Watches the directory open as `fd` before its names are read, so no
// change can fall between the reading and the watching.
std::optional<std::pair<int, uint64_t>> FoldedNames::watch(int fd, const std::string& dir) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !changes_reported(fd)) return std::nullopt;
    std::lock_guard hold(lock_);
    if (!ready() || by_path_.count(dir)) return std::nullopt;
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    int wd = inotify_add_watch(inotify_, self.c_str(), watched);
    if (wd < 0) return std::nullopt;
    // The same directory by another path, or being read by another thread.
    if (by_watch_.count(wd)) return std::nullopt;
    while (by_watch_.size() >= most_directories) {
        auto oldest = by_watch_.begin();
        for (auto it = by_watch_.begin(); it != by_watch_.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        forget(oldest->first);
    }
    uint64_t serial = ++clock_;
    Directory d{.path = dir, .dev = st.st_dev, .ino = st.st_ino, .serial = serial, .used = serial, .names = {}};
    by_watch_.emplace(wd, std::move(d));
    by_path_[dir] = wd;
    return std::pair{wd, serial};
}

void FoldedNames::keep(int wd, uint64_t serial, bool whole, const std::vector<std::string>& names) {
    std::lock_guard hold(lock_);
    if (!ready()) return;
    drain();
    auto it = by_watch_.find(wd);
    if (it == by_watch_.end() || it->second.serial != serial) return;
    Directory& d = it->second;
    if (!whole || d.spoiled || kept_ + names.size() > most_names) return forget(wd);
    for (const std::string& n : names) add(d, n);
    d.reading = false;
    d.used = ++clock_;
}

std::optional<std::string> FoldedNames::find(const std::string& dir, std::string_view name) {
    // Outside the lock, as the path may lead onto a drive that does not answer.
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::lock_guard hold(lock_);
        if (ready()) {
            drain();
            auto p = by_path_.find(dir);
            if (p != by_path_.end()) {
                Directory& d = by_watch_.at(p->second);
                if (d.dev != st.st_dev || d.ino != st.st_ino) {
                    forget(p->second);
                } else if (!d.reading) {
                    d.used = ++clock_;
                    return smallest(d.names, name);
                }
            }
        }
    }
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto watching = watch(fd, dir);
    std::vector<std::string> names;
    bool whole = names_in(fd, names);
    if (watching) keep(watching->first, watching->second, whole, names);
    return smallest(names, name);
}

FoldedNames& folded_names() {
    static FoldedNames* names = new FoldedNames;
    return *names;
}

}  // namespace

std::optional<std::string> match_name(const std::string& dir, std::string_view name) {
    return folded_names().find(dir, name);
}

}  // namespace platform::dos
