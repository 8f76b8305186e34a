// Setup strings of desktop objects: "KEY=value;KEY=value;", keys in any
// case, "^" before a character to take it literally (a ';' in a value, an
// '=' in a key, a '^' itself).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wp {

// Keys upper-cased; a key ends at its part's first unescaped '='; a later
// key replaces an earlier one; a part without '=' or with an empty key is
// skipped.
std::map<std::string, std::string> parse_setup_string(std::string_view setup);

// PARAMETERS as arguments: split at blanks and tabs, a "..." part kept
// together without its quotes.
std::vector<std::string> split_parameters(std::string_view parameters);

// A value that lists several things, "System,Monitor": split at commas,
// blanks around each item dropped, empty items skipped.
std::vector<std::string> split_list(std::string_view list);

}  // namespace platform::wp
