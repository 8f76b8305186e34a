// One drive as a survey reads it, for the window's rows and for the checks
// run from the command line alike.
#pragma once

#include <cstdint>

#include "doscalls.h"

struct DriveReading {
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;  // what an unprivileged user may still write
    // K of 1024 bytes, as the rows show them and the minimums count.
    uint64_t totalK = 0;
    uint64_t freeK = 0;
    FSINFO volume{};
};

// drive: 0 = A:. FALSE when the drive cannot answer now: away, unreadable,
// or silent past the time the drive calls wait. The label only when asked
// for: finding it may take a look at the device.
BOOL ReadDrive(int drive, BOOL withLabel, DriveReading& reading);
