/*
 * Asks the system for a drive's allocation figures and turns them into byte and K counts that stop
 * at the 64-bit maximum instead of wrapping.
 */
#include "drive_reading.h"

#include <algorithm>

namespace {

using u128 = unsigned __int128;

// The true byte count can need 80 bits.
u128 TrueBytes(const FSALLOCATE& fsa, ULONG units) { return u128{fsa.cSectorUnit} * units * fsa.cbSector; }
uint64_t Clamped(u128 n) { return static_cast<uint64_t>(std::min<u128>(n, UINT64_MAX)); }

}  // namespace

BOOL ReadDrive(int drive, BOOL withLabel, DriveReading& reading) {
    FSALLOCATE fsa;
    if (DosQueryFSInfo(drive + 1, FSIL_ALLOC, &fsa, sizeof fsa) != 0) return FALSE;
    reading = DriveReading{};
    // A failure here is let pass: the sizes still count, and the label stays empty from the reset
    // above.
    if (withLabel) DosQueryFSInfo(drive + 1, FSIL_VOLSER, &reading.volume, sizeof reading.volume);
    reading.totalBytes = Clamped(TrueBytes(fsa, fsa.cUnit));
    reading.freeBytes = Clamped(TrueBytes(fsa, fsa.cUnitAvail));
    reading.totalK = Clamped(TrueBytes(fsa, fsa.cUnit) / 1024);
    reading.freeK = Clamped(TrueBytes(fsa, fsa.cUnitAvail) / 1024);
    return TRUE;
}
