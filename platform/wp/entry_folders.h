// Where desktop entries go: the user's desktop directory and the
// applications menu, as the XDG base and user directory rules name them.
#pragma once

#include <optional>
#include <string>

namespace platform::wp {

// XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else of the
// environment, else ~/Desktop. Nothing when it does not exist or is the
// home directory itself (which is how a desktop is switched off).
std::optional<std::string> desktop_folder();

// $XDG_DATA_HOME/applications, else ~/.local/share/applications, created
// when missing. Nothing when it cannot be.
std::optional<std::string> applications_folder();

}  // namespace platform::wp
