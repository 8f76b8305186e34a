/*
 * Finds a label by falling through three sources, each tried only when the one before came back
 * empty. LabelFinder compares resolved device paths against the label directory's links, then
 * probes the device on a worker thread, and volume_label falls back to the directory's name. The
 * finder's mutex guards its caches and the link lookup but is let go during the probe, so one slow
 * device does not hold up callers asking about others. Text stays UTF-8 until finish, which needs
 * code page 437.
 */
#include "dos/volume_label.h"

#include <blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "core/cp437.h"
#include "dos/dos_path.h"
#include "dos/timed_probe.h"

namespace platform::dos {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// realpath allocates the result itself when given null, hence the free. A path that does not
// resolve gives an empty string, which linked_label_locked takes as no device.
std::string real_path(const std::string& p) {
    std::unique_ptr<char, decltype(&free)> r(realpath(p.c_str(), nullptr), &free);
    return r ? std::string(r.get()) : std::string();
}

// Takes text already converted, one byte a character, so the cut cannot split one: "MY BACKUP
// DISK" becomes "MY BACKUP D".
std::string finish(std::string cp437) {
    while (!cp437.empty() && cp437.back() == ' ') cp437.pop_back();
    if (cp437.size() > label_length) cp437.resize(label_length);
    return cp437;
}

}  // namespace

std::string decode_label_link(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // A backslash without "x" and two hex digits after it, such as one cut short at the end,
        // is copied as it stands.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex_value(name[i + 2]) >= 0 &&
            hex_value(name[i + 3]) >= 0) {
            out += static_cast<char>(hex_value(name[i + 2]) * 16 + hex_value(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string fallback_label(const std::string& dir) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
    // name.
    std::string name = dir.substr(dir.find_last_of('/') + 1);
    if (name.empty()) return "ROOT";
    std::string label = utf8_to_cp437(name);
    for (char& c : label) c = fold(c);
    return finish(label);
}

std::string probe_label(const std::string& device) {
    int fd = ::open(device.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    std::string label;
    if (blkid_probe probe = blkid_new_probe()) {
        const char* value = nullptr;
        size_t size = 0;
        // Each step needs the one before. The safe probe gives 0 only for one unambiguous result,
        // so a device with conflicting signatures yields no label.
        if (blkid_probe_set_device(probe, fd, 0, 0) == 0 && blkid_probe_enable_superblocks(probe, 1) == 0 &&
            blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL) == 0 && blkid_do_safeprobe(probe) == 0 &&
            blkid_probe_lookup_value(probe, "LABEL", &value, &size) == 0 && value)
            label.assign(value, ::strnlen(value, size));
        // The value belongs to the probe, so it had to be copied into label before this.
        blkid_free_probe(probe);
    }
    ::close(fd);
    return label;
}

std::string LabelFinder::label_of(const LabelSource& source, Millis deadline) {
    {
        std::lock_guard lock(mutex_);
        if (std::string label = linked_label_locked(source.device); !label.empty()) return label;
        auto it = probed_.find(source.device);
        if (it != probed_.end() && it->second.first == source.mount) return it->second.second;
    }
    // Only what holds a file system is opened: a character device or a
    // FIFO may act on being opened (a tape rewinds, a writer is awaited).
    struct stat st;
    std::string label;
    bool holds_file_system = !source.device.empty() && ::stat(source.device.c_str(), &st) == 0 &&
                             (S_ISBLK(st.st_mode) || S_ISREG(st.st_mode));
    if (holds_file_system) {
        // Shared with the worker, which may still write here after the deadline has passed and
        // this call has returned.
        auto probed = std::make_shared<std::string>();
        auto answer = run_probe("label " + source.device, [probed, device = source.device] {
            *probed = probe_label(device);
            return FsAnswer{};
        }, deadline);
        if (!answer) return {};
        label = finish(utf8_to_cp437(*probed));
    }
    std::lock_guard lock(mutex_);
    // An empty label is kept too, so an unlabelled device is not probed again during the same
    // mount.
    probed_[source.device] = {source.mount, label};
    return label;
}

std::string LabelFinder::linked_label_locked(const std::string& source) {
    struct stat st;
    std::optional<std::array<long long, 2>> stamp;
    // Adding or removing a link changes the directory's modification time. The stamp stays empty
    // when the directory cannot be read, so its appearing or vanishing clears the cache as well.
    if (stat(dir_.c_str(), &st) == 0) stamp = {{static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec}};
    if (stamp != stamp_) {
        cache_.clear();
        stamp_ = stamp;
    }
    if (auto it = cache_.find(source); it != cache_.end()) return it->second;
    std::string label;
    std::string device = real_path(source);
    if (DIR* d = device.empty() ? nullptr : opendir(dir_.c_str())) {
        while (const dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == ".." || real_path(dir_ + "/" + name) != device) continue;
            label = finish(utf8_to_cp437(decode_label_link(name)));
            break;
        }
        closedir(d);
    }
    cache_[source] = label;
    return label;
}

std::string volume_label(LabelFinder& finder, const LabelSource& source, const std::string& dir, Millis deadline) {
    std::string label = source.device.empty() ? std::string() : finder.label_of(source, deadline);
    return label.empty() ? fallback_label(dir) : label;
}

}  // namespace platform::dos
