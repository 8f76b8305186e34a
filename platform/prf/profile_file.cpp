#include "prf/profile_file.h"

#include <unistd.h>

#include "host/host_io.h"
#include "prf/text_format.h"

namespace platform::prf {

loaded load_profile_file(const std::string& path) {
    host::file_text file = host::read_file(path, max_profile_size);
    switch (file.status) {
    case host::read_status::ok: break;
    case host::read_status::missing: return {load_status::missing, {}};
    case host::read_status::not_regular:
    case host::read_status::too_large: return {load_status::bad, {}};
    case host::read_status::failed: return {load_status::unreadable, {}};
    }
    std::optional<profile_data> data = parse_profile(file.text);
    if (!data) return {load_status::bad, {}};
    return {load_status::ok, std::move(*data)};
}

bool update_profile_file(const std::string& path, const std::function<bool(profile_data&)>& change) {
    // Locked beside the target, so writers through the link and writers of
    // the target itself take the same lock.
    std::string file = host::write_target(path);
    host::file_lock lock(file + ".lock");
    if (!lock.held()) return false;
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
