#include "prf/profile_file.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "host/host_io.h"
#include "host/printable.h"
#include "prf/text_format.h"

namespace platform::prf {

namespace {

// Each file is read at every call, so what is wrong with it is told once.
void tell_once(const std::string& path, const std::string& message) {
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    if (told.insert(path + '\0' + message).second) std::fprintf(stderr, "orvane: %s\n", message.c_str());
}

void tell_damaged(const std::string& path, const char* why) {
    std::string shown = host::printable(path);
    tell_once(path, "the profile " + shown + " " + why + ": it is read as empty, and the next save keeps it as " +
                        shown + ".bad");
}

// A missing file behind a symbolic link is worth a word: the link is
// probably meant to lead somewhere.
void tell_if_dangling(const std::string& path) {
    char target[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return;
    target[n] = 0;
    tell_once(path, "the profile " + host::printable(path) + " is a link to " + host::printable(target) +
                        ", which does not exist: it is read as empty, and the next save creates it");
}

// A writer holds the lock from its temporary file (PATH.tmp.PID.N) to the
// rename, so under the lock a temporary file whose process is gone was left
// by a writer killed on the way; they would pile up beside a program that
// is killed often. One whose process still runs is not ours to judge.
void remove_unfinished_writes(const std::string& file) {
    size_t slash = file.rfind('/');
    std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    std::string prefix = file.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp.";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = name.substr(prefix.size());
        if (rest.empty() || rest.find_first_not_of("0123456789.") != std::string_view::npos) continue;
        pid_t pid = static_cast<pid_t>(std::atol(std::string(rest).c_str()));
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno == EPERM) continue;
        ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace

loaded load_profile_file(const std::string& path) {
    host::file_text file = host::read_file(path, max_profile_size);
    switch (file.status) {
    case host::read_status::ok: break;
    case host::read_status::missing: tell_if_dangling(path); return {load_status::missing, {}};
    case host::read_status::not_regular: tell_damaged(path, "is not a plain file"); return {load_status::bad, {}};
    case host::read_status::too_large:
        tell_damaged(path, ("is over " + std::to_string(max_profile_size >> 20) + " MiB").c_str());
        return {load_status::bad, {}};
    case host::read_status::failed:
        tell_once(path, "cannot read the profile " + host::printable(path) + " (" + std::strerror(file.error) +
                            "): it is read as empty, and nothing is saved to it until it can be read");
        return {load_status::unreadable, {}};
    }
    std::optional<profile_data> data = parse_profile(file.text);
    if (!data) {
        tell_damaged(path, "is not in the profile format");
        return {load_status::bad, {}};
    }
    return {load_status::ok, std::move(*data)};
}

void tell_not_a_profile(const std::string& path) {
    tell_once(path, "the profile " + host::printable(path) + " is a directory: nothing is read from it or saved to it");
}

bool update_profile_file(const std::string& path, const std::function<bool(profile_data&)>& change) {
    // Locked beside the target, so writers through the link and writers of
    // the target itself take the same lock.
    std::string file = host::write_target(path);
    host::file_lock lock(file + ".lock");
    if (!lock.held()) return false;
    remove_unfinished_writes(file);
    loaded current = load_profile_file(file);
    if (current.status == load_status::unreadable) return false;
    if (!change(current.data)) return true;
    std::optional<std::string> temp = host::write_temp_file(file, format_profile(current.data));
    if (!temp) return false;
    // Only once its replacement is safely written: a damaged file moved aside
    // with nothing in its place would look like a first run.
    if (current.status == load_status::bad && !host::keep_aside(file)) {
        ::unlink(temp->c_str());
        return false;
    }
    return host::replace_file(*temp, file);
}

}  // namespace platform::prf
