#include "prf/profile_file.h"

#include <dirent.h>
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

// Named as the next save will keep it. The writer loads the file again
// under its lock just before it keeps it aside, so should that name have
// been taken meanwhile, the one it then takes is told as well.
void tell_damaged(const std::string& path, const std::string& why) {
    tell_once(path, "the profile " + host::printable(path) + " " + why +
                        ": it is read as empty, and the next save keeps it as " +
                        host::printable(host::aside_name(path)));
}

bool is_link(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Whatever a link leads to that is not a profile (a dotfile, a device, a
// file still to be made wherever the link points) was not ours to begin
// with: nothing there is replaced, moved aside or created.
loaded refuse_link(const std::string& path, const std::string& why, int error) {
    tell_once(path, "the profile " + host::printable(path) + " is a link to " +
                        host::printable(host::write_target(path)) + ", which " + why +
                        ": it is read as empty, and nothing is saved through the link");
    return {load_status::foreign, {}, error};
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
    std::string wrong;  // what makes the file no profile
    switch (file.status) {
    case host::read_status::ok: break;
    case host::read_status::missing:
        if (is_link(path)) return refuse_link(path, "does not exist", ENOENT);
        return {load_status::missing, {}};
    case host::read_status::not_regular: wrong = "is not a plain file"; break;
    case host::read_status::too_large: wrong = "is over " + std::to_string(max_profile_size >> 20) + " MiB"; break;
    case host::read_status::failed:
        tell_once(path, "cannot read the profile " + host::printable(path) + " (" + std::strerror(file.error) +
                            "): it is read as empty, and nothing is saved to it until it can be read");
        return {load_status::unreadable, {}, file.error};
    }
    std::optional<profile_data> data;
    if (wrong.empty()) data = parse_profile(file.text);
    if (data) return {load_status::ok, std::move(*data)};
    if (wrong.empty()) wrong = "is not in the profile format";
    if (is_link(path)) return refuse_link(path, wrong, EPERM);
    tell_damaged(path, wrong);
    return {load_status::bad, {}};
}

void tell_not_a_profile(const std::string& path) {
    tell_once(path, "the profile " + host::printable(path) + " is a directory: nothing is read from it or saved to it");
}

bool update_profile_file(const std::string& path, const std::function<bool(profile_data&)>& change) {
    // Judged before the lock as well: the lock file would be made beside
    // whatever the link leads to.
    if (is_link(path)) {
        loaded first = load_profile_file(path);
        if (first.status == load_status::foreign || first.status == load_status::unreadable) {
            errno = first.error;
            return false;
        }
    }
    // Locked beside the target, so writers through the link and writers of
    // the target itself take the same lock.
    std::string file = host::write_target(path);
    host::file_lock lock(file + ".lock");
    if (!lock.held()) return false;
    remove_unfinished_writes(file);
    // By the name asked for, so that a link is judged as a link.
    loaded current = load_profile_file(path);
    if (current.status == load_status::unreadable || current.status == load_status::foreign) {
        errno = current.error;
        return false;
    }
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
