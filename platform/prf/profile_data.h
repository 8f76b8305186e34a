// A profile in memory: applications, each holding keys, each holding a value.
// Names are byte strings compared exactly, so "Orvane" and "ORVANE" are two
// applications, as in PM.
#pragma once

#include <map>
#include <string>

namespace platform::prf {

struct value {
    // Everything PrfQueryProfileData hands out. A text value keeps its
    // terminating NUL here, since PM gives it to binary readers too.
    std::string bytes;
    // Written by PrfWriteProfileString: stored in the file as quoted text.
    bool text = false;

    bool operator==(const value&) const = default;
};

using keys = std::map<std::string, value>;

// An application with no keys does not exist; nothing stores one.
using profile_data = std::map<std::string, keys>;

}  // namespace platform::prf
