#include "prf/profile_file.h"

#include "host/host_io.h"
#include "prf/text_format.h"

namespace platform::prf {

loaded load_profile_file(const std::string& path) {
    host::file_text file = host::read_file(path, max_profile_size);
    switch (file.status) {
    case host::read_status::missing: return {load_status::missing, {}};
    case host::read_status::ok: break;
    default: return {load_status::bad, {}};
    }
    std::optional<profile_data> data = parse_profile(file.text);
    if (!data) return {load_status::bad, {}};
    return {load_status::ok, std::move(*data)};
}

bool update_profile_file(const std::string& path, const std::function<bool(profile_data&)>& change) {
    host::file_lock lock(path + ".lock");
    if (!lock.held()) return false;
    loaded current = load_profile_file(path);
    if (!change(current.data)) return true;
    if (current.status == load_status::bad && !host::keep_aside(path)) return false;
    std::optional<std::string> temp = host::write_temp_file(path, format_profile(current.data));
    return temp && host::replace_file(*temp, path);
}

}  // namespace platform::prf
