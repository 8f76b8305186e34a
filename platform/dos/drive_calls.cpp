#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "doscalls.h"
#include "dos/allocation.h"
#include "dos/dos_path.h"
#include "dos/fs_provider.h"
#include "dos/volume_label.h"

using namespace platform::dos;
using platform::Millis;

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
    if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
    Millis deadline = platform::clock().now() + query_budget;
    *plogical = fs_provider()->present(deadline);
    *pdisknum = static_cast<ULONG>(current_drive() + 1);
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
    if (APIRET rc = provider->check(n, deadline)) return rc;

    if (infolevel == FSIL_VOLSER) {
        FSINFO info{};
        std::string label = provider->label(n, deadline);
        if (label.size() > label_length) label.resize(label_length);
        info.vol.cch = static_cast<BYTE>(label.size());
        std::memcpy(info.vol.szVolLabel, label.data(), label.size());
        std::memcpy(pBuf, &info, sizeof info);
        return NO_ERROR;
    }
    std::string key = "drive ";
    key += static_cast<char>('A' + n);
    auto answer = provider->recent(n);
    if (!answer) answer = run_probe(key, [provider, n] { return provider->measure(n); }, deadline);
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
    return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
}
