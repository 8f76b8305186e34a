// Sizes as the rows, the alarm and Drive limits show them, and as a user
// types them.
#include <gtest/gtest.h>

#include "sizes.h"

namespace {

constexpr uint64_t KiB = 1, MiB = 1024, GiB = MiB * 1024, TiB = GiB * 1024;  // in K

TEST(SizeText, ReadableSizesHaveThreeDigitsAndTheirUnit) {
    struct Case {
        uint64_t k;
        const char* readable;
    };
    const Case cases[] = {
        {0, "0 KiB"},
        {1023 * KiB, "1023 KiB"},  // below 1 MiB, whole KiB
        {1 * MiB, "1.00 MiB"},
        {24 * MiB, "24.0 MiB"},
        {GiB * 999 / 100, "9.99 GiB"},
        {GiB * 9996 / 1000, "10.0 GiB"},  // 9.996 rounds into the next band's form
        {10 * GiB, "10.0 GiB"},
        {GiB * 9995 / 10, "1000 GiB"},    // 999.5: from 1000 on, the whole number
        {1023 * GiB + GiB / 2, "1.00 TiB"},  // rounds to 1024 of a unit
        {4 * TiB, "4.00 TiB"},
        {4294967295u, "4.00 TiB"},  // the largest minimum
        {1024 * TiB, "1024 TiB"},   // 1 PiB: TiB is the largest unit
        {26421208, "25.2 GiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(SizeText(c.k, SizeUnits::readable), c.readable);
    }
    // In K, as the rows always showed it.
    EXPECT_EQ(SizeText(81597872, SizeUnits::kilobytes), "81597872K");
    EXPECT_EQ(SizeText(0, SizeUnits::kilobytes), "0K");
}

TEST(ParseSizeK, TakesANumberOfKOrASizeWithABinaryUnit) {
    struct Case {
        const char* text;
        std::optional<uint64_t> k;
    };
    const Case cases[] = {
        {"2048", 2048},
        {"20G", 20 * GiB},
        {"500M", 500 * MiB},
        {"1.5T", 3 * TiB / 2},
        {"2048K", 2048},
        {" 20 gib ", 20 * GiB},
        {"1.5tb", 3 * TiB / 2},
        {"25.2 GiB", 26424115},  // 25.2 x 1048576, to the nearest K
        {"1023 KiB", 1023},
        {"0.5K", 1},  // a half K rounds up
        {"", std::nullopt},
        {"G", std::nullopt},
        {"20X", std::nullopt},
        {"20Gi", std::nullopt},
        {"-5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"20 G B", std::nullopt},
        {"99999999999999999999999G", std::nullopt},  // beyond 64 bits of K
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseSizeK(c.text), c.k);
    }
}

}  // namespace
