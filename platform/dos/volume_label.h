// Volume labels: a file system's own, from udev's label links (readable
// without root) or, where udev made none (containers, minimal systems),
// from the file system itself; else the last name of the drive's directory
// upper-cased, "ROOT" for /. Code page 437, at most 11 characters.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/clock.h"

namespace platform::dos {

inline constexpr size_t label_length = 11;

// A link name of /dev/disk/by-label: udev writes \xHH for every byte it
// finds unsafe in a name (blanks and slashes among them).
std::string decode_label_link(std::string_view name);

std::string fallback_label(const std::string& dir);

// The label a file system holds itself, as libblkid reads it from `device`
// (a block device or an image file) opened read-only; no cache file is
// written. Host text (UTF-8), empty when there is none or the device cannot
// be opened by this user. Blocks as long as the device does.
std::string probe_label(const std::string& device);

// A mounted device whose label is wanted. A device mounted again may hold
// another file system: the mount id tells one mount from the next.
struct LabelSource {
    LabelSource(std::string d, int m = 0) : device(std::move(d)), mount(m) {}
    std::string device;  // a device path; empty when the mount is unknown
    int mount;
};

// The labels of devices, read from a label directory and kept per device
// until the directory changes (a medium came or went); a device the
// directory has no link for is probed once a mount.
class LabelFinder {
public:
    explicit LabelFinder(std::string by_label = "/dev/disk/by-label") : dir_(std::move(by_label)) {}

    // The label of the device, empty when none. The probe runs on a worker
    // and is waited for until `deadline`; one that has not answered by then
    // is asked again next time.
    std::string label_of(const LabelSource& source, Millis deadline = forever);

private:
    std::string linked_label_locked(const std::string& device);

    std::string dir_;
    std::mutex mutex_;
    std::optional<std::array<long long, 2>> stamp_;
    std::map<std::string, std::string> cache_;
    std::map<std::string, std::pair<int, std::string>> probed_;  // by device: the mount, its label
};

// The label of a drive whose directory is `dir` on `source`.
std::string volume_label(LabelFinder& finder, const LabelSource& source, const std::string& dir,
                         Millis deadline = forever);

}  // namespace platform::dos
