// Volume labels: a file system's own, from udev's label links (readable
// without root), else the last name of the drive's directory upper-cased,
// "ROOT" for /. Code page 437, at most 11 characters.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dos {

inline constexpr size_t label_length = 11;

// A link name of /dev/disk/by-label: udev writes \xHH for every byte it
// finds unsafe in a name (blanks and slashes among them).
std::string decode_label_link(std::string_view name);

std::string fallback_label(const std::string& dir);

// The labels of devices, read from a label directory and kept per device
// until the directory changes (a medium came or went).
class LabelFinder {
public:
    explicit LabelFinder(std::string by_label = "/dev/disk/by-label") : dir_(std::move(by_label)) {}

    // The label of the device at `source` (a device path), empty when none.
    std::string label_of(const std::string& source);

private:
    std::string dir_;
    std::mutex mutex_;
    std::optional<std::array<long long, 2>> stamp_;
    std::map<std::string, std::string> cache_;
};

// The label of a drive whose directory is `dir` on the device at `source`
// (empty when the mount is unknown).
std::string volume_label(LabelFinder& finder, const std::string& source, const std::string& dir);

}  // namespace platform::dos
