// A file system's size in the units of the allocation record. The unit is
// 512-byte sectors times a power of two, starting from the file system's own
// block where it is a multiple of 512 (so counts are exact there), and
// doubled until both counts fit 32 bits. Callers multiply the three fields
// in 64 bits and get the true size less than one unit short.
#pragma once

#include <cstdint>

#include "pmtypes.h"

namespace platform::dos {

struct Allocation {
    ULONG sectors_per_unit = 1;
    ULONG units = 0;
    ULONG units_free = 0;
    USHORT bytes_per_sector = 512;
};

Allocation allocation_for(uint64_t total_bytes, uint64_t free_bytes, uint32_t block_size);

}  // namespace platform::dos
