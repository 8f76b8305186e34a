// The user's directories, resolved one way for every service: the home
// directory from HOME when it is absolute, else from the password database,
// else "/"; the XDG base directories from their variables when absolute,
// else the usual folders under the home directory.
#pragma once

#include <optional>
#include <string>

namespace platform::host {

std::string home_directory();
std::string config_home();  // $XDG_CONFIG_HOME or ~/.config
std::string data_home();    // $XDG_DATA_HOME or ~/.local/share
// The desktop folder of xdg-user-dirs (user-dirs.dirs), else
// $XDG_DESKTOP_DIR, else ~/Desktop; none when it is not a directory or is
// the home directory itself (a desktop turned off).
std::optional<std::string> desktop_directory();

}  // namespace platform::host
