// Where the drive calls get their answers: the host's file systems, or a
// fake that tests fill per letter. Drives are numbered 0 = A: to 25 = Z:.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "dos/drive_letters.h"
#include "dos/timed_probe.h"
#include "pmtypes.h"

namespace platform::dos {

// The longest a drive call keeps its caller waiting, on the platform clock.
inline constexpr Millis query_budget = 250;

// What one look at the drives found.
struct DriveLook {
    ULONG present = 0;               // bit n: drive n is there now
    std::array<APIRET, 26> check{};  // what `check` answered of each
    // The space of drives, asked of their file systems in one hand-over:
    // answered or still under way; null where it was not asked.
    std::array<std::shared_ptr<Probe>, 26> space{};
};

// Held by shared_ptr: a worker still measuring keeps its provider.
class FsProvider : public std::enable_shared_from_this<FsProvider> {
public:
    virtual ~FsProvider() = default;
    // Looks at the drive letters and what is mounted once, and hands the
    // space of the `wanted` drives that may be measured to the workers
    // together. Waits for file systems until `deadline`.
    virtual DriveLook look(ULONG wanted, Millis deadline) = 0;
    // 0 when drive n may be measured, else ERROR_INVALID_DRIVE (no such
    // letter) or ERROR_NOT_READY (not there now).
    virtual APIRET check(int n, Millis deadline) = 0;
    // Runs on a worker thread, since it may block as long as the file system.
    virtual FsAnswer measure(int n) = 0;
    // Code page 437; the drive call keeps the first 11 characters. Waits
    // for nothing past `deadline`.
    virtual std::string label(int n, Millis deadline) = 0;
    // What the letter stands for, there now or not; quick.
    virtual std::optional<Drive> mapping(int) { return std::nullopt; }
};

// The key of drive n's space query: one at a time per drive.
std::string space_key(int n);

// Drive calls that follow a DosQueryCurrentDisk at once answer from what it
// found; a new provider or drive map ends that.
void forget_drive_look();

std::shared_ptr<FsProvider> fs_provider();
// Null puts the host's back.
void set_fs_provider(std::shared_ptr<FsProvider> provider);

std::shared_ptr<FsProvider> make_host_fs_provider(std::string by_label = "/dev/disk/by-label");

struct FakeDrive {
    uint64_t total_bytes = 0;
    uint64_t free_bytes = 0;
    std::string label{};  // code page 437
    bool present = true;  // false: lettered, but its medium is away
    APIRET failure = 0;   // both levels fail with it
    bool hang = false;    // level 1 never answers, until release_hangs()
    std::string mount_point{};  // what the letter stands for; none when empty
};

// Drives exist only as set here. A test that makes one hang must call
// release_hangs() before it replaces the clock: hung workers wait on it.
class FakeFsProvider : public FsProvider {
public:
    void set(char letter, FakeDrive drive);
    void remove(char letter);
    // How often level 1 reached the file system of the letter.
    int measurements(char letter) const;
    // How often the drive letters were looked at, by `look` or `check`.
    int looks() const;
    // How often a label was asked for.
    int labels() const;
    // Lets every hung measurement answer, and returns once their workers
    // are back.
    void release_hangs();

    DriveLook look(ULONG wanted, Millis deadline) override;
    APIRET check(int n, Millis deadline) override;
    FsAnswer measure(int n) override;
    std::string label(int n, Millis deadline) override;
    std::optional<Drive> mapping(int n) override;

private:
    APIRET check_locked(int n) const;

    mutable std::mutex mutex_;
    std::array<std::unique_ptr<FakeDrive>, 26> drives_;
    std::array<int, 26> measurements_{};
    int looks_ = 0;
    int labels_ = 0;
    std::vector<std::shared_ptr<WakeSignal>> hung_;
};

}  // namespace platform::dos
