// Finding the help library and reading it whole.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_library.h"
#include "pmtypes.h"

namespace platform::help {

struct Places {
    std::string program_dir;    // the running program's directory
    std::string xdg_data_dirs;  // as the variable holds it, "" when unset
    std::string current_dir;
};

Places places_of_this_process();

// Where a library of that name is looked for, in order: a name with a
// directory (host or DOS) only there, else beside the program, in orvane/
// under each absolute directory of $XDG_DATA_DIRS (by default
// /usr/local/share:/usr/share), and in the current directory.
std::vector<std::string> library_candidates(std::string_view name, const Places& places);

struct LoadedLibrary {
    std::shared_ptr<const Library> library;
    std::string path;     // the file read, or the name asked for
    ULONG error = 0;      // HMERR_* when there is no library
    std::string message;  // why, in words for the user
};

// The first candidate that exists is the library: when it cannot be read,
// or is malformed, the search ends there with that error.
LoadedLibrary load_library(std::string_view name, const Places& places);

}  // namespace platform::help
