// DOS paths on the host: C:\ORVMON\ORVMON.HLP, with \ or / between names,
// drive-relative (C:ORVMON), rooted (\ORVMON) and relative paths, through the
// drive map. A path starting with / is the host's and passes through.
//
// One current directory serves the process, the host's own; its drive is the
// current drive. ".." stops at a drive's root, as on DOS. Each name is
// matched case-insensitively when the exact name does not exist, so
// INSTALL.INS finds install.ins; names that match nothing stay as written,
// ready to be created. Names are bytes and pass through unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

struct DosPathParts {
    int drive = -1;       // 0 = A:; -1 when the path names none
    bool rooted = false;  // starts at the root of its drive
    std::vector<std::string_view> names;
};

DosPathParts split_dos_path(std::string_view dos);

// Nothing (errno ENOENT) when the drive is unknown or away, or the path is
// empty or holds a NUL.
std::optional<std::string> host_path(std::string_view dos);

// Drive letter and backslashes when a drive holds `host`, else `host` as is.
std::string dos_path_of(const std::string& host);

// The drive holding the current directory, C: (2) when none does.
int current_drive();

// How names are matched: a to z as A to Z, every other byte as it is.
inline char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The smallest name in `dir` that equals `name` ignoring ASCII case, or
// nothing. The names of the last few directories asked about are kept while
// the kernel reports their changes, so a folder is not read for every look-up.
std::optional<std::string> match_name(const std::string& dir, std::string_view name);

}  // namespace platform::dos
