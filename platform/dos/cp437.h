// Host text (UTF-8) to code page 437, for the texts the drive services hand
// to callers: volume labels made from label links and mount point names.
#pragma once

#include <string>
#include <string_view>

namespace platform::dos {

// Characters code page 437 has no place for, and bytes that are not UTF-8,
// become '?', control characters included.
std::string utf8_to_cp437(std::string_view utf8);

}  // namespace platform::dos
