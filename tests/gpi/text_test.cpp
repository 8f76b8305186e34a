// Text at a baseline, the width table and the metrics, as the monitor's
// gauges and the installer's status lines use them.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <set>
#include <vector>

#include "core/cp437.h"
#include "gpi/font.h"
#include "gpi/font_face.h"
#include "gpi_fixture.h"

using namespace gpi_test;
using platform::Rect;

namespace {

// One window and one presentation space for the whole test, so colours, mixes and the current
// position carry over from call to call. The space is declared after the window because it is
// obtained from it, and it is released before the base class takes the session down.
struct Text : GpiTest {
    HWND w = window(300, 80);
    HPS hps = WinGetPS(w);
    ~Text() override { WinReleasePS(hps); }

    FONTMETRICS metrics() {
        FONTMETRICS fm{};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        return fm;
    }
    std::vector<LONG> widths() {
        std::vector<LONG> t(256);
        GpiQueryWidthTable(hps, 0, 256, t.data());
        return t;
    }
    LONG width_of(const std::string& s) {
        std::vector<LONG> t = widths();
        LONG sum = 0;
        // The unsigned char matters: codes from 0x80 up would otherwise be negative indexes where
        // char is signed.
        for (unsigned char c : s) sum += t[c];
        return sum;
    }
};

TEST_F(Text, OverpaintFillsEveryCellFromDescenderToAscenderAndNoMore) {
    FONTMETRICS fm = metrics();
    const std::string s = "Wg\x82|";
    LONG wd = width_of(s);
    POINTL at{20, 30};
    GpiSetColor(hps, CLR_BLACK);
    GpiSetBackColor(hps, CLR_YELLOW);
    GpiSetBackMix(hps, BM_OVERPAINT);
    GpiCharStringAt(hps, &at, LONG(s.size()), s.c_str());

    // The baseline is at y = 30 and y grows upward, so the cell reaches down by the descender and
    // up by the ascender. Its height is then the full baseline extent.
    Rect cell{20, 30 - fm.lMaxDescender, 20 + wd, 30 + fm.lMaxAscender};
    ASSERT_EQ(cell.height(), fm.lMaxBaselineExt);
    int area = cell.width() * cell.height();
    int inked = count(w, cell, black);
    EXPECT_GT(inked, 0);
    // Black and yellow together fill the cell, so there are no blended edge pels. The same sum
    // over the whole window then shows that nothing fell outside.
    EXPECT_EQ(count(w, cell, yellow) + inked, area) << "the whole cell strip is background or glyph";
    EXPECT_EQ(count(w, {0, 0, 300, 80}, yellow) + count(w, {0, 0, 300, 80}, black), area)
        << "nothing outside the cells";
}

TEST_F(Text, LeaveAloneDrawsOnlyTheGlyphs) {
    // Yellow is set without asking for an overpainted background, so a single yellow pel would
    // mean the default mix had filled the cells.
    GpiSetBackColor(hps, CLR_YELLOW);
    GpiSetColor(hps, CLR_RED);
    POINTL at{20, 30};
    GpiCharStringAt(hps, &at, 5, "Hello");
    EXPECT_EQ(count(w, {0, 0, 300, 80}, yellow), 0);
    EXPECT_GT(count(w, {0, 0, 300, 80}, red), 0);
}

TEST_F(Text, XorTextTwiceLeavesNoTraceWhetherClippedOrNot) {
    // A pel drawn twice in one string would show as a hole in it.
    GpiSetMix(hps, FM_XOR);
    // White xored over the white window gives black, and a second time gives white again.
    GpiSetColor(hps, CLR_WHITE);
    const std::string s = "MW\xDB\xB0" "fj";
    // The first position shows the whole string. The second runs off the right edge at 300, and
    // the third starts left of the window and reaches past its top at 80.
    for (POINTL at : {POINTL{20, 30}, POINTL{290, 30}, POINTL{-5, 75}}) {
        GpiCharStringAt(hps, &at, LONG(s.size()), s.c_str());
        int inked = count(w, {0, 0, 300, 80}, black);
        EXPECT_GT(inked, 0);
        // Where nothing is clipped, the black pels must equal the summed lengths of the glyph
        // runs. If neighbouring glyphs shared a pel, it would cancel out and the count would fall
        // short.
        if (at.x == 20) {
            const platform::gpi::Font& f = platform::gpi::default_font();
            int pels = 0;
            for (unsigned char c : s)
                for (const platform::gpi::GlyphRun& r : f.glyphs[c].runs) pels += r.x1 - r.x0;
            EXPECT_EQ(inked, pels);
        }
        // Drawing at the same point again must hit exactly the same pels, the clipped ones
        // included, or black would remain.
        GpiCharStringAt(hps, &at, LONG(s.size()), s.c_str());
        EXPECT_EQ(count(w, {0, 0, 300, 80}, white), 300 * 80) << at.x;
    }
}

TEST_F(Text, PositionAdvancesByTheSumOfTheWidthTable) {
    // The string with a NUL inside is built with its length, so the call has to go by the count
    // and not stop at the NUL, whose own width is 0. The empty string must still set the position
    // to the given point.
    for (std::string s : std::vector<std::string>{"2222222222K", "C: ", "  VOLUMEMMMM", "Install progress information",
                          "\x80\x82\xB3\xDB\xE1\xFE", std::string("a\0b", 3), ""}) {
        POINTL at{7, 40}, after{};
        GpiCharStringAt(hps, &at, LONG(s.size()), s.data());
        GpiQueryCurrentPosition(hps, &after);
        EXPECT_EQ(after.x, 7 + width_of(s)) << s;
        EXPECT_EQ(after.y, 40);
        // Continuing from there adds the same again.
        GpiCharString(hps, LONG(s.size()), s.data());
        GpiQueryCurrentPosition(hps, &after);
        EXPECT_EQ(after.x, 7 + 2 * width_of(s)) << s;
    }
}

TEST_F(Text, InkStaysWithinTheAdvanceOfPlainText) {
    // Where the next text starts its ink must not overlap this text's.
    const std::string s = "2222222222K";
    POINTL at{10, 30};
    GpiCharStringAt(hps, &at, LONG(s.size()), s.c_str());
    FONTMETRICS fm = metrics();
    EXPECT_EQ(count(w, {0, 0, 10, 80}, black), 0);
    // The next text would start at 10 plus the summed widths, so no ink may lie from that column
    // on.
    EXPECT_EQ(count(w, {10 + width_of(s), 0, 300, 80}, black), 0);
    EXPECT_EQ(count(w, {0, 30 + fm.lMaxAscender, 300, 80}, black), 0);
}

TEST_F(Text, WidthTableAnswersAnyRange) {
    std::vector<LONG> all = widths();
    struct Case {
        LONG first, count;
    } cases[] = {{65, 3}, {0, 128}, {250, 10}, {1000, 2}, {128, 128}};
    for (Case k : cases) {
        // Filled with -1 so that an entry the query leaves unwritten shows up.
        std::vector<LONG> part(k.count, -1);
        ASSERT_TRUE(GpiQueryWidthTable(hps, k.first, k.count, part.data()));
        for (LONG i = 0; i < k.count; ++i) {
            LONG code = k.first + i;
            // Codes past 255 are answered with 0 and are no error. The range from 250 for 10 gives
            // six real widths and then four zeros, and the one from 1000 gives zeros alone.
            EXPECT_EQ(part[i], code < 256 ? all[code] : 0) << code;
        }
    }
    LONG one;
    // A negative first code is refused, unlike a range that runs past the end.
    EXPECT_FALSE(GpiQueryWidthTable(hps, -1, 1, &one));
    EXPECT_EQ(all[0], 0) << "0x00 is no character";
    EXPECT_GT(all[' '], 0);
    EXPECT_GT(all[0xB3], 0);
}

TEST_F(Text, MetricsAreTheFontsAndAgreeWithEachOther) {
    FONTMETRICS fm = metrics();
    EXPECT_STREQ(fm.szFamilyname, "DejaVu Sans");
    EXPECT_STREQ(fm.szFacename, "System Proportional");
    EXPECT_EQ(fm.usCodePage, 437);
    EXPECT_EQ(fm.lEmHeight, 12);
    EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
    // The internal leading is what the cell has beyond the em height, so it follows from the two
    // values checked above.
    EXPECT_EQ(fm.lInternalLeading, fm.lMaxBaselineExt - fm.lEmHeight);
    EXPECT_GE(fm.lMaxAscender, fm.lEmHeight * 9 / 10);
    EXPECT_GT(fm.lMaxDescender, 0);
    EXPECT_GT(fm.lXHeight, 0);
    EXPECT_LT(fm.lXHeight, fm.lLowerCaseAscent);
    // The monitor erases from lMaxAscender - lUnderscorePosition above a
    // baseline: below the cell of the row over it, never into it.
    EXPECT_GE(fm.lUnderscorePosition, 1);
    EXPECT_LE(fm.lUnderscorePosition, fm.lMaxDescender);
    std::vector<LONG> t = widths();
    EXPECT_EQ(fm.lMaxCharInc, *std::max_element(t.begin(), t.end()));
    EXPECT_GT(fm.lAveCharWidth, 0);
    EXPECT_LT(fm.lAveCharWidth, fm.lMaxCharInc);

    // A short length copies only that much.
    FONTMETRICS part;
    // The pattern marks bytes the query must not touch. With a length of 40, bytes 0 to 39 match
    // the full metrics and byte 40 still holds the marker.
    std::memset(&part, 0x5A, sizeof part);
    ASSERT_TRUE(GpiQueryFontMetrics(hps, 40, &part));
    EXPECT_EQ(std::memcmp(&part, &fm, 40), 0);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&part)[40], 0x5A);
}

TEST_F(Text, EveryGlyphFitsTheCell) {
    // Otherwise text drawn on its cells would leave pels of the text before.
    const platform::gpi::Font& f = platform::gpi::default_font();
    for (int c = 1; c < 256; ++c)
        for (const platform::gpi::GlyphRun& r : f.glyphs[c].runs) {
            // Run rows count upward from the baseline, so the cell holds rows -descender up to
            // ascender - 1, the same strip an overpainted background fills.
            EXPECT_LT(r.y, f.ascender()) << c;
            EXPECT_GE(r.y, -f.descender()) << c;
        }
}

TEST_F(Text, CodePageCharactersDrawTheirUnicodeGlyph) {
    using namespace platform::gpi;
    const Font& f = default_font();
    // Besides accented letters and line drawing, the cases take 0x01 and 0x7F, which are control
    // codes in ASCII but pictures in this code page.
    struct Case {
        unsigned char code;
        char32_t unicode;
    } cases[] = {{0x82, U'\u00E9'}, {0x9A, U'\u00DC'}, {0xB3, U'\u2502'}, {0xE1, U'\u00DF'},
                 {0x7F, U'\u2302'}, {0x01, U'\u263A'}, {0xDB, U'\u2588'}};
    for (Case k : cases) {
        RECTL all{0, 0, 300, 80};
        // Wiped before each case, because the black pels are collected from the whole window.
        WinFillRect(hps, &all, CLR_WHITE);
        POINTL at{40, 30};
        GpiCharStringAt(hps, &at, 1, reinterpret_cast<const char*>(&k.code));
        // Rendered straight from the Unicode value, without the code page table, so a wrong table
        // entry shows as a different shape. Its runs are relative to the pen and are moved to (40,
        // 30) for the comparison.
        Glyph expected = render_unicode(f, k.unicode);
        ASSERT_FALSE(expected.runs.empty()) << int(k.code);
        std::set<std::pair<int, int>> want, got;
        for (const GlyphRun& r : expected.runs)
            for (int x = r.x0; x < r.x1; ++x) want.insert({40 + x, 30 + r.y});
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 300; ++x)
                if (pel(w, x, y) == black) got.insert({x, y});
        EXPECT_EQ(got, want) << "code " << int(k.code);
    }
    // Should accented letters come out as their plain base letters, the drawn and the expected
    // glyph would still agree, so this difference is checked on its own.
    EXPECT_NE(render_unicode(f, U'\u00E9').runs, render_unicode(f, U'e').runs);
}

TEST(CodePage, EveryCharacterIsDistinctAndInTheDefaultFont) {
    using namespace platform::gpi;
    const Font& f = default_font();
    std::vector<GlyphRun> missing = render_unicode(f, U'\U0010FFFF').runs;
    ASSERT_FALSE(missing.empty()) << "the font's box for what it lacks";
    std::set<char32_t> seen;
    for (int c = 1; c < 256; ++c) {
        EXPECT_TRUE(seen.insert(platform::cp437_to_unicode[c]).second) << "0x" << std::hex << c << " repeats";
        EXPECT_NE(f.glyphs[c].runs, missing) << "0x" << std::hex << c << " has no glyph";
        // Only 0x20 to 0x7E may map into ASCII. The codes below and 0x7F have to map to symbols at
        // 0x80 or above.
        EXPECT_EQ(platform::cp437_to_unicode[c] < 0x80, c >= 0x20 && c < 0x7F) << std::hex << c;
    }
    EXPECT_EQ(platform::cp437_to_unicode[0], 0u);
}

struct Fonts : GpiTest {};

TEST_F(Fonts, AWindowsFontIsItsOwnOrItsAncestorsOrTheDefault) {
    HWND top = window(200, 100);
    HWND inner = child(top, 10, 10, 80, 40);
    // Takes a new presentation space for each reading, so that a font set on the window since the
    // last one is seen.
    auto em = [](HWND h) {
        HPS ps = WinGetPS(h);
        FONTMETRICS fm{};
        GpiQueryFontMetrics(ps, sizeof fm, &fm);
        WinReleasePS(ps);
        return fm.lEmHeight;
    };
    EXPECT_EQ(em(inner), 12);
    platform::core::find_window(top)->font = "20.System Proportional";
    EXPECT_EQ(em(top), 20);
    EXPECT_EQ(em(inner), 20);
    // The child's own font now wins over the inherited 20, and the parent keeps its size.
    platform::core::find_window(inner)->font = "9.Helv";
    EXPECT_EQ(em(inner), 9);
    EXPECT_EQ(em(top), 20);
}

TEST_F(Fonts, PresentationParameterStringsNameSizeAndFace) {
    using namespace platform::gpi;
    // The string is a size, a dot and a face name. A missing size and a size of 0 both fall back
    // to 12. The family is left unchecked where it depends on the fonts installed.
    struct Case {
        const char* presparam;
        int em;
        const char* family;
    } cases[] = {
        {"", 12, "DejaVu Sans"},
        {"12.System Proportional", 12, "DejaVu Sans"},
        {"10.Helv", 10, "DejaVu Sans"},
        {"14.System Monospaced", 14, "DejaVu Sans Mono"},
        {"System VIO", 12, "DejaVu Sans Mono"},
        {"0.Helv", 12, "DejaVu Sans"},
        {"8.No Such Face At All", 8, nullptr},  // fontconfig's nearest
    };
    for (Case k : cases) {
        const Font& f = font_for(k.presparam);
        EXPECT_EQ(f.metrics.lEmHeight, k.em) << k.presparam;
        if (k.family) {
            EXPECT_STREQ(f.metrics.szFamilyname, k.family) << k.presparam;
        }
        // Asking again must return the same object, so the reference taken above also stays valid
        // across the second call.
        EXPECT_EQ(&font_for(k.presparam), &f) << "made once";
    }
    EXPECT_TRUE(font_for("12.Helv Bold").metrics.fsSelection & FM_SEL_BOLD);
    EXPECT_GT(text_width(font_for("12.Helv Bold"), "MMMM"), text_width(default_font(), "MMMM"));
    // Two names that lead to the same face and size must share one font object, which the equal
    // address of its glyphs shows.
    EXPECT_EQ(&font_for("12.Helv").glyphs, &font_for("12.System Proportional").glyphs) << "one font for both names";
}

// A driver that differs from the headless one in its scale alone.
struct ScaledDriver : platform::HeadlessDriver {
    double scale() const override { return 1.5; }
};

TEST(FontScale, DefaultSizeFollowsTheDriversScale) {
    using namespace platform::gpi;
    platform::set_driver(std::make_unique<platform::HeadlessDriver>());
    EXPECT_EQ(default_font().metrics.lEmHeight, 12);
    // The scale applies from the next request on, so the font is asked for again after each change
    // of driver: 12 * 1.5 = 18 and 10 * 1.5 = 15, with a resolution of 96 * 1.5 = 144.
    platform::set_driver(std::make_unique<ScaledDriver>());
    EXPECT_EQ(default_font().metrics.lEmHeight, 18);
    EXPECT_EQ(font_for("10.Helv").metrics.lEmHeight, 15);
    EXPECT_EQ(default_font().metrics.sYDeviceRes, 144);
    // Taking the driver away also keeps the scaled one from reaching later tests.
    platform::set_driver(nullptr);
    EXPECT_EQ(default_font().metrics.lEmHeight, 12) << "no driver: scale 1";
}

TEST(FontDeath, MissingDefaultFontStopsWithTheMessageAndStatus2) {
    // The threadsafe style runs the test program anew for the child, so a font already loaded in
    // this process cannot satisfy the request there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string dir = ::testing::TempDir() + "no-fonts";
    std::string conf = dir + ".conf";
    // The configuration names a cache directory and no font directory, so fontconfig has nothing
    // to find. The temporary stream is closed at the end of the statement, before the child needs
    // the file.
    std::ofstream(conf) << "<?xml version=\"1.0\"?><fontconfig><cachedir>" << dir << "</cachedir></fontconfig>\n";
    // The variable is set inside the child and does not reach the tests that follow. Both the exit
    // status 2 and the text on standard error must match.
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", conf.c_str(), 1);
            platform::gpi::default_font();
        },
        ::testing::ExitedWithCode(2), "install the package fonts-dejavu-core");
}

// The default faces are opened by their known file, sparing fontconfig's
// start-up; each must be the very face fontconfig would have given.
TEST(FontFace, AKnownFileGivesTheFaceFontconfigFinds) {
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono"})
        for (bool bold : {false, true})
            for (bool italic : {false, true}) {
                SCOPED_TRACE(std::string(family) + (bold ? " bold" : "") + (italic ? " italic" : ""));
                platform::gpi::FaceRequest r{.family = family, .face_name = family, .bold = bold, .italic = italic};
                auto direct = platform::gpi::load_font(r);
                setenv("FONTCONFIG_PATH", "/etc/fonts", 1);  // the default, asked through fontconfig
                auto found = platform::gpi::load_font(r);
                // Cleared before the assertions, since a failing one leaves the test at once and
                // would keep the variable set for later tests.
                unsetenv("FONTCONFIG_PATH");
                ASSERT_TRUE(direct && found);
                // Compares the structures byte for byte, so the names and the unused ends of their
                // buffers have to agree as well.
                EXPECT_EQ(std::memcmp(&direct->metrics, &found->metrics, sizeof direct->metrics), 0);
                for (int c = 1; c < 256; ++c) ASSERT_EQ(direct->width(c), found->width(c)) << c;
            }
}

}  // namespace
