// BMP decoding, bitmap and pointer resources, and drawing them.
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gpi/image.h"
#include "gpi/pointer.h"
#include "gpi_fixture.h"

using namespace gpi_test;
using platform::gpi::decode_bmp;
using platform::gpi::Image;

namespace {

// The files stay loaded for the whole run: the registry keeps pointers.
const std::vector<uint8_t>& fixture(const std::string& name) {
    // A map never moves its elements, so references handed out earlier stay good while more files
    // are added.
    static std::map<std::string, std::vector<uint8_t>> loaded;
    auto& bytes = loaded[name];
    // Empty stands for not loaded yet. A file that cannot be opened stays empty and is tried again
    // at the next call.
    if (bytes.empty()) {
        std::ifstream in(std::string(FIXTURES_DIR) + "/gpi/" + name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
}

// The same picture stored top row first.
std::vector<uint8_t> top_down(const std::vector<uint8_t>& bmp) {
    // A positive height in a BMP means bottom row first, a negative one top row first. So the
    // height is negated in place and the rows are mirrored; headers and palette stay as they are.
    std::vector<uint8_t> out = bmp;
    // Little-endian. The top byte is made unsigned before its shift, since 0x80 or more shifted by
    // 24 does not fit an int.
    auto u32 = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24; };
    int32_t w = int32_t(u32(18)), h = int32_t(u32(22));
    int32_t neg = -h;
    for (int i = 0; i < 4; ++i) out[22 + i] = uint8_t(uint32_t(neg) >> (8 * i));
    // Rows are padded to four bytes. At 20 pels, 1 bit gives (20 + 31) / 32 = 1 word or 4 bytes, 4
    // bits give 111 / 32 = 3 words or 12 bytes, and 24 bits give 511 / 32 = 15 words or 60 bytes.
    size_t stride = ((size_t(w) * (bmp[28] | bmp[29] << 8) + 31) / 32) * 4, bits = u32(10);
    // Reads from bmp and writes to out, so no row is overwritten before it is copied. With ten
    // rows, row 0 goes to row 9.
    for (int32_t r = 0; r < h; ++r)
        std::copy_n(bmp.begin() + bits + stride * r, stride, out.begin() + bits + stride * (h - 1 - r));
    return out;
}

// The fixtures are one 20 by 10 picture made by an outside encoder: red,
// a blue block in the top left corner (x 0..4, the top three rows), a lime
// pel in the bottom right corner.
TEST(Bmp, DecodesEveryStoredDepthInEitherRowOrder) {
    struct Case {
        const char* file;
        int bits;
        Pixel back, block, dot;
    } cases[] = {
        {"marks1.bmp", 1, white, black, black},
        {"marks4.bmp", 4, red, blue, green},
        {"marks8.bmp", 8, red, blue, green},
        {"marks24.bmp", 24, red, blue, green},
        {"marks32.bmp", 32, red, blue, green},
    };
    for (const Case& k : cases)
        for (bool flip : {false, true}) {
            std::vector<uint8_t> file = flip ? top_down(fixture(k.file)) : fixture(k.file);
            std::optional<Image> img = decode_bmp(file);
            ASSERT_TRUE(img) << k.file;
            EXPECT_EQ(img->width, 20);
            EXPECT_EQ(img->height, 10);
            EXPECT_EQ(img->bit_count, k.bits);
            // Rows count from the bottom here, so the block's three top rows are 9, 8 and 7. (4,
            // 7) is its inner corner, and (5, 7) and (4, 6) are the first pels past it. The
            // expected values are the same for both row orders, as decoding has to level them out.
            EXPECT_EQ(img->at(0, 9), k.block) << k.file << " flipped " << flip;
            EXPECT_EQ(img->at(4, 7), k.block) << k.file;
            EXPECT_EQ(img->at(5, 7), k.back) << k.file;
            EXPECT_EQ(img->at(4, 6), k.back) << k.file;
            EXPECT_EQ(img->at(19, 0), k.dot) << k.file;
            EXPECT_EQ(img->at(18, 0), k.back) << k.file;
        }
}

TEST(Bmp, KeepsAlphaOnlyWhereThePictureHasIt) {
    std::optional<Image> img = decode_bmp(fixture("marks32.bmp"));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->alpha.size(), 200u);
    // One alpha byte for each pel, 20 to a row: index 112 is x 12 in row 5, and x 9 lies just left
    // of the band.
    EXPECT_EQ(img->alpha[5 * 20 + 12], 127);  // the half transparent band, x 10..14
    EXPECT_EQ(img->alpha[5 * 20 + 9], 255);
    EXPECT_TRUE(decode_bmp(fixture("marks24.bmp"))->alpha.empty());
}

TEST(Bmp, RefusesWhatItCannotRead) {
    std::vector<uint8_t> good = fixture("marks4.bmp");
    // Changes one byte of a copy, so each refusal below has a single cause and the good file stays
    // whole for the next.
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    EXPECT_FALSE(decode_bmp(std::vector<uint8_t>(good.begin(), good.end() - 1))) << "truncated pels";
    EXPECT_FALSE(decode_bmp(std::vector<uint8_t>(good.begin(), good.begin() + 30))) << "truncated header";
    EXPECT_FALSE(decode_bmp(with(0, 'X'))) << "not BM";
    EXPECT_FALSE(decode_bmp(with(30, 2))) << "RLE4";
    EXPECT_FALSE(decode_bmp(with(28, 16))) << "16 bits";
    // Byte 21 is the highest of the four width bytes: 20 becomes 0x40000014, over a thousand
    // million pels.
    EXPECT_FALSE(decode_bmp(with(21, 0x40))) << "absurdly wide";
    EXPECT_FALSE(decode_bmp(std::vector<uint8_t>{}));
}

struct Bitmaps : GpiTest {
    Bitmaps() {
        PlatformRegisterResource(RT_BITMAP, 400, fixture("marks4.bmp").data(), ULONG(fixture("marks4.bmp").size()));
        PlatformRegisterResource(RT_BITMAP, 401, fixture("marks1.bmp").data(), ULONG(fixture("marks1.bmp").size()));
        // Begins with the right two letters, so it gets past a check of the signature alone. It is
        // static because its address must stay good after the constructor returns.
        static const char junk[] = "BMnot really";
        PlatformRegisterResource(RT_BITMAP, 402, junk, sizeof junk);
        PlatformRegisterResource(RT_POINTER, 1, fixture("icon4.bmp").data(), ULONG(fixture("icon4.bmp").size()));
        PlatformRegisterResource(RT_POINTER, 2, fixture("marks32.bmp").data(), ULONG(fixture("marks32.bmp").size()));
    }
    // Members are set up in the order they are declared and before the constructor's body, so the
    // window must stand above the presentation space taken from it.
    HWND w = window(200, 100);
    HPS hps = WinGetPS(w);
    ~Bitmaps() override { WinReleasePS(hps); }
};

TEST_F(Bitmaps, LoadedBitmapHasItsSizeAndDrawsAtItsPosition) {
    HBITMAP bm = GpiLoadBitmap(hps, NULLHANDLE, 400, 0, 0);
    ASSERT_NE(bm, GPI_ERROR);
    BITMAPINFOHEADER h{};
    ASSERT_TRUE(GpiQueryBitmapParameters(bm, &h));
    EXPECT_EQ(h.cbFix, 12u);
    EXPECT_EQ(h.cx, 20);
    EXPECT_EQ(h.cy, 10);
    EXPECT_EQ(h.cPlanes, 1);
    EXPECT_EQ(h.cBitCount, 4);
    POINTL at{30, 40};
    ASSERT_TRUE(WinDrawBitmap(hps, bm, nullptr, &at, CLR_NEUTRAL, CLR_BACKGROUND, DBM_NORMAL));
    // The position is the bottom left corner: the picture's top left pel lands at y 40 + 9 = 49,
    // and its bottom right one at x 30 + 19 = 49.
    EXPECT_EQ(pel(w, 30, 49), blue);
    EXPECT_EQ(pel(w, 49, 40), green);
    EXPECT_EQ(pel(w, 40, 45), red);
    EXPECT_EQ(count(w, {0, 0, 200, 100}, white), 200 * 100 - 200) << "nothing beyond its 20 by 10 pels";
    EXPECT_TRUE(GpiDeleteBitmap(bm));
    // The handle is dead after the deletion, for queries and for drawing alike.
    EXPECT_FALSE(GpiQueryBitmapParameters(bm, &h));
    EXPECT_FALSE(WinDrawBitmap(hps, bm, nullptr, &at, CLR_NEUTRAL, CLR_BACKGROUND, DBM_NORMAL));
}

TEST_F(Bitmaps, MissingOrBrokenResourcesGiveNoBitmap) {
    EXPECT_EQ(GpiLoadBitmap(hps, NULLHANDLE, 999, 0, 0), GPI_ERROR);
    EXPECT_EQ(GpiLoadBitmap(hps, NULLHANDLE, 402, 0, 0), GPI_ERROR);
    EXPECT_EQ(GpiLoadBitmap(hps, 5, 400, 0, 0), GPI_ERROR) << "only the program's own module";
}

TEST_F(Bitmaps, ScaledLoadStretchAndSourceRectangle) {
    HBITMAP big = GpiLoadBitmap(hps, NULLHANDLE, 400, 40, 20);
    BITMAPINFOHEADER h{};
    GpiQueryBitmapParameters(big, &h);
    EXPECT_EQ(h.cx, 40);
    EXPECT_EQ(h.cy, 20);
    POINTL at{0, 0};
    WinDrawBitmap(hps, big, nullptr, &at, CLR_BLACK, CLR_WHITE, DBM_NORMAL);
    // Doubled both ways, the 5 by 3 block covers 10 by 6 pels and the single lime pel 2 by 2.
    EXPECT_EQ(count(w, {0, 0, 40, 20}, blue), 10 * 6);
    EXPECT_EQ(count(w, {0, 0, 40, 20}, green), 2 * 2);
    GpiDeleteBitmap(big);

    HBITMAP bm = GpiLoadBitmap(hps, NULLHANDLE, 400, 0, 0);
    RECTL to{100, 0, 160, 30};  // three times
    // With DBM_STRETCH the point argument is read as a whole target rectangle, hence the cast. 60
    // by 30 is three times 20 by 10, so the block becomes 15 by 9.
    WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&to), CLR_BLACK, CLR_WHITE, DBM_STRETCH);
    EXPECT_EQ(count(w, {100, 0, 160, 30}, blue), 15 * 9);
    // The bottom right quarter of the picture alone.
    RECTL src{10, 0, 20, 5};
    POINTL at2{150, 50};
    WinDrawBitmap(hps, bm, &src, &at2, CLR_BLACK, CLR_WHITE, DBM_NORMAL);
    // The source's right and top are left out, which makes 10 by 5 = 50 pels: 49 red and the lime
    // one. That one moves from (19, 0) to (150 + 9, 50 + 0).
    EXPECT_EQ(count(w, {150, 50, 160, 55}, red), 49);
    EXPECT_EQ(pel(w, 159, 50), green);
    EXPECT_EQ(pel(w, 160, 50), white);
    GpiDeleteBitmap(bm);
}

TEST_F(Bitmaps, MonochromeBitmapTakesTheCallersColours) {
    HBITMAP bm = GpiLoadBitmap(hps, NULLHANDLE, 401, 0, 0);
    std::optional<Image> img = decode_bmp(fixture("marks1.bmp"));
    POINTL at{10, 10};
    WinDrawBitmap(hps, bm, nullptr, &at, CLR_RED, CLR_YELLOW, DBM_NORMAL);
    // Nonzero pels take the first colour passed and zero pels the second. Both sides count rows
    // from the bottom, so the same y serves for each.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(pel(w, 10 + x, 10 + y), img->bits[y * 20 + x] ? red : yellow) << x << "," << y;
    GpiDeleteBitmap(bm);
}

TEST_F(Bitmaps, PointerIsDrawnThroughItsTransparency) {
    // Yellow is not among the icon colours checked here, so a see-through pel can be told from a
    // white one.
    RECTL all{0, 0, 200, 100};
    WinFillRect(hps, &all, CLR_YELLOW);
    HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 1);
    ASSERT_NE(icon, NULLHANDLE);
    ASSERT_TRUE(WinDrawPointer(hps, 50, 20, icon, DP_NORMAL));
    EXPECT_EQ(pel(w, 50, 20), yellow) << "magenta is see-through";
    EXPECT_EQ(pel(w, 54, 24), black);
    // With 16 rows, row 7 from the top is row 8 from the bottom: x 50 + 7 = 57, y 20 + 8 = 28.
    EXPECT_EQ(pel(w, 57, 28), white);  // the one white pel, (7, 7) from the top
    EXPECT_EQ(count(w, {0, 0, 200, 100}, 0xFF00FF), 0);

    // Its pels for frames and the host icon: alpha in the top byte.
    platform::Surface argb = platform::gpi::pointer_argb(icon);
    ASSERT_EQ(argb.width, 16);
    // A see-through pel keeps its magenta and has alpha 0, so a reader must go by the top byte and
    // not by the colour.
    EXPECT_EQ(argb.at(0, 0), 0x00FF00FFu);
    EXPECT_EQ(argb.at(4, 4), 0xFF000000u);
    EXPECT_TRUE(WinDestroyPointer(icon));
    EXPECT_FALSE(WinDrawPointer(hps, 50, 20, icon, DP_NORMAL));
    EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 77), NULLHANDLE);
}

TEST_F(Bitmaps, PointerAlphaBlendsWithWhatIsBehind) {
    HPOINTER p = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 2);
    WinDrawPointer(hps, 0, 0, p, DP_NORMAL);
    // Half blue over white.
    Pixel half = pel(w, 12, 5);
    // Alpha 127 leaves 128/255 of the white behind: red comes to 128, while blue is 255 in both
    // and stays. The margin of 1 allows for rounding.
    EXPECT_NEAR(int(half & 0xFF), 255, 1);
    EXPECT_NEAR(int((half >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(pel(w, 5, 5), red);
    WinDestroyPointer(p);
}

TEST(Alarm, GoesToTheDriverAsItsKind) {
    platform::testing::HeadlessSession session;
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_WARNING));
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_NOTE));
    using platform::AlarmKind;
    std::vector<platform::RecordedSound> got = session.driver().sounds();
    // Must stop the test on a wrong count, as the loop below indexes three entries.
    ASSERT_EQ(got.size(), 3u);
    AlarmKind want[] = {AlarmKind::error, AlarmKind::warning, AlarmKind::note};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].kind, platform::RecordedSound::alarm);
        EXPECT_EQ(got[i].alarm_kind, want[i]);
    }
}

TEST(Alarm, WithoutADriverIsQuiet) {
    platform::set_driver(nullptr);
    // Having nothing to sound the alarm is not a failure: the call still returns true.
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
}

}  // namespace
