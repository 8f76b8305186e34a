#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "doscalls.h"
#include "dos/allocation.h"
#include "dos/dos_path.h"
#include "dos/fs_provider.h"
#include "dos/volume_label.h"

using namespace platform::dos;
using platform::Millis;

namespace {

// What a thread's last DosQueryCurrentDisk found, for the drive calls it
// makes straight after: a survey asks which drives are there, then each of
// them, and one look at the drive letters and one hand-over to the workers
// serve them all. The drives whose space a pass asks are measured up front
// by the next one.
struct DrivePass {
    std::shared_ptr<FsProvider> provider;
    std::thread::id thread;
    Millis at = 0;
    std::array<APIRET, 26> check{};
    ULONG asked = 0;  // since the look
    // Space asked up front that no call has waited for yet, and when.
    std::array<std::shared_ptr<Probe>, 26> space{};
    std::array<Millis, 26> space_at{};
};

struct Passes {
    std::mutex mutex;
    DrivePass last;
};

Passes& passes() {
    static auto* p = new Passes;  // its probes may outlive static destruction
    return *p;
}

bool young(Millis at, Millis now) { return now >= at && now - at <= query_budget; }

// What the look knows of drive n for a call of its thread made now. Its
// check stands until a call's wait has passed since; for a space call, the
// space asked up front is taken: the answer while it is as young, else a
// query that may still be under way.
struct Known {
    std::optional<APIRET> check;
    std::shared_ptr<Probe> space;
    bool answers = false;
};

Known from_look(const std::shared_ptr<FsProvider>& provider, int n, bool space) {
    Known known;
    Passes& p = passes();
    std::lock_guard lock(p.mutex);
    DrivePass& pass = p.last;
    if (pass.provider != provider || pass.thread != std::this_thread::get_id()) return known;
    Millis now = platform::clock().now();
    if (young(pass.at, now)) known.check = pass.check[n];
    if (!space) return known;
    pass.asked |= 1u << n;
    known.space = std::move(pass.space[n]);
    known.answers = known.space && young(pass.space_at[n], now);
    return known;
}

}  // namespace

namespace platform::dos {

std::string space_key(int n) {
    std::string key = "drive ";
    key += static_cast<char>('A' + n);
    return key;
}

void forget_drive_look() {
    DrivePass gone;
    Passes& p = passes();
    std::lock_guard lock(p.mutex);
    std::swap(gone, p.last);
}

}  // namespace platform::dos

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
    if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
    Millis deadline = platform::clock().now() + query_budget;
    std::shared_ptr<FsProvider> provider = fs_provider();
    Passes& p = passes();
    auto ours = [&] { return p.last.provider == provider && p.last.thread == std::this_thread::get_id(); };
    ULONG wanted = 0;
    {
        std::lock_guard lock(p.mutex);
        if (ours()) wanted = p.last.asked;
    }
    DriveLook look = provider->look(wanted, deadline);
    *plogical = look.present;
    *pdisknum = static_cast<ULONG>(current_drive() + 1);
    DrivePass gone;
    std::lock_guard lock(p.mutex);
    if (!ours()) {
        std::swap(gone, p.last);
        p.last.provider = provider;
        p.last.thread = std::this_thread::get_id();
    }
    DrivePass& pass = p.last;
    pass.at = platform::clock().now();
    pass.check = look.check;
    pass.asked = 0;
    for (int n = 0; n < 26; ++n) {
        if (!look.space[n]) continue;
        pass.space[n] = std::move(look.space[n]);
        pass.space_at[n] = pass.at;
    }
    return NO_ERROR;
}

APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
    if (infolevel != FSIL_ALLOC && infolevel != FSIL_VOLSER) return ERROR_INVALID_LEVEL;
    if (!pBuf) return ERROR_INVALID_PARAMETER;
    if (cbBuf < (infolevel == FSIL_ALLOC ? sizeof(FSALLOCATE) : sizeof(FSINFO))) return ERROR_BUFFER_OVERFLOW;
    if (disknum > 26) return ERROR_INVALID_DRIVE;
    int n = disknum == 0 ? current_drive() : static_cast<int>(disknum) - 1;
    Millis deadline = platform::clock().now() + query_budget;
    std::shared_ptr<FsProvider> provider = fs_provider();
    Known known = from_look(provider, n, infolevel == FSIL_ALLOC);
    if (APIRET rc = known.check ? *known.check : provider->check(n, deadline)) return rc;

    if (infolevel == FSIL_VOLSER) {
        FSINFO info{};
        std::string label = provider->label(n, deadline);
        if (label.size() > label_length) label.resize(label_length);
        info.vol.cch = static_cast<BYTE>(label.size());
        std::memcpy(info.vol.szVolLabel, label.data(), label.size());
        std::memcpy(pBuf, &info, sizeof info);
        return NO_ERROR;
    }
    std::shared_ptr<Probe> probe = known.answers ? known.space : nullptr;
    if (!probe) probe = start_probe(space_key(n), [provider, n] { return provider->measure(n); });
    // The drive's query is still out: if it is the one asked up front, no
    // call has waited for it yet, so this one does.
    if (!probe) probe = std::move(known.space);
    auto answer = probe ? await_probe(*probe, deadline) : std::nullopt;
    if (!answer) return ERROR_NOT_READY;
    if (answer->rc) return answer->rc;
    Allocation a = allocation_for(answer->total_bytes, answer->free_bytes, answer->block_size);
    FSALLOCATE record{0, a.sectors_per_unit, a.units, a.units_free, a.bytes_per_sector};
    std::memcpy(pBuf, &record, sizeof record);
    return NO_ERROR;
}

APIRET DosQueryDriveMapping(ULONG disknum, PULONG pflKind, PSZ pszHostPath, ULONG cbHostPath) {
    if (!pflKind || !pszHostPath) return ERROR_INVALID_PARAMETER;
    if (disknum > 26) return ERROR_INVALID_DRIVE;
    int n = disknum == 0 ? current_drive() : static_cast<int>(disknum) - 1;
    std::optional<Drive> drive = fs_provider()->mapping(n);
    if (!drive) return ERROR_INVALID_DRIVE;
    if (drive->path.size() >= cbHostPath) return ERROR_BUFFER_OVERFLOW;
    *pflKind = drive->kind == DriveKind::dir ? DRIVE_FOLDER : DRIVE_MOUNT;
    std::memcpy(pszHostPath, drive->path.c_str(), drive->path.size() + 1);
    return NO_ERROR;
}

APIRET DosCreateDir(PCSZ pszDirName, PVOID) {
    if (!pszDirName) return ERROR_INVALID_PARAMETER;
    auto host = host_path(pszDirName);
    if (!host) return ERROR_INVALID_DRIVE;
    if (mkdir(host->c_str(), 0777) == 0) return NO_ERROR;
    // Every other failure, such as a name that already exists, is reported as access denied.
    return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
}
