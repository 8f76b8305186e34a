#include "gpi/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "core/cp437.h"

namespace platform::gpi {

namespace {

// FreeType's library is not safe for concurrent use; fonts are made rarely,
// so one lock for all of it costs nothing.
std::mutex& ft_mutex() {
    static std::mutex m;
    return m;
}

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) l = nullptr;
        return l;
    }();
    return lib;
}

struct Match {
    std::string file;
    int index = 0;
    std::string family;
};

bool find_file(const FaceRequest& r, Match& out) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(r.family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, r.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, r.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        out.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            out.family = reinterpret_cast<const char*>(family);
    }
    FcPatternDestroy(match);
    return ok && (!r.exact_family || strcasecmp(out.family.c_str(), r.family.c_str()) == 0);
}

// Where Debian's fonts-dejavu-core puts the faces the platform asks for
// by default. Opening one straight away spares the start-up of fontconfig,
// which reads its whole configuration and cache first (7-9 ms); a face is
// used only when it is the family and style asked for, and a fontconfig
// set up through its environment is always asked instead.
struct KnownFace {
    const char* family;
    bool bold;
    bool italic;
    const char* file;
};
constexpr KnownFace known_faces[] = {
    {"DejaVu Sans", false, false, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"DejaVu Sans", true, false, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"DejaVu Sans", false, true, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"},
    {"DejaVu Sans", true, true, "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"},
    {"DejaVu Sans Mono", false, false, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    {"DejaVu Sans Mono", true, false, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"},
    {"DejaVu Sans Mono", false, true, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf"},
    {"DejaVu Sans Mono", true, true, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf"},
};

FT_Face open_known_face(const FaceRequest& r) {
    for (const char* v : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
        if (std::getenv(v)) return nullptr;
    for (const KnownFace& k : known_faces) {
        if (strcasecmp(k.family, r.family.c_str()) != 0 || k.bold != r.bold || k.italic != r.italic) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(library(), k.file, 0, &face)) return nullptr;
        bool bold = face->style_flags & FT_STYLE_FLAG_BOLD;
        bool italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
        if (face->family_name && strcasecmp(face->family_name, k.family) == 0 && bold == k.bold && italic == k.italic)
            return face;
        FT_Done_Face(face);
        return nullptr;
    }
    return nullptr;
}

// Mono bitmaps pack eight pels a byte, most significant first.
Glyph glyph_from_slot(FT_GlyphSlot slot) {
    Glyph g;
    // The advance of the hinted outline the bitmap was drawn from. The
    // unhinted one, rounded, can be a pel more or less than the hinter made
    // the glyph ("m" at 12 pels is drawn 11 wide, not 12), which opened
    // gaps inside words and made other letters touch. In monochrome every
    // TrueType interpreter version hints fully, so this is the same with
    // all of them.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& b = slot->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_MONO) return g;
    for (unsigned r = 0; r < b.rows; ++r) {
        const unsigned char* row = b.buffer + static_cast<long>(r) * b.pitch;
        int16_t y = static_cast<int16_t>(slot->bitmap_top - 1 - static_cast<int>(r));
        for (unsigned x = 0; x < b.width;) {
            if (!(row[x >> 3] & (0x80 >> (x & 7)))) {
                ++x;
                continue;
            }
            unsigned start = x;
            while (x < b.width && (row[x >> 3] & (0x80 >> (x & 7)))) ++x;
            GlyphRun run{static_cast<int16_t>(slot->bitmap_left + start), static_cast<int16_t>(slot->bitmap_left + x),
                         y};
            g.runs.push_back(run);
            g.ink = g.ink.unite({run.x0, run.y, run.x1, run.y + 1});
        }
    }
    return g;
}

Glyph render(FT_Face face, char32_t ch) {
    FT_UInt index = FT_Get_Char_Index(face, ch);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO)) return {};
    return glyph_from_slot(face->glyph);
}

int top_of(const Glyph& g) { return g.ink.empty() ? 0 : g.ink.y1; }
int depth_of(const Glyph& g) { return g.ink.empty() ? 0 : std::max(0, -g.ink.y0); }

void copy_name(char (&dst)[FACESIZE], const std::string& src) {
    std::memset(dst, 0, FACESIZE);
    std::memcpy(dst, src.data(), std::min<size_t>(src.size(), FACESIZE - 1));
}

SHORT weight_class(const TT_OS2* os2, bool bold) {
    // The original's classes run 1 to 9 with 5 for normal; TrueType's
    // 100 to 900 with 400 for normal.
    int w = os2 ? os2->usWeightClass : (bold ? 700 : 400);
    return static_cast<SHORT>(std::clamp(w <= 400 ? w / 100 + 1 : w / 100, 1, 9));
}

void fill_metrics(Font& f, FT_Face face, const FaceRequest& r) {
    FONTMETRICS& m = f.metrics;
    const double s = static_cast<double>(r.pel_size) / face->units_per_EM;
    auto scaled = [&](long units) { return static_cast<LONG>(std::lround(units * s)); };
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_Postscript* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));

    copy_name(m.szFamilyname, face->family_name ? face->family_name : r.family);
    copy_name(m.szFacename, r.face_name);
    m.usCodePage = 437;
    m.lEmHeight = r.pel_size;
    m.lEmInc = r.pel_size;

    // The cell holds every glyph of the code page, even where hinting
    // pushed one past the font's own line metrics, so that text drawn on
    // its cells always covers what was there.
    int ascender = static_cast<int>(std::ceil(face->ascender * s - 1e-6));
    int descender = static_cast<int>(std::ceil(-face->descender * s - 1e-6));
    int max_inc = 0;
    for (const Glyph& g : f.glyphs) {
        ascender = std::max(ascender, top_of(g));
        descender = std::max(descender, depth_of(g));
        max_inc = std::max(max_inc, g.advance);
    }
    m.lMaxAscender = ascender;
    m.lMaxDescender = descender;
    m.lMaxBaselineExt = ascender + descender;
    m.lInternalLeading = m.lMaxBaselineExt - r.pel_size;
    m.lExternalLeading = std::max<LONG>(0, scaled(face->height - face->ascender + face->descender));
    m.lXHeight = top_of(f.glyphs['x']);
    m.lLowerCaseAscent = top_of(f.glyphs['d']);
    m.lLowerCaseDescent = depth_of(f.glyphs['p']);
    m.lMaxCharInc = max_inc;
    if (os2 && os2->xAvgCharWidth > 0) {
        m.lAveCharWidth = scaled(os2->xAvgCharWidth);
    } else {
        long sum = 0;
        for (int c = 'a'; c <= 'z'; ++c) sum += f.glyphs[c].advance;
        m.lAveCharWidth = static_cast<LONG>(sum / 26);
    }

    m.usWeightClass = weight_class(os2, r.bold);
    m.usWidthClass = os2 ? os2->usWidthClass : 5;
    m.sXDeviceRes = m.sYDeviceRes = static_cast<SHORT>(std::lround(96 * r.scale));
    // sLastChar, sDefaultChar and sBreakChar count from sFirstChar, as the
    // original's do; 0x00 is no character.
    m.sFirstChar = 1;
    m.sLastChar = 254;
    m.sDefaultChar = '?' - 1;
    m.sBreakChar = ' ' - 1;
    m.sNominalPointSize = static_cast<SHORT>(std::lround(r.pel_size * 720.0 / m.sYDeviceRes));
    m.sMinimumPointSize = m.sMaximumPointSize = m.sNominalPointSize;
    m.fsType = FT_IS_FIXED_WIDTH(face) ? FM_TYPE_FIXED : 0;
    m.fsDefn = FM_DEFN_OUTLINE;
    m.fsSelection = static_cast<USHORT>((r.italic ? FM_SEL_ITALIC : 0) | (r.bold ? FM_SEL_BOLD : 0));

    if (os2) {
        m.lSubscriptXSize = scaled(os2->ySubscriptXSize);
        m.lSubscriptYSize = scaled(os2->ySubscriptYSize);
        m.lSubscriptXOffset = scaled(os2->ySubscriptXOffset);
        m.lSubscriptYOffset = scaled(os2->ySubscriptYOffset);
        m.lSuperscriptXSize = scaled(os2->ySuperscriptXSize);
        m.lSuperscriptYSize = scaled(os2->ySuperscriptYSize);
        m.lSuperscriptXOffset = scaled(os2->ySuperscriptXOffset);
        m.lSuperscriptYOffset = scaled(os2->ySuperscriptYOffset);
        m.lStrikeoutSize = std::max<LONG>(1, scaled(os2->yStrikeoutSize));
        m.lStrikeoutPosition = scaled(os2->yStrikeoutPosition);
        m.sFamilyClass = os2->sFamilyClass;
        std::memcpy(&m.panose, os2->panose, 10);
    } else {
        m.lStrikeoutSize = 1;
        m.lStrikeoutPosition = m.lXHeight / 2;
    }
    // At least one pel below the baseline: an underscore on the baseline
    // row would touch the letters.
    long underline = post ? post->underlinePosition : face->underline_position;
    long thickness = post ? post->underlineThickness : face->underline_thickness;
    m.lUnderscorePosition = std::max<LONG>(1, scaled(-underline));
    m.lUnderscoreSize = std::max<LONG>(1, scaled(thickness));
}

}  // namespace

std::unique_ptr<Font> load_font(const FaceRequest& r) {
    std::lock_guard lock(ft_mutex());
    if (!library() || r.pel_size <= 0) return nullptr;
    FT_Face face = open_known_face(r);
    if (!face) {
        Match match;
        if (!find_file(r, match) || FT_New_Face(library(), match.file.c_str(), match.index, &face)) return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face, 0, r.pel_size)) {
        FT_Done_Face(face);
        return nullptr;
    }
    auto f = std::make_unique<Font>();
    f->pel_size = r.pel_size;
    f->face = face;  // kept for render_unicode, as the font itself is kept
    for (int c = 1; c < 256; ++c) f->glyphs[c] = render(face, cp437_to_unicode[c]);
    fill_metrics(*f, face, r);
    return f;
}

Glyph render_glyph(const Font& font, char32_t ch) {
    std::lock_guard lock(ft_mutex());
    return render(static_cast<FT_Face>(font.face), ch);
}

}  // namespace platform::gpi
