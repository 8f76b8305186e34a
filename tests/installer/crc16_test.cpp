// CRC-16/XMODEM: every form this CPU runs against the bit-by-bit one and
// against values computed by an unrelated implementation (Python's
// binascii.crc_hqx), and the copy's register routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crc16.h"
#include "crc16_forms.h"

namespace crc16 {
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }
}  // namespace crc16

namespace {

// Bytes with no short period, reproducible outside this test.
std::vector<unsigned char> Pattern(size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(uint32_t((i + 1) * 2654435761u) >> 24);
    return v;
}

// A buffer whose data starts `offset` bytes in and ends exactly at the end of
// its allocation, so that the address sanitizer sees a read past the end.
struct Placed {
    std::vector<unsigned char> storage;
    const unsigned char* data;
    Placed(const std::vector<unsigned char>& bytes, size_t offset) : storage(offset + bytes.size()) {
        if (!bytes.empty()) std::memcpy(storage.data() + offset, bytes.data(), bytes.size());
        data = storage.data() + offset;
    }
};

std::vector<unsigned char> RandomBytes(std::mt19937& rng, size_t n) {
    std::vector<unsigned char> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

class CrcForm : public testing::TestWithParam<crc16::Form> {
protected:
    void SetUp() override {
        if (!GetParam().supported) GTEST_SKIP() << "this CPU cannot run " << GetParam().name;
    }
    void ExpectSameAsBitwise(uint16_t crc, const std::vector<unsigned char>& bytes, size_t offset) {
        Placed in(bytes, offset);
        ASSERT_EQ(GetParam().update(crc, in.data, bytes.size()), crc16::update_bitwise(crc, in.data, bytes.size()))
            << "length " << bytes.size() << ", offset " << offset << ", initial 0x" << std::hex << crc;
    }
};

TEST_P(CrcForm, GivesKnownValues) {
    const std::string check = "123456789";
    EXPECT_EQ(GetParam().update(0, reinterpret_cast<const unsigned char*>(check.data()), check.size()), 0x31C3);
    EXPECT_EQ(GetParam().update(0, nullptr, 0), 0);

    const struct {
        size_t length;
        uint16_t crc;
    } cases[] = {{1, 0x6277},   {2, 0xCC3B},    {17, 0x96CB},    {128, 0x8419},      {255, 0x620F},
                 {256, 0x0550}, {4099, 0x0B4C}, {65536, 0x2845}, {1048589, 0x05AD}};
    for (const auto& c : cases) {
        Placed in(Pattern(c.length), 3);
        EXPECT_EQ(GetParam().update(0, in.data, c.length), c.crc) << "length " << c.length;
    }
}

// Where the folding forms change strategy (16-byte blocks, 128- and 256-byte
// rounds, the lanes), from every start within a vector's alignment.
TEST_P(CrcForm, MatchesBitwiseAroundBlockBoundaries) {
    std::mt19937 rng(1);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (size_t edge : {384, 512, 768, 1024})
        for (size_t n = edge - 33; n <= edge + 33; ++n) lengths.push_back(n);
    for (size_t n : lengths)
        for (size_t offset = 0; offset < 32; offset += 5) ExpectSameAsBitwise(uint16_t(rng()), RandomBytes(rng, n), offset);
}

TEST_P(CrcForm, MatchesBitwiseOnRandomLengthsAndOffsets) {
    std::mt19937 rng(2);
    for (int i = 0; i < 400; ++i) {
        size_t n = rng() % 8193, offset = rng() % 64;
        ExpectSameAsBitwise(uint16_t(rng()), RandomBytes(rng, n), offset);
    }
    for (size_t n : {size_t(1) << 20, (size_t(3) << 20) + 77}) ExpectSameAsBitwise(uint16_t(rng()), RandomBytes(rng, n), 7);
}

INSTANTIATE_TEST_SUITE_P(AllForms, CrcForm, testing::ValuesIn(crc16::forms().begin(), crc16::forms().end()),
                         [](const testing::TestParamInfo<crc16::Form>& p) { return std::string(p.param.name); });

TEST(CrcRegister, ByteByByteGivesTheXmodemValueAfterAReset) {
    const struct {
        std::string data;
        USHORT crc;
    } cases[] = {{"", 0}, {"123456789", 0x31C3}, {"A", 0x58E5}, {std::string("\xFF\x1A\x00\xFF", 4), 0xD1F1}};
    for (const auto& c : cases) {
        for (char junk : std::string("left over from the last copy")) CrcAddByte(uint8_t(junk));
        CrcReset();
        for (char b : c.data) CrcAddByte(uint8_t(b));
        EXPECT_EQ(CrcFinish(), c.crc) << "data \"" << c.data << '"';
    }
}

// The copy may feed blocks and single bytes in any mix; the register must
// come out as if every byte had gone through CrcAddByte.
TEST(CrcRegister, BlocksAndBytesMixed) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<unsigned char> all = RandomBytes(rng, 300000);
        CrcReset();
        for (size_t at = 0; at < all.size();) {
            size_t n = std::min<size_t>(all.size() - at, rng() % 4 == 0 ? rng() % 70000 : rng() % 20);
            if (rng() % 2)
                CrcAddBlock(all.data() + at, n);
            else
                for (size_t i = 0; i < n; ++i) CrcAddByte(all[at + i]);
            at += n;
        }
        ASSERT_EQ(CrcFinish(), crc16::update_bitwise(0, all.data(), all.size())) << "trial " << trial;
    }
}

TEST(CrcDispatch, ChosenFormMatchesBitwise) {
    std::mt19937 rng(4);
    for (size_t n : {size_t(0), size_t(9), size_t(200), size_t(65536), size_t(1) << 20}) {
        std::vector<unsigned char> bytes = RandomBytes(rng, n);
        EXPECT_EQ(crc16_xmodem_update(0x1234, bytes.data(), n), crc16::update_bitwise(0x1234, bytes.data(), n))
            << "length " << n;
    }
}

}  // namespace
