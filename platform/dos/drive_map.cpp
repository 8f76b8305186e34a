#include "dos/drive_map.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "doscalls.h"
#include "dos/fs_provider.h"
#include "host/printable.h"
#include "host/user_dirs.h"

namespace platform::dos {
namespace {

constexpr long proc_super_magic = 0x9fa0;

// Another program of ours holds the file's lock while it appends a line or
// two. One that holds it longer is stuck: a call then waits for it no more
// than once in this long, so a survey of many drives is not slowed by each.
constexpr Millis lock_retry = 5;
constexpr Millis lock_patience = 1000;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::optional<std::array<long long, 4>> stamp_of(const std::string& file) {
    struct stat st;
    if (stat(file.c_str(), &st) != 0) return std::nullopt;
    return std::array<long long, 4>{static_cast<long long>(st.st_ino), static_cast<long long>(st.st_size),
                                    static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

}  // namespace

struct DriveMap::FileLock {
    std::unique_ptr<host::file_lock> lock;
    bool busy = false;  // held by someone else until the deadline
    int error = 0;
};

DriveMapSettings settings_from_environment() {
    DriveMapSettings s;
    s.home = host::home_directory();
    s.map_file = env("ORVANE_DRIVE_MAP");
    if (s.map_file.empty()) s.map_file = host::config_home() + "/orvane/drives";
    if (std::string m = env("ORVANE_MOUNTINFO"); !m.empty()) s.mountinfo = m;
    return s;
}

DriveMap::DriveMap(DriveMapSettings settings) : settings_(std::move(settings)) {
    settings_.home = without_trailing_slash(settings_.home.empty() ? host::home_directory() : settings_.home);
    if (!settings_.measure) settings_.measure = measure_directory;
    watch_fd_ = open(settings_.mountinfo.c_str(), O_RDONLY | O_CLOEXEC);
    struct statfs fs;
    watched_ = watch_fd_ >= 0 && fstatfs(watch_fd_, &fs) == 0 && fs.f_type == proc_super_magic;
    letters_ = compose_letters(file_, settings_.home, unsaved_);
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
    if (!m) report_locked("cannot read the mount table " + host::printable(settings_.mountinfo));
    std::vector<Mount> now = m ? std::move(*m) : std::vector<Mount>{};
    if (now == mounts_) return;
    mounts_ = std::move(now);
    ++mounts_generation_;
    answered_.clear();
    assign_due_ = true;
}

// Whatever sits where the file should be, reading it never blocks and never
// takes more than the limit; what is no drive map leaves the defaults.
bool DriveMap::file_readable_locked(const host::file_text& in) {
    std::string f = host::printable(settings_.map_file);
    switch (in.status) {
    case host::read_status::ok:
    case host::read_status::missing:
        file_usable_ = true;
        return true;
    case host::read_status::not_regular:
        report_locked(f + " is not a plain file: the default drive letters are used, and new ones are not saved");
        break;
    case host::read_status::too_large:
        report_locked(f + " is too large for a drive map (over " + std::to_string(drive_map_file_limit >> 10) +
                      " KiB): the default drive letters are used, and new ones are not saved");
        break;
    case host::read_status::failed:
        report_locked("cannot read " + f + ": " + std::strerror(in.error));
        return false;
    }
    file_usable_ = false;
    return false;
}

void DriveMap::take_file_locked(const DriveMapFile& file) {
    file_.letters = file.letters;
    for (int n = 0; n < 26; ++n)
        if (file_.letters[n]) unsaved_[n].reset();
    letters_ = compose_letters(file_, settings_.home, unsaved_);
    assign_due_ = true;
    for (const DriveMapProblem& p : file.problems)
        report_locked(host::printable(settings_.map_file) + " line " + std::to_string(p.line) + ": " + p.reason +
                      ": " + host::printable(p.text));
}

void DriveMap::reload_file_locked() {
    auto stamp = stamp_of(settings_.map_file);
    if (stamp == file_stamp_) return;
    file_stamp_ = stamp;
    host::file_text in = host::read_file(settings_.map_file, drive_map_file_limit);
    file_readable_locked(in);
    take_file_locked(parse_drive_map(in.text));
}

const std::string* DriveMap::root_locked(int n) const {
    const auto& d = letters_[n];
    if (!d || (d->kind == DriveKind::mount && !mounted_at(mounts_, d->path))) return nullptr;
    return &d->path;
}

void DriveMap::keep_unsaved_locked(const std::vector<NewLetter>& added) {
    for (const NewLetter& l : added) unsaved_[l.letter] = Drive{DriveKind::mount, l.mount.target};
    letters_ = compose_letters(file_, settings_.home, unsaved_);
}

// Tried without blocking, again and again on the clock until the deadline:
// the holder is another process, which nothing here can hurry.
DriveMap::FileLock DriveMap::lock_file(Millis deadline) {
    Clock& c = clock();
    bool patient = c.now() >= lock_patience_from_.load();
    for (;;) {
        auto lock = std::make_unique<host::file_lock>(settings_.map_file, host::file_lock::mode::try_once);
        if (lock->held()) return {std::move(lock)};
        int error = errno;
        if (error != EWOULDBLOCK) return {nullptr, false, error};
        Millis now = c.now();
        if (!patient || now >= deadline) {
            if (patient) lock_patience_from_ = now + lock_patience;
            return {nullptr, true, error};
        }
        c.wait_until(std::min(deadline, now + lock_retry), nullptr);
    }
}

void DriveMap::note_locked(const LetterChoice& choice) {
    if (choice.unanswered) assign_due_ = true;
    unusable_.insert(choice.unusable.begin(), choice.unusable.end());
    for (const std::string& target : choice.no_letter_left)
        report_locked("no drive letter left for " + host::printable(target));
}

void DriveMap::cannot_save_locked(const LetterChoice& choice, int error) {
    report_locked("cannot save drive letters in " + host::printable(settings_.map_file) + " (" + std::strerror(error) +
                  "); they last until the program ends");
    keep_unsaved_locked(choice.added);
}

// Appends under the lock and after reading the file again, so two programs
// starting together do not give one letter twice.
void DriveMap::save_locked(int fd) {
    host::file_text in = host::read_file(settings_.map_file, drive_map_file_limit);
    if (!file_readable_locked(in)) {
        // Replaced meanwhile by something that is no drive map, or unreadable.
        if (!file_usable_) take_file_locked(DriveMapFile{});
        LetterChoice choice = choose_letters(mounts_, letters_, unusable_, answered_);
        if (file_usable_)
            cannot_save_locked(choice, in.error);
        else
            keep_unsaved_locked(choice.added);
        return;
    }
    DriveMapFile file = parse_drive_map(in.text);
    Letters taken = compose_letters(file, settings_.home, unsaved_);
    LetterChoice choice = choose_letters(mounts_, taken, unusable_, answered_);
    note_locked(choice);
    std::string added;
    if (!choice.added.empty()) {
        added = in.text.empty() ? std::string(drive_map_header) : in.text.back() != '\n' ? "\n" : "";
        for (const NewLetter& l : choice.added)
            added += format_drive_line(l.letter, {DriveKind::mount, l.mount.target},
                                       l.mount.source + " " + l.mount.type);
        if (lseek(fd, 0, SEEK_END) < 0 || !host::write_all(fd, added)) {
            int error = errno;
            file_stamp_ = stamp_of(settings_.map_file);
            take_file_locked(file);
            cannot_save_locked(choice, error);
            return;
        }
    }
    file_stamp_ = stamp_of(settings_.map_file);
    take_file_locked(parse_drive_map(in.text + added));
}

// The answers come from a wait made with the map free; meanwhile the mount
// table may have changed, and then they are asked for again.
void DriveMap::settle(const std::map<int, FsAnswer>& answers, uint64_t generation, Millis deadline) {
    {
        std::lock_guard lock(mutex_);
        if (generation != mounts_generation_) {
            assign_due_ = true;
            return;
        }
        answered_.insert(answers.begin(), answers.end());
        LetterChoice choice = choose_letters(mounts_, letters_, unusable_, answered_);
        note_locked(choice);
        if (choice.added.empty()) return;
        if (!file_usable_) {
            keep_unsaved_locked(choice.added);
            return;
        }
    }
    host::make_parent_directories(settings_.map_file);
    FileLock file = lock_file(deadline);
    std::lock_guard lock(mutex_);
    if (generation != mounts_generation_ || file.busy) {
        if (file.busy)
            report_locked(host::printable(settings_.map_file) +
                          " is locked by another program: new drives get their letters once it is free");
        assign_due_ = true;
        return;
    }
    if (!file.lock) {
        cannot_save_locked(choose_letters(mounts_, letters_, unusable_, answered_), file.error);
        return;
    }
    save_locked(file.lock->fd());
}

void DriveMap::refresh(Millis deadline) {
    {
        std::lock_guard lock(mutex_);
        reload_mounts_locked();
        reload_file_locked();
    }
    give_letters(deadline);
}

void DriveMap::give_letters(Millis deadline) {
    std::vector<int> ids;
    std::vector<std::shared_ptr<Probe>> probes;
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        // Nothing new can come of it while the mounts and the file stay as
        // they were and every mount asked has answered.
        if (!assign_due_) return;
        assign_due_ = false;
        std::vector<const Mount*> unlettered = unlettered_mounts(mounts_, letters_, unusable_);
        if (unlettered.empty()) return;
        for (const Mount* m : unlettered) {
            if (answered_.count(m->id)) continue;
            ids.push_back(m->id);
            auto ask = [f = settings_.measure, t = m->target] { return f(t); };
            probes.push_back(start_probe("mount " + m->target, std::move(ask)));
        }
        generation = mounts_generation_;
    }
    // With the map free, so that another call need not wait for these too.
    std::map<int, FsAnswer> answers;
    for (size_t i = 0; i < probes.size(); ++i)
        if (auto a = probes[i] ? await_probe(*probes[i], deadline) : std::nullopt) answers[ids[i]] = *a;
    settle(answers, generation, deadline);
}

DriveLook DriveMap::look(ULONG wanted, Millis deadline) {
    // The directories are asked before new mounts are waited for, so that a
    // new mount that does not answer leaves them their time.
    std::vector<int> asked;  // the drive of each probe, the directories first
    std::vector<std::string> paths;  // of the directories
    std::vector<std::shared_ptr<Probe>> probes;
    size_t dirs = 0;
    {
        std::lock_guard lock(mutex_);
        reload_mounts_locked();
        reload_file_locked();
        std::vector<ProbeRequest> asks;
        for (int n = 0; n < 26; ++n) {
            const auto& d = letters_[n];
            if (!d || d->kind != DriveKind::dir) continue;
            asked.push_back(n);
            paths.push_back(d->path);
            asks.push_back({"dir " + d->path, [f = settings_.measure, p = d->path] { return f(p); }});
        }
        dirs = asks.size();
        for (int n = 0; n < 26; ++n) {
            const std::string* root = wanted & (1u << n) ? root_locked(n) : nullptr;
            if (!root || letters_[n]->kind != DriveKind::mount) continue;
            asked.push_back(n);
            asks.push_back({space_key(n), [f = settings_.measure, p = *root] { return f(p); }});
        }
        probes = start_probes(std::move(asks));
    }
    give_letters(deadline);
    // The last first: one worker answers them in order, so this thread is
    // woken once for the lot rather than once a directory.
    std::array<std::optional<FsAnswer>, 26> seen;
    for (size_t i = dirs; i-- > 0;)
        if (probes[i]) seen[asked[i]] = await_probe(*probes[i], deadline);
    DriveLook look;
    std::lock_guard lock(mutex_);
    for (int n = 0; n < 26; ++n) {
        const auto& d = letters_[n];
        if (d && d->kind == DriveKind::mount && mounted_at(mounts_, d->path)) look.present |= 1u << n;
        look.check[n] = check_locked(n);
    }
    // A directory that did not answer in time keeps its last state, and
    // its space is asked anew.
    for (size_t i = 0; i < dirs; ++i) {
        int n = asked[i];
        const auto& d = letters_[n];
        bool same = d && d->kind == DriveKind::dir && d->path == paths[i];
        if (seen[n]) {
            dir_seen_[n] = seen[n]->rc == 0;
            if (same) look.space[n] = std::move(probes[i]);
        }
        if (dir_seen_[n] && d && d->kind == DriveKind::dir) look.present |= 1u << n;
    }
    for (size_t i = dirs; i < probes.size(); ++i) look.space[asked[i]] = std::move(probes[i]);
    return look;
}

std::optional<Drive> DriveMap::drive(int n) {
    if (n < 0 || n >= 26) return std::nullopt;
    std::lock_guard lock(mutex_);
    return letters_[n];
}

APIRET DriveMap::check_locked(int n) const {
    if (!letters_[n]) return ERROR_INVALID_DRIVE;
    return root_locked(n) ? NO_ERROR : ERROR_NOT_READY;
}

APIRET DriveMap::check(int n) {
    if (n < 0 || n >= 26) return ERROR_INVALID_DRIVE;
    std::lock_guard lock(mutex_);
    return check_locked(n);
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
    const Mount* m = d->kind == DriveKind::mount ? mounted_at(mounts_, d->path) : mount_holding(mounts_, d->path);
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
// Never destroyed: a hung worker may still ask for the map during exit.
struct Current {
    std::mutex mutex;
    std::shared_ptr<DriveMap> map;
};
Current& current() {
    static auto* c = new Current;
    return *c;
}
}  // namespace

std::shared_ptr<DriveMap> drive_map() {
    Current& c = current();
    std::lock_guard lock(c.mutex);
    if (!c.map) c.map = std::make_shared<DriveMap>(settings_from_environment());
    return c.map;
}

void configure_drive_map(DriveMapSettings settings) {
    auto fresh = std::make_shared<DriveMap>(std::move(settings));
    {
        Current& c = current();
        std::lock_guard lock(c.mutex);
        c.map.swap(fresh);
    }
    forget_drive_look();
}

}  // namespace platform::dos
