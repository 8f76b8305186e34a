#include "crc16.h"

#include <array>

#include "crc16_forms.h"

namespace crc16 {
namespace {

// tables[k][b]: the CRC of byte b followed by k zero bytes, so that slicing
// can take 16 bytes at once, each from the table for its distance to the end.
using Tables = std::array<std::array<uint16_t, 256>, 16>;

constexpr Tables make_tables() {
    Tables t{};
    for (unsigned b = 0; b < 256; ++b) {
        uint16_t crc = uint16_t(b << 8);
        for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ kPoly : crc << 1);
        t[0][b] = crc;
    }
    for (int k = 1; k < 16; ++k)
        for (unsigned b = 0; b < 256; ++b) t[k][b] = uint16_t((t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 8]);
    return t;
}

constexpr Tables tables = make_tables();

}  // namespace

uint16_t update_bitwise(uint16_t crc, const unsigned char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint16_t(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ kPoly : crc << 1);
    }
    return crc;
}

uint16_t update_bytewise(uint16_t crc, const unsigned char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) crc = uint16_t((crc << 8) ^ tables[0][(crc >> 8) ^ data[i]]);
    return crc;
}

uint16_t update_slice16(uint16_t crc, const unsigned char* p, size_t n) {
    for (; n >= 16; n -= 16, p += 16) {
        // The register lines up with the first two bytes of the slice.
        crc = uint16_t(tables[15][p[0] ^ (crc >> 8)] ^ tables[14][p[1] ^ (crc & 0xff)] ^
                       tables[13][p[2]] ^ tables[12][p[3]] ^ tables[11][p[4]] ^ tables[10][p[5]] ^
                       tables[9][p[6]] ^ tables[8][p[7]] ^ tables[7][p[8]] ^ tables[6][p[9]] ^
                       tables[5][p[10]] ^ tables[4][p[11]] ^ tables[3][p[12]] ^ tables[2][p[13]] ^
                       tables[1][p[14]] ^ tables[0][p[15]]);
    }
    return update_bytewise(crc, p, n);
}

std::span<const Form> forms() {
    static const Form all[] = {
        {"bitwise", update_bitwise, true},
        {"bytewise", update_bytewise, true},
        {"slice16", update_slice16, true},
#ifdef CRC16_HAVE_CLMUL
        {"pclmul", update_pclmul, cpu_has_pclmul()},
        {"vpclmul", update_vpclmul, cpu_has_vpclmul()},
#endif
    };
    return all;
}

}  // namespace crc16

uint16_t crc16_xmodem_update(uint16_t crc, const void* data, size_t n) {
    static const crc16::Update best = [] {
        crc16::Update chosen = crc16::update_slice16;
        for (const crc16::Form& f : crc16::forms())
            if (f.supported) chosen = f.update;
        return chosen;
    }();
    return best(crc, static_cast<const unsigned char*>(data), n);
}

namespace {

uint16_t crcRegister;

// One step of the augmented form with a zero data bit, and its inverse: the
// polynomial's lowest term is 1, so bit 0 afterwards tells whether the top
// bit was 1 before.
uint16_t ShiftZeroBit(uint16_t r) { return uint16_t(r & 0x8000 ? (r << 1) ^ crc16::kPoly : r << 1); }
uint16_t UnshiftZeroBit(uint16_t r) { return uint16_t(r & 1 ? ((r ^ crc16::kPoly) >> 1) | 0x8000 : r >> 1); }

}  // namespace

void CrcReset(void) { crcRegister = 0; }

void CrcAddByte(unsigned char byte) {
    for (int bit = 7; bit >= 0; --bit) {
        bool top = crcRegister & 0x8000;
        crcRegister = uint16_t((crcRegister << 1) | ((byte >> bit) & 1));
        if (top) crcRegister ^= crc16::kPoly;
    }
}

// The register stays augmented, as CrcAddByte keeps it. The direct CRC of the
// data so far is the register pushed on by 16 zero bits; the block goes
// through the fast direct form, and the 16 bits are taken back off after.
void CrcAddBlock(const void* data, size_t n) {
    uint16_t crc = crcRegister;
    for (int i = 0; i < 16; ++i) crc = ShiftZeroBit(crc);
    crc = crc16_xmodem_update(crc, data, n);
    for (int i = 0; i < 16; ++i) crc = UnshiftZeroBit(crc);
    crcRegister = crc;
}

USHORT CrcFinish(void) {
    CrcAddByte(0);
    CrcAddByte(0);
    return crcRegister;
}
