#include "dos/drive_map.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "doscalls.h"

namespace platform::dos {
namespace {

constexpr int drive_c = 2;
constexpr int drive_d = 3;
constexpr long proc_super_magic = 0x9fa0;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string without_trailing_slash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string home_directory() {
    std::string home = env("HOME");
    if (home.empty() || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "/";
    }
    return without_trailing_slash(home);
}

bool read_all(int fd, std::string& out) {
    char buf[8192];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
        at += n;
    }
}

bool write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        s.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void make_parents(const std::string& file) {
    for (size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1))
        mkdir(file.substr(0, at).c_str(), 0755);
}

std::optional<std::array<long long, 4>> stamp_of(const std::string& file) {
    struct stat st;
    if (stat(file.c_str(), &st) != 0) return std::nullopt;
    return std::array<long long, 4>{static_cast<long long>(st.st_ino), static_cast<long long>(st.st_size),
                                    static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

std::optional<Drive> drive_from(const std::optional<DriveEntry>& e, const std::string& home) {
    if (!e) return std::nullopt;
    return Drive{e->kind, without_trailing_slash(expand_home(e->path, home))};
}

}  // namespace

DriveMapSettings settings_from_environment() {
    DriveMapSettings s;
    s.home = home_directory();
    s.map_file = env("ORVANE_DRIVE_MAP");
    if (s.map_file.empty()) {
        std::string config = env("XDG_CONFIG_HOME");
        if (config.empty() || config[0] != '/') config = s.home + "/.config";
        s.map_file = without_trailing_slash(config) + "/orvane/drives";
    }
    if (std::string m = env("ORVANE_MOUNTINFO"); !m.empty()) s.mountinfo = m;
    return s;
}

DriveMap::DriveMap(DriveMapSettings settings) : settings_(std::move(settings)) {
    settings_.home = without_trailing_slash(settings_.home.empty() ? home_directory() : settings_.home);
    if (!settings_.measure) settings_.measure = measure_directory;
    watch_fd_ = open(settings_.mountinfo.c_str(), O_RDONLY | O_CLOEXEC);
    struct statfs fs;
    watched_ = watch_fd_ >= 0 && fstatfs(watch_fd_, &fs) == 0 && fs.f_type == proc_super_magic;
    update_letters_locked();
}

DriveMap::~DriveMap() {
    if (watch_fd_ >= 0) close(watch_fd_);
}

void DriveMap::report_locked(const std::string& message) {
    if (reported_.insert(message).second) std::fprintf(stderr, "orvane: %s\n", message.c_str());
}

// The kernel flags its table when it changes; any other file (a test's) is
// read every time.
void DriveMap::reload_mounts_locked() {
    if (watched_ && !mounts_.empty()) {
        pollfd p{watch_fd_, POLLPRI, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLPRI | POLLERR))) return;
    }
    auto m = read_mount_table(settings_.mountinfo);
    if (!m) report_locked("cannot read the mount table " + settings_.mountinfo);
    std::vector<Mount> now = m ? std::move(*m) : std::vector<Mount>{};
    if (now == mounts_) return;
    mounts_ = std::move(now);
    assign_due_ = true;
}

void DriveMap::take_file_locked(const DriveMapFile& file) {
    for (int n = 0; n < 26; ++n) {
        file_[n] = drive_from(file.letters[n], settings_.home);
        if (file_[n]) unsaved_[n].reset();
    }
    update_letters_locked();
    assign_due_ = true;
    for (const DriveMapProblem& p : file.problems)
        report_locked(settings_.map_file + " line " + std::to_string(p.line) + ": " + p.reason + ": " + p.text);
}

void DriveMap::reload_file_locked() {
    auto stamp = stamp_of(settings_.map_file);
    if (stamp == file_stamp_) return;
    file_stamp_ = stamp;
    std::string text;
    int fd = open(settings_.map_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (!read_all(fd, text)) report_locked("cannot read " + settings_.map_file + ": " + std::strerror(errno));
        close(fd);
    }
    take_file_locked(parse_drive_map(text));
}

void DriveMap::update_letters_locked() {
    letters_ = file_;
    if (!letters_[drive_c]) letters_[drive_c] = Drive{DriveKind::dir, settings_.home};
    for (int n = 0; n < 26; ++n)
        if (!letters_[n]) letters_[n] = unsaved_[n];
}

// Of mounts stacked on one point only the last is seen.
const Mount* DriveMap::mounted_at_locked(const std::string& target) const {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
        if (it->target == target) return &*it;
    return nullptr;
}

const std::string* DriveMap::root_locked(int n) const {
    const auto& d = letters_[n];
    if (!d || (d->kind == DriveKind::mount && !mounted_at_locked(d->path))) return nullptr;
    return &d->path;
}

// Nothing new can come of it while the mounts and the file stay as they
// were and every mount asked has answered.
void DriveMap::assign_locked(Millis deadline) {
    if (!assign_due_) return;
    assign_due_ = false;
    std::set<std::string> lettered;
    std::set<dev_t> covered;
    for (const auto& d : letters_) {
        if (!d) continue;
        const Mount* m = d->kind == DriveKind::mount ? mounted_at_locked(d->path) : mount_holding(mounts_, d->path);
        if (d->kind == DriveKind::mount) lettered.insert(d->path);
        if (m) covered.insert(m->device);
    }
    std::vector<const Mount*> candidates;
    for (const Mount& m : mounts_)
        if (is_storage(m) && !lettered.count(m.target) && !covered.count(m.device) && !unusable_.count(m.id) &&
            mounted_at_locked(m.target) == &m)
            candidates.push_back(&m);
    if (candidates.empty()) return;
    std::vector<std::shared_ptr<Probe>> probes;
    for (const Mount* m : candidates)
        probes.push_back(start_probe("mount " + m->target, [f = settings_.measure, t = m->target] { return f(t); }));

    // One letter a device: for its whole file system rather than a bind
    // mount of a part, then for the shortest mount point.
    std::map<dev_t, const Mount*> best;
    auto rank = [](const Mount* x) { return std::make_tuple(x->root != "/", x->target.size(), x->target); };
    for (size_t i = 0; i < candidates.size(); ++i) {
        auto answer = probes[i] ? await_probe(*probes[i], deadline) : std::nullopt;
        if (!answer) {
            assign_due_ = true;
            continue;
        }
        const Mount* m = candidates[i];
        if (answer->rc != 0 || answer->total_bytes == 0) {
            unusable_.insert(m->id);
            continue;
        }
        const Mount*& b = best[m->device];
        if (!b || rank(m) < rank(b)) b = m;
    }
    std::vector<const Mount*> fresh;
    for (auto& [device, m] : best) fresh.push_back(m);
    std::sort(fresh.begin(), fresh.end(), [](auto* a, auto* b) { return a->target < b->target; });
    if (!fresh.empty()) save_locked(fresh);
}

// Appends under a lock and after reading the file again, so two programs
// starting together do not give one letter twice.
void DriveMap::save_locked(const std::vector<const Mount*>& fresh) {
    make_parents(settings_.map_file);
    int fd = open(settings_.map_file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::string text;
    bool ok = fd >= 0 && flock(fd, LOCK_EX) == 0 && read_all(fd, text);
    DriveMapFile file = parse_drive_map(text);
    std::string added = text.empty() ? std::string(drive_map_header) : text.back() != '\n' ? "\n" : "";
    auto taken = [&](int n) { return n == drive_c || file.letters[n] || unsaved_[n]; };
    std::array<std::optional<Drive>, 26> extra;
    for (const Mount* m : fresh) {
        bool known = false;
        for (const auto& e : file.letters)
            known = known || (e && e->kind == DriveKind::mount && e->path == m->target);
        if (known) continue;
        int n = drive_d;
        while (n < 26 && taken(n)) ++n;
        if (n == 26) {
            report_locked("no drive letter left for " + m->target);
            continue;
        }
        file.letters[n] = DriveEntry{DriveKind::mount, m->target};
        extra[n] = Drive{DriveKind::mount, m->target};
        added += format_drive_line(n, *file.letters[n], m->source + " " + m->type);
    }
    ok = ok && write_all(fd, added);
    if (fd >= 0) close(fd);
    if (!ok) {
        report_locked("cannot save drive letters in " + settings_.map_file + " (" + std::strerror(errno) +
                      "); they last until the program ends");
        for (int n = 0; n < 26; ++n)
            if (extra[n]) unsaved_[n] = extra[n];
        update_letters_locked();
        return;
    }
    file_stamp_ = stamp_of(settings_.map_file);
    take_file_locked(file);
}

void DriveMap::refresh(Millis deadline) {
    std::lock_guard lock(mutex_);
    reload_mounts_locked();
    reload_file_locked();
    assign_locked(deadline);
}

ULONG DriveMap::present(Millis deadline) {
    refresh(deadline);
    std::lock_guard lock(mutex_);
    const auto& letters = letters_;
    ULONG mask = 0;
    std::array<std::shared_ptr<Probe>, 26> probes;
    for (int n = 0; n < 26; ++n) {
        if (!letters[n]) continue;
        if (letters[n]->kind == DriveKind::mount) {
            if (mounted_at_locked(letters[n]->path)) mask |= 1u << n;
            continue;
        }
        probes[n] = start_probe("dir " + letters[n]->path, [f = settings_.measure, p = letters[n]->path] { return f(p); });
    }
    // A directory that did not answer in time keeps its last state.
    for (int n = 0; n < 26; ++n) {
        if (!letters[n] || letters[n]->kind != DriveKind::dir) continue;
        if (auto a = probes[n] ? await_probe(*probes[n], deadline) : std::nullopt) dir_seen_[n] = a->rc == 0;
        if (dir_seen_[n]) mask |= 1u << n;
    }
    return mask;
}

std::optional<Drive> DriveMap::drive(int n) {
    if (n < 0 || n >= 26) return std::nullopt;
    std::lock_guard lock(mutex_);
    return letters_[n];
}

std::optional<std::string> DriveMap::root(int n) {
    if (n < 0 || n >= 26) return std::nullopt;
    std::lock_guard lock(mutex_);
    const std::string* r = root_locked(n);
    if (!r) return std::nullopt;
    return *r;
}

std::optional<Mount> DriveMap::mount_of(int n) {
    if (n < 0 || n >= 26) return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto& d = letters_[n];
    if (!d) return std::nullopt;
    const Mount* m = d->kind == DriveKind::mount ? mounted_at_locked(d->path) : mount_holding(mounts_, d->path);
    if (!m) return std::nullopt;
    return *m;
}

FsAnswer DriveMap::measure(int n) {
    auto r = root(n);
    if (!r) return {ERROR_NOT_READY};
    return settings_.measure(*r);
}

int DriveMap::drive_of(const std::string& host_path) {
    std::lock_guard lock(mutex_);
    int found = -1;
    size_t longest = 0;
    for (int n = 0; n < 26; ++n) {
        const std::string* r = root_locked(n);
        if (r && path_within(host_path, *r) && (found < 0 || r->size() > longest)) {
            found = n;
            longest = r->size();
        }
    }
    return found;
}

namespace {
std::unique_ptr<DriveMap>& current_map() {
    static std::unique_ptr<DriveMap> m;
    return m;
}
std::mutex& current_mutex() {
    static std::mutex m;
    return m;
}
}  // namespace

DriveMap& drive_map() {
    std::lock_guard lock(current_mutex());
    auto& m = current_map();
    if (!m) m = std::make_unique<DriveMap>(settings_from_environment());
    return *m;
}

void configure_drive_map(DriveMapSettings settings) {
    std::lock_guard lock(current_mutex());
    current_map() = std::make_unique<DriveMap>(std::move(settings));
}

}  // namespace platform::dos
