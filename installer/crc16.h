// The installer's CRC-16/XMODEM (polynomial 0x1021, initial 0, most
// significant bit first, no reflection, no final XOR), which proves each copy
// by comparing the value of what was written with the value of what was read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pmtypes.h"

// One register for the whole process: a single copy runs at a time, on the
// copy thread. It holds the augmented form (the remainder of the data alone),
// which CrcFinish turns into the CRC by feeding two zero bytes. CrcAddBlock
// leaves the register as CrcAddByte on each byte would, at the speed of the
// fastest form this CPU runs, for the copy's blocks.
void CrcReset(void);
void CrcAddByte(unsigned char byte);
void CrcAddBlock(const void* data, size_t n);
USHORT CrcFinish(void);

// The same CRC over a block in the direct form: `crc` is the value of the
// data so far (0 to start), the result that of the data so far followed by
// these n bytes. The fastest form this CPU runs is chosen on first use.
uint16_t crc16_xmodem_update(uint16_t crc, const void* data, size_t n);
