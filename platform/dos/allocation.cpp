/*
 * Chooses an allocation unit for a file system and expresses its total and free bytes in that
 * unit, rounding down.
 */
#include "dos/allocation.h"

#include <algorithm>

namespace platform::dos {

Allocation allocation_for(uint64_t total_bytes, uint64_t free_bytes, uint32_t block_size) {
    Allocation a;
    // A block of 4096 starts at 8 sectors; 1000 is no multiple of 512 and starts at 1.
    uint64_t sectors = block_size >= 512 && block_size % 512 == 0 ? block_size / 512 : 1;
    uint64_t largest = std::max(total_bytes, free_bytes);
    while (largest / (sectors * a.bytes_per_sector) > 0xFFFFFFFFu) sectors *= 2;
    uint64_t unit = sectors * a.bytes_per_sector;
    a.sectors_per_unit = static_cast<ULONG>(sectors);
    a.units = static_cast<ULONG>(total_bytes / unit);
    a.units_free = static_cast<ULONG>(free_bytes / unit);
    return a;
}

}  // namespace platform::dos
