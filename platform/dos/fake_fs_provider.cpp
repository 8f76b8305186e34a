/*
 * Answers drive queries from 26 slots filled by letter, with one mutex over the slots, the
 * counters and the list of hung measurements. A look checks the slots under that mutex, then hands
 * the measurable ones to worker threads, which come back through measure and read their slot
 * afresh. A hanging measurement parks on its own signal until release_hangs wakes it.
 */
#include "doscalls.h"
#include "dos/fs_provider.h"

namespace platform::dos {
namespace {

// Clearing bit 0x20 folds case: 'd' (0x64) becomes 'D' (0x44), which gives 3. Only letters give an
// index inside the arrays.
int index_of(char letter) { return (letter & ~0x20) - 'A'; }

}  // namespace

void FakeFsProvider::set(char letter, FakeDrive drive) {
    std::lock_guard lock(mutex_);
    drives_[index_of(letter)] = std::make_unique<FakeDrive>(std::move(drive));
}

void FakeFsProvider::remove(char letter) {
    std::lock_guard lock(mutex_);
    drives_[index_of(letter)].reset();
}

int FakeFsProvider::measurements(char letter) const {
    std::lock_guard lock(mutex_);
    return measurements_[index_of(letter)];
}

void FakeFsProvider::release_hangs() {
    std::vector<std::shared_ptr<WakeSignal>> hung;
    {
        // The flags go first, so a measurement that starts later does not park. Waking and waiting
        // happen with the mutex released, since each woken worker takes it again to finish.
        std::lock_guard lock(mutex_);
        for (auto& d : drives_)
            if (d) d->hang = false;
        hung.swap(hung_);
    }
    for (auto& s : hung) clock().wake(*s);
    wait_for_probes();
}

int FakeFsProvider::looks() const {
    std::lock_guard lock(mutex_);
    return looks_;
}

int FakeFsProvider::labels() const {
    std::lock_guard lock(mutex_);
    return labels_;
}

// The caller holds mutex_. A missing medium hides a failure that is also set.
APIRET FakeFsProvider::check_locked(int n) const {
    if (!drives_[n]) return ERROR_INVALID_DRIVE;
    if (!drives_[n]->present) return ERROR_NOT_READY;
    return drives_[n]->failure;
}

DriveLook FakeFsProvider::look(ULONG wanted, Millis) {
    DriveLook look;
    std::vector<ProbeRequest> asks;
    std::vector<int> asked;
    {
        std::lock_guard lock(mutex_);
        ++looks_;
        for (int n = 0; n < 26; ++n) {
            // A drive set to fail still shows as present, but its nonzero check keeps it from
            // being measured.
            if (drives_[n] && drives_[n]->present) look.present |= 1u << n;
            look.check[n] = check_locked(n);
            if (!(wanted & (1u << n)) || look.check[n]) continue;
            asks.push_back({space_key(n), [self = shared_from_this(), n] { return self->measure(n); }});
            asked.push_back(n);
        }
    }
    std::vector<std::shared_ptr<Probe>> probes = start_probes(std::move(asks));
    // Null where an earlier query for the same drive has not returned.
    for (size_t i = 0; i < asked.size(); ++i) look.space[asked[i]] = std::move(probes[i]);
    return look;
}

APIRET FakeFsProvider::check(int n, Millis) {
    std::lock_guard lock(mutex_);
    ++looks_;
    return check_locked(n);
}

// A hang sleeps on the platform clock with no deadline, so a virtual clock
// counts the worker as idle and runs on to the caller's timeout.
FsAnswer FakeFsProvider::measure(int n) {
    std::shared_ptr<WakeSignal> hang;
    {
        std::lock_guard lock(mutex_);
        ++measurements_[n];
        if (drives_[n] && drives_[n]->hang) hung_.push_back(hang = std::make_shared<WakeSignal>());
    }
    if (hang) clock().wait_until(forever, hang.get());
    std::lock_guard lock(mutex_);
    // Looked up after the wait, as the drive may have been replaced or removed meanwhile.
    const FakeDrive* d = drives_[n].get();
    if (!d || !d->present) return {ERROR_NOT_READY};
    if (d->failure) return {d->failure};
    return {NO_ERROR, d->total_bytes, d->free_bytes, 0};
}

// As set, however long, so that tests see the drive call keep it to size.
std::string FakeFsProvider::label(int n, Millis) {
    std::lock_guard lock(mutex_);
    ++labels_;
    if (!drives_[n]) return {};
    return drives_[n]->label;
}

std::optional<Drive> FakeFsProvider::mapping(int n) {
    std::lock_guard lock(mutex_);
    if (!drives_[n] || drives_[n]->mount_point.empty()) return std::nullopt;
    return Drive{DriveKind::mount, drives_[n]->mount_point};
}

}  // namespace platform::dos
