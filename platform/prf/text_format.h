// The text form of a profile file:
//
//   [Orvane]
//   MINIMIZED="1"
//   PREFERENCE=hex:0c0000007b00...
//
// A section line names an application; each line under it is one key.
// Values written as strings are quoted text, everything else lowercase hex
// after "hex:". Within quotes and names, \\ is a backslash, \" a quote and
// \xHH any byte; the writer uses \xHH for control bytes and bytes from 0x80
// up (text is code page 437, not UTF-8), so the file is plain ASCII and an
// editor cannot change a byte. Names also escape = [ and ]. Blank lines,
// CRLF line ends and trailing blanks are accepted; anything else that is not
// one of these lines, or a key given twice, makes the whole file unreadable
// rather than half read. Sections and keys are written in byte order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "prf/profile_data.h"

namespace platform::prf {

std::optional<profile_data> parse_profile(std::string_view file);
std::string format_profile(const profile_data& profile);

}  // namespace platform::prf
