// CRC-16/XMODEM by carry-less-multiply folding. The data is read as 128-bit
// blocks, most significant byte first. An accumulator is kept congruent,
// modulo the polynomial P, to all the data so far; moving it k bits on is
// multiplying it by x^k, and as x^k mod P has only 16 bits, each 64-bit half
// times that constant fits in 80 bits and can be XORed into a later block.
// The last 128 bits are then reduced through the table. Each function names
// the instructions it needs, so the build needs no flags and the dispatcher
// calls only those the CPU has.
#include "crc16_forms.h"

#ifdef CRC16_HAVE_CLMUL

#include <immintrin.h>

#define CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))
#define VCLMUL_TARGET __attribute__((target("avx2,vpclmulqdq,pclmul,sse4.1")))

namespace crc16 {
namespace {

constexpr long long xpow(int k) {
    uint16_t r = 1;
    while (k-- > 0) r = uint16_t(r & 0x8000 ? (r << 1) ^ kPoly : r << 1);
    return r;
}

// Fold constants for a distance of `bits`: the low half moves by x^bits, the
// high half by x^(bits+64).
constexpr long long k128lo = xpow(128), k128hi = xpow(192);
constexpr long long k256lo = xpow(256), k256hi = xpow(320);
constexpr long long k1024lo = xpow(1024), k1024hi = xpow(1088);
constexpr long long k2048lo = xpow(2048), k2048hi = xpow(2112);

CLMUL_TARGET inline __m128i byte_swap() {
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

CLMUL_TARGET inline __m128i load(const unsigned char* p, __m128i swap) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), swap);
}

CLMUL_TARGET inline __m128i fold(__m128i a, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11));
}

// The initial value stands for the first 16 bits of the data.
CLMUL_TARGET inline __m128i initial(uint16_t crc) {
    return _mm_set_epi64x(static_cast<long long>(uint64_t(crc) << 48), 0);
}

// Folds in the whole blocks left, then reduces the accumulator (the data so
// far, as 16 bytes) and the last few bytes through the table.
CLMUL_TARGET uint16_t finish(__m128i acc, const unsigned char* p, size_t n) {
    const __m128i swap = byte_swap();
    const __m128i k128 = _mm_set_epi64x(k128hi, k128lo);
    for (; n >= 16; n -= 16, p += 16) acc = _mm_xor_si128(fold(acc, k128), load(p, swap));
    alignas(16) unsigned char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(acc, swap));
    return update_slice16(update_slice16(0, bytes, 16), p, n);
}

VCLMUL_TARGET inline __m256i load2(const unsigned char* p, __m256i swap) {
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), swap);
}

VCLMUL_TARGET inline __m256i fold2(__m256i a, __m256i k) {
    return _mm256_xor_si256(_mm256_clmulepi64_epi128(a, k, 0x00), _mm256_clmulepi64_epi128(a, k, 0x11));
}

}  // namespace

bool cpu_has_pclmul() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

bool cpu_has_vpclmul() {
    __builtin_cpu_init();
    return cpu_has_pclmul() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
}

// Eight accumulators, 128 bytes a round, so that the multiplies of one round
// do not wait for each other.
CLMUL_TARGET uint16_t update_pclmul(uint16_t crc, const unsigned char* p, size_t n) {
    if (n < 128) return update_slice16(crc, p, n);
    const __m128i swap = byte_swap();
    const __m128i k1024 = _mm_set_epi64x(k1024hi, k1024lo);
    __m128i a0 = _mm_xor_si128(load(p, swap), initial(crc)), a1 = load(p + 16, swap);
    __m128i a2 = load(p + 32, swap), a3 = load(p + 48, swap), a4 = load(p + 64, swap);
    __m128i a5 = load(p + 80, swap), a6 = load(p + 96, swap), a7 = load(p + 112, swap);
    for (p += 128, n -= 128; n >= 128; p += 128, n -= 128) {
        a0 = _mm_xor_si128(fold(a0, k1024), load(p, swap));
        a1 = _mm_xor_si128(fold(a1, k1024), load(p + 16, swap));
        a2 = _mm_xor_si128(fold(a2, k1024), load(p + 32, swap));
        a3 = _mm_xor_si128(fold(a3, k1024), load(p + 48, swap));
        a4 = _mm_xor_si128(fold(a4, k1024), load(p + 64, swap));
        a5 = _mm_xor_si128(fold(a5, k1024), load(p + 80, swap));
        a6 = _mm_xor_si128(fold(a6, k1024), load(p + 96, swap));
        a7 = _mm_xor_si128(fold(a7, k1024), load(p + 112, swap));
    }
    const __m128i k128 = _mm_set_epi64x(k128hi, k128lo);
    const __m128i rest[] = {a1, a2, a3, a4, a5, a6, a7};
    __m128i acc = a0;
    for (__m128i next : rest) acc = _mm_xor_si128(fold(acc, k128), next);
    return finish(acc, p, n);
}

// The same with two blocks to a register: eight accumulators, 256 bytes a
// round; then the lanes are folded together and the rest goes as above.
VCLMUL_TARGET uint16_t update_vpclmul(uint16_t crc, const unsigned char* p, size_t n) {
    if (n < 256) return update_pclmul(crc, p, n);
    const __m256i swap = _mm256_broadcastsi128_si256(byte_swap());
    const __m256i k2048 = _mm256_set_epi64x(k2048hi, k2048lo, k2048hi, k2048lo);
    __m256i a0 = _mm256_xor_si256(load2(p, swap), _mm256_zextsi128_si256(initial(crc)));
    __m256i a1 = load2(p + 32, swap), a2 = load2(p + 64, swap), a3 = load2(p + 96, swap);
    __m256i a4 = load2(p + 128, swap), a5 = load2(p + 160, swap), a6 = load2(p + 192, swap);
    __m256i a7 = load2(p + 224, swap);
    for (p += 256, n -= 256; n >= 256; p += 256, n -= 256) {
        a0 = _mm256_xor_si256(fold2(a0, k2048), load2(p, swap));
        a1 = _mm256_xor_si256(fold2(a1, k2048), load2(p + 32, swap));
        a2 = _mm256_xor_si256(fold2(a2, k2048), load2(p + 64, swap));
        a3 = _mm256_xor_si256(fold2(a3, k2048), load2(p + 96, swap));
        a4 = _mm256_xor_si256(fold2(a4, k2048), load2(p + 128, swap));
        a5 = _mm256_xor_si256(fold2(a5, k2048), load2(p + 160, swap));
        a6 = _mm256_xor_si256(fold2(a6, k2048), load2(p + 192, swap));
        a7 = _mm256_xor_si256(fold2(a7, k2048), load2(p + 224, swap));
    }
    const __m256i k256 = _mm256_set_epi64x(k256hi, k256lo, k256hi, k256lo);
    const __m256i rest[] = {a1, a2, a3, a4, a5, a6, a7};
    __m256i acc = a0;
    for (__m256i next : rest) acc = _mm256_xor_si256(fold2(acc, k256), next);
    for (; n >= 32; p += 32, n -= 32) acc = _mm256_xor_si256(fold2(acc, k256), load2(p, swap));
    const __m128i k128 = _mm_set_epi64x(k128hi, k128lo);
    __m128i first = _mm256_castsi256_si128(acc), second = _mm256_extracti128_si256(acc, 1);
    return finish(_mm_xor_si128(fold(first, k128), second), p, n);
}

}  // namespace crc16

#endif
