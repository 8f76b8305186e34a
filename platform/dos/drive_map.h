// Drive letters and the host directories they name. The letters live in the
// drive map file (drive_map_file.h); the mount table says which are there.
//
// C: is the home directory unless the file says otherwise. Every other
// storage file system (mount_table.h) whose device no letter covers yet gets
// the next free letter from D: on, in mount point order, and the letter is
// added to the file, so it keeps its mount point while the medium is away.
// Only a mount point that is a directory with blocks gets a letter. A device
// counts once: bind mounts and subvolumes of one device share its letter, and
// the device holding the home directory is C:'s.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "dos/drive_letters.h"
#include "dos/drive_map_file.h"
#include "dos/fs_provider.h"
#include "dos/mount_table.h"
#include "dos/timed_probe.h"
#include "host/host_io.h"
#include "pmtypes.h"

namespace platform::dos {

struct DriveMapSettings {
    std::string map_file{};
    std::string mountinfo = "/proc/self/mountinfo";
    std::string home{};
    // Measures a directory; run on a worker, so it may block.
    std::function<FsAnswer(const std::string& dir)> measure = measure_directory;
};

// ORVANE_DRIVE_MAP names the file, else $XDG_CONFIG_HOME/orvane/drives (or
// ~/.config/orvane/drives); ORVANE_MOUNTINFO another mount table.
DriveMapSettings settings_from_environment();

// Every call may come from any thread and returns by its deadline: the map
// is never locked while something is waited for (a file system's answer,
// another program's lock on the file), so one slow call holds up no other.
class DriveMap {
public:
    explicit DriveMap(DriveMapSettings settings);
    ~DriveMap();
    DriveMap(const DriveMap&) = delete;
    DriveMap& operator=(const DriveMap&) = delete;

    // Rereads the mount table and the file where they changed and gives
    // letters to new storage. Waits for the file systems it asks, and for
    // the file's lock, until `deadline` at most; a mount that has not
    // answered by then, or letters that could not be saved because another
    // program held the file, are seen to on a later call.
    void refresh(Millis deadline);

    // Bit n: drive A+n is there now. A mount letter is there while something
    // is mounted at its point, a directory letter while the directory exists.
    ULONG present(Millis deadline) { return look(0, deadline).present; }
    // The same, with what check() answers of each drive and the space of the
    // directory drives and of the `wanted` mounted ones, all from one look
    // at the mount table and the file and one hand-over to the workers.
    DriveLook look(ULONG wanted, Millis deadline);
    // 0 when drive n may be measured, ERROR_NOT_READY while a mount letter
    // has nothing mounted, ERROR_INVALID_DRIVE for a letter with no meaning.
    APIRET check(int n);

    // The letter's meaning, mapped or not.
    std::optional<Drive> drive(int n);
    // The host directory of drive n (0 = A:) while it may be used: a mount
    // letter only while mounted, so its empty mount point is never used.
    std::optional<std::string> root(int n);
    // The mount that holds the drive's root.
    std::optional<Mount> mount_of(int n);
    // Measures the drive's root with the settings' function; may block.
    FsAnswer measure(int n);
    // The drive whose root holds `host_path` most closely, or -1.
    int drive_of(const std::string& host_path);

    const std::string& home() const { return settings_.home; }

private:
    struct FileLock;

    const std::string* root_locked(int n) const;
    APIRET check_locked(int n) const;
    void give_letters(Millis deadline);
    void reload_mounts_locked();
    void reload_file_locked();
    bool file_readable_locked(const host::file_text& in);
    void take_file_locked(const DriveMapFile& file);
    void settle(const std::map<int, FsAnswer>& answers, uint64_t generation, Millis deadline);
    FileLock lock_file(Millis deadline);
    void save_locked(int fd);
    void note_locked(const LetterChoice& choice);
    void cannot_save_locked(const LetterChoice& choice, int error);
    void keep_unsaved_locked(const std::vector<NewLetter>& added);
    void report_locked(const std::string& message);

    DriveMapSettings settings_;
    mutable std::mutex mutex_;
    std::vector<Mount> mounts_;
    uint64_t mounts_generation_ = 0;  // counts changes of mounts_
    int watch_fd_ = -1;  // the kernel's mount table, polled for changes
    bool watched_ = false;
    DriveMapFile file_;
    bool file_usable_ = true;  // a plain file within the size limit, or none yet
    Letters unsaved_;
    Letters letters_;  // compose_letters of the file and unsaved_
    bool assign_due_ = true;  // the mounts or the file changed, or letters are still to be given
    std::optional<std::array<long long, 4>> file_stamp_;
    std::set<int> unusable_;  // mount ids found no directory or without blocks
    // What mounts still without a letter answered, kept while their letters
    // wait for the file, so that no call measures them again meanwhile.
    std::map<int, FsAnswer> answered_;
    std::array<bool, 26> dir_seen_{};
    std::atomic<Millis> lock_patience_from_{0};
    std::set<std::string> reported_;
};

// The map in use. Callers, and the workers measuring for them, hold it for
// as long as they use it, so starting over never frees it under them.
std::shared_ptr<DriveMap> drive_map();
// Starts over with other settings; for tests.
void configure_drive_map(DriveMapSettings settings);

}  // namespace platform::dos
