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

class FsProvider {
public:
    virtual ~FsProvider() = default;
    // Bit n: drive n is there now. Waits for file systems until `deadline`.
    virtual ULONG present(Millis deadline) = 0;
    // 0 when drive n may be measured, else ERROR_INVALID_DRIVE (no such
    // letter) or ERROR_NOT_READY (not there now).
    virtual APIRET check(int n, Millis deadline) = 0;
    // Runs on a worker thread, since it may block as long as the file system.
    virtual FsAnswer measure(int n) = 0;
    // What the last `present` measured of drive n, when it still stands;
    // taken once, and quick.
    virtual std::optional<FsAnswer> recent(int) { return std::nullopt; }
    // Code page 437; the drive call keeps the first 11 characters. Waits
    // for nothing past `deadline`.
    virtual std::string label(int n, Millis deadline) = 0;
    // What the letter stands for, there now or not; quick.
    virtual std::optional<Drive> mapping(int) { return std::nullopt; }
};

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
    // Lets every hung measurement answer, and returns once their workers
    // are back.
    void release_hangs();

    ULONG present(Millis deadline) override;
    APIRET check(int n, Millis deadline) override;
    FsAnswer measure(int n) override;
    std::string label(int n, Millis deadline) override;
    std::optional<Drive> mapping(int n) override;

private:
    mutable std::mutex mutex_;
    std::array<std::unique_ptr<FakeDrive>, 26> drives_;
    std::array<int, 26> measurements_{};
    std::vector<std::shared_ptr<WakeSignal>> hung_;
};

}  // namespace platform::dos
