#include "prf/profile_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "prf/atomic_file.h"
#include "prf/text_format.h"

namespace platform::prf {
namespace {

// O_NONBLOCK: a FIFO put where the profile should be must not hang the caller.
std::optional<std::string> read_regular_file(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > max_profile_size)
        return std::nullopt;
    std::string text;
    char chunk[8192];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(chunk, static_cast<size_t>(n));
        if (text.size() > max_profile_size) return std::nullopt;
    }
}

}  // namespace

loaded load_profile_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {errno == ENOENT || errno == ENOTDIR ? load_status::missing : load_status::bad, {}};
    std::optional<std::string> text = read_regular_file(fd);
    ::close(fd);
    std::optional<profile_data> data = text ? parse_profile(*text) : std::nullopt;
    if (!data) return {load_status::bad, {}};
    return {load_status::ok, std::move(*data)};
}

bool update_profile_file(const std::string& path, const std::function<bool(profile_data&)>& change) {
    file_lock lock(path + ".lock");
    if (!lock.held()) return false;
    loaded current = load_profile_file(path);
    if (!change(current.data)) return true;
    if (current.status == load_status::bad && !keep_aside(path)) return false;
    std::optional<std::string> temp = write_temp_file(path, format_profile(current.data));
    return temp && replace_file(*temp, path);
}

}  // namespace platform::prf
