#include "doscalls.h"
#include "dos/drive_map.h"
#include "dos/fs_provider.h"
#include "dos/volume_label.h"

namespace platform::dos {
namespace {

class HostFsProvider : public FsProvider {
public:
    explicit HostFsProvider(std::string by_label) : labels_(std::move(by_label)) {}

    DriveLook look(ULONG wanted, Millis deadline) override { return drive_map()->look(wanted, deadline); }

    APIRET check(int n, Millis deadline) override {
        std::shared_ptr<DriveMap> map = drive_map();
        map->refresh(deadline);
        return map->check(n);
    }

    // On a worker, which keeps the map for as long as the file system keeps
    // it waiting, even when the map is replaced meanwhile.
    FsAnswer measure(int n) override { return drive_map()->measure(n); }

    // A network share's "source" is a host name and path, which realpath
    // would look up on the local disks.
    std::string label(int n, Millis deadline) override {
        std::shared_ptr<DriveMap> map = drive_map();
        auto d = map->drive(n);
        if (!d) return {};
        auto m = map->mount_of(n);
        if (!m || m->network) return fallback_label(d->path);
        return volume_label(labels_, {m->source, m->id}, d->path, deadline);
    }

    std::optional<Drive> mapping(int n) override { return drive_map()->drive(n); }

private:
    LabelFinder labels_;
};

std::mutex provider_mutex;

std::shared_ptr<FsProvider>& current() {
    static std::shared_ptr<FsProvider> p;
    return p;
}

}  // namespace

std::shared_ptr<FsProvider> make_host_fs_provider(std::string by_label) {
    return std::make_shared<HostFsProvider>(std::move(by_label));
}

std::shared_ptr<FsProvider> fs_provider() {
    std::lock_guard lock(provider_mutex);
    if (!current()) current() = make_host_fs_provider();
    return current();
}

void set_fs_provider(std::shared_ptr<FsProvider> provider) {
    {
        std::lock_guard lock(provider_mutex);
        current() = std::move(provider);
    }
    forget_drive_look();
}

}  // namespace platform::dos
