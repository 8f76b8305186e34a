// Printable characters drawn side by side exactly as FreeType renders them
// at the size the program asked for: each glyph's own pels, the next one
// at the glyph's own advance, and that advance in the width table. A drawn
// advance longer than the glyph's leaves a blank column inside the word
// ("Inform ation"); a shorter one makes letters touch.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <set>
#include <string>
#include <utility>

#include "gpi/font.h"
#include "gpi_fixture.h"
#include "pmctl.h"

using namespace gpi_test;

namespace {

using Pels = std::set<std::pair<int, int>>;

struct FreeTypeGlyph {
    Pels ink;  // relative to the pen on the baseline, y up
    int advance = 0;
};

// The glyph as FreeType renders it on its own, from the face and pel size
// the program's font was made with.
FreeTypeGlyph freetype_glyph(const platform::gpi::Font& f, char c) {
    FT_Face face = static_cast<FT_Face>(f.face);
    FreeTypeGlyph g;
    if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return g;
    FT_GlyphSlot slot = face->glyph;
    g.advance = static_cast<int>((slot->advance.x + 32) / 64);
    const FT_Bitmap& b = slot->bitmap;
    for (unsigned r = 0; r < b.rows; ++r)
        for (unsigned x = 0; x < b.width; ++x)
            if (b.buffer[r * b.pitch + (x >> 3)] & (0x80 >> (x & 7)))
                g.ink.insert({slot->bitmap_left + static_cast<int>(x), slot->bitmap_top - 1 - static_cast<int>(r)});
    return g;
}

struct GlyphSpacing : GpiTest {
    HWND w = window(140, 70);

    Pels drawn(const std::string& s, POINTL at) {
        HPS hps = WinGetPS(w);
        RECTL all{0, 0, 140, 70};
        WinFillRect(hps, &all, CLR_WHITE);
        GpiSetColor(hps, CLR_BLACK);
        GpiCharStringAt(hps, &at, static_cast<LONG>(s.size()), s.data());
        WinReleasePS(hps);
        Pels out;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 140; ++x)
                if (pel(w, x, y) == black) out.insert({x, y});
        return out;
    }

    LONG table_width(char c) {
        HPS hps = WinGetPS(w);
        LONG width = -1;
        GpiQueryWidthTable(hps, static_cast<unsigned char>(c), 1, &width);
        WinReleasePS(hps);
        return width;
    }
};

TEST_F(GlyphSpacing, PrintableCharactersFollowEachOtherAtTheirOwnAdvances) {
    // The smallest size the font keys reach, the default and a large one.
    for (std::string size : {"9", "12", "20"}) {
        std::string presparam = size + ".System Proportional";
        WinSetPresParam(w, PP_FONTNAMESIZE, static_cast<ULONG>(presparam.size() + 1), presparam.data());
        const platform::gpi::Font& f = platform::gpi::window_font(w);
        for (char c = ' '; c <= '~'; ++c) {
            FreeTypeGlyph g = freetype_glyph(f, c);
            ASSERT_GT(g.advance, 0) << c;
            EXPECT_EQ(table_width(c), g.advance) << "'" << c << "' at " << size << " pels";
            // Twice in a row: the second copy starts where the first one's
            // advance ends, with nothing between them the glyph lacks.
            POINTL at{20, 30};
            Pels want;
            for (int copy = 0; copy < 2; ++copy)
                for (auto [x, y] : g.ink) want.insert({at.x + copy * g.advance + x, at.y + y});
            EXPECT_EQ(drawn(std::string(2, c), at), want) << "'" << c << c << "' at " << size << " pels";
        }
    }
}

}  // namespace
