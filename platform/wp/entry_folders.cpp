/*
 * Gives the folders entries are written to, making the applications one on demand.
 */
#include "wp/entry_folders.h"

#include <filesystem>

#include "host/user_dirs.h"

namespace platform::wp {

std::optional<std::string> desktop_folder() { return host::desktop_directory(); }

std::optional<std::string> applications_folder() {
    std::string dir = host::data_home() + "/applications";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // This check decides, not the creation's outcome: its error is overwritten here.
    if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
    return dir;
}

}  // namespace platform::wp
