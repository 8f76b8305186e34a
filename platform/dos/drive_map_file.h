// The drive map file: which host directory each drive letter names. The
// text below is also what a new file starts with.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

inline constexpr std::string_view drive_map_header =
    "# Drive letters of the Orvane programs, one a line:\n"
    "#\n"
    "#   D: /media/usb      the file system mounted at /media/usb; the drive is\n"
    "#                      there only while something is mounted there\n"
    "#   E: dir /srv/data   the directory itself; there while it exists\n"
    "#\n"
    "# New file systems get the next free letter from D: on, added at the end of\n"
    "# this file, and keep it while their medium is away. C: is the home\n"
    "# directory unless a line here says otherwise; A: and B: are only ever set\n"
    "# by hand. In a path \\040 is a blank, \\011 a tab, \\043 a '#' and \\134 a\n"
    "# backslash; ~ at its start is the home directory. '#' after a blank starts\n"
    "# a comment. Lines that cannot be read are reported and skipped.\n";

// A drive map is a few dozen lines; a larger file is not read as one.
inline constexpr size_t drive_map_file_limit = 1 << 20;

enum class DriveKind { mount, dir };

struct DriveEntry {
    DriveKind kind = DriveKind::mount;
    std::string path;  // absolute, no trailing '/', ~ not yet expanded
    bool operator==(const DriveEntry&) const = default;
};

struct DriveMapProblem {
    int line = 0;
    std::string text;
    std::string reason;
};

struct DriveMapFile {
    std::array<std::optional<DriveEntry>, 26> letters;
    std::vector<DriveMapProblem> problems;
};

// Never fails: what it cannot read goes to `problems`; of two lines for one
// letter the first counts.
DriveMapFile parse_drive_map(std::string_view text);

// One line for a letter (0 = A:), with `note` as its comment when not empty.
std::string format_drive_line(int letter, const DriveEntry& entry, std::string_view note = {});

// ~ and ~/x under `home`.
std::string expand_home(const std::string& path, const std::string& home);

// The path without the slashes at its end, "/" staying "/".
std::string without_trailing_slash(std::string path);

}  // namespace platform::dos
