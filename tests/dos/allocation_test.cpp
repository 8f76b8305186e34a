/*
 * Checks how allocation_for splits a volume's total and free bytes into sectors, units and counts.
 * Both tests multiply the fields back through bytes(), so a count may fall short by less than one
 * unit but may not exceed the real size. A small volume must also keep the block size it was
 * given.
 */
#include "dos/allocation.h"

#include "dos_fixture.h"

using platform::dos::Allocation;
using platform::dos::allocation_for;

namespace {

constexpr uint64_t MiB = 1ull << 20, TiB = 1ull << 40;

// What callers do: multiply the three fields in 64 bits.
uint64_t bytes(const Allocation& a, ULONG units) {
    return uint64_t{a.sectors_per_unit} * units * a.bytes_per_sector;
}

TEST(Allocation, CountsFitAndMultiplyBackWithinOneUnit) {
    struct Case {
        uint64_t total, free;
        uint32_t block;
    } cases[] = {
        {20 * MiB, 1 * MiB, 4096},        {20 * MiB, 20 * MiB, 0},
        {5 * TiB, 3 * TiB + 12345, 4096}, {300 * TiB, 299 * TiB + 1, 4096},
        {300 * TiB + 511, 7, 1 << 20},    {~0ull, ~0ull / 3, 4096},
        {0, 0, 4096},                     {1000, 999, 1000},
        {4 * TiB - 512, 1, 512},
    };
    for (const Case& c : cases) {
        Allocation a = allocation_for(c.total, c.free, c.block);
        uint64_t unit = uint64_t{a.sectors_per_unit} * a.bytes_per_sector;
        for (auto [units, want] : {std::pair{a.units, c.total}, std::pair{a.units_free, c.free}}) {
            EXPECT_LE(bytes(a, units), want) << c.total;
            // The difference is unsigned, so too large a product would wrap and fail here too. The
            // empty volume needs a unit above zero, since 0 < 0 is false.
            EXPECT_LT(want - bytes(a, units), unit) << c.total;
        }
    }
}

TEST(Allocation, FileSystemBlocksGiveExactCountsWhereTheyFit) {
    Allocation small = allocation_for(20 * MiB, 5 * MiB, 4096);
    EXPECT_EQ(small.bytes_per_sector, 512);
    EXPECT_EQ(small.sectors_per_unit, 8u);
    EXPECT_EQ(small.units, 5120u);
    EXPECT_EQ(bytes(small, small.units) / 10240, 2048u);  // the monitor's default minimum

    // In 4096-byte units 300 TiB is about 80 billion, more than 32 bits hold. Both sizes divide by
    // larger powers of two, so a bigger unit can still be exact.
    Allocation big = allocation_for(300 * TiB, 1 * TiB, 4096);
    EXPECT_EQ(bytes(big, big.units), 300 * TiB);
    EXPECT_EQ(bytes(big, big.units_free), 1 * TiB);
}

}  // namespace
