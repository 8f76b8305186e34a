// The ways of computing the direct CRC-16/XMODEM over a block, for the
// dispatcher, the tests and the benchmark. Each takes and returns the value
// of the data so far, and all give the same result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace crc16 {

inline constexpr uint16_t kPoly = 0x1021;

using Update = uint16_t (*)(uint16_t crc, const unsigned char* data, size_t n);

uint16_t update_bitwise(uint16_t crc, const unsigned char* data, size_t n);
uint16_t update_bytewise(uint16_t crc, const unsigned char* data, size_t n);
uint16_t update_slice16(uint16_t crc, const unsigned char* data, size_t n);
#if defined(__x86_64__) || defined(__i386__)
#define CRC16_HAVE_CLMUL 1
// Carry-less-multiply folding; run them only where the CPU supports them.
uint16_t update_pclmul(uint16_t crc, const unsigned char* data, size_t n);
uint16_t update_vpclmul(uint16_t crc, const unsigned char* data, size_t n);
bool cpu_has_pclmul();
bool cpu_has_vpclmul();
#endif

struct Form {
    const char* name;
    Update update;
    bool supported;  // this CPU can run it
};

// Every form built in, slowest first: the bit-by-bit reference leads.
std::span<const Form> forms();

}  // namespace crc16
