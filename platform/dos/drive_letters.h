// Choosing letters for new file systems, as a step of its own: from the
// mount table, the letters already given and what the mounts answered, it
// works out which mounts get which letters. It reads no file and waits for
// nothing; the drive map does that around it.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dos/drive_map_file.h"
#include "dos/mount_table.h"
#include "dos/timed_probe.h"

namespace platform::dos {

struct Drive {
    DriveKind kind = DriveKind::mount;
    std::string path;  // absolute, ~ expanded
    bool operator==(const Drive&) const = default;
};

using Letters = std::array<std::optional<Drive>, 26>;

// The file's letters, then C: as the home directory unless the file gives
// it, then the letters given this run that could not be saved.
Letters compose_letters(const DriveMapFile& file, const std::string& home, const Letters& unsaved);

// Of mounts stacked on one point only the last is seen.
const Mount* mounted_at(const std::vector<Mount>& mounts, const std::string& target);

// Storage that no letter covers: not lettered by its mount point, on a
// device no letter lies on, not found unusable before (by mount id), and
// not hidden under a later mount on the same point.
std::vector<const Mount*> unlettered_mounts(const std::vector<Mount>& mounts, const Letters& letters,
                                            const std::set<int>& unusable);

struct NewLetter {
    int letter = 0;  // 0 = A:
    Mount mount;
};

struct LetterChoice {
    std::vector<NewLetter> added;            // in mount point order
    std::vector<int> unusable;               // mount ids: no directory, or no blocks
    std::vector<std::string> no_letter_left; // mount points
    bool unanswered = false;                 // a mount has not answered: choose again later
};

// `answers` by mount id, for the mounts of unlettered_mounts() that
// answered. A device gets one letter: for its whole file system rather than
// a bind mount of a part, then for the shortest mount point; new letters are
// the free ones from D: on.
LetterChoice choose_letters(const std::vector<Mount>& mounts, const Letters& letters, const std::set<int>& unusable,
                            const std::map<int, FsAnswer>& answers);

}  // namespace platform::dos
