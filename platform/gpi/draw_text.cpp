// WinDrawText: one line of text placed in a rectangle, for statics, buttons
// and menus.
#include <cstring>
#include <string>

#include "gpi/colors.h"
#include "gpi/text.h"

using namespace platform;
using namespace platform::gpi;

namespace {

bool line_end(char c) { return c == '\n' || c == '\r'; }

// The text as shown: mnemonic markers dropped, the marked character noted.
struct Shown {
    std::string text;
    int mnemonic = -1;  // index into text
};

// "F~ile" gives "File" with mnemonic 1. Once a character is marked, later markers are dropped
// without moving the mark, and a marker at the very end marks nothing. Without mnemonics a '~' is
// ordinary text.
Shown shown_text(std::string_view s, bool mnemonics) {
    Shown out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (mnemonics && s[i] == '~') {
            if (i + 1 < s.size() && out.mnemonic < 0) out.mnemonic = static_cast<int>(out.text.size());
            continue;
        }
        out.text += s[i];
    }
    return out;
}

// The line to draw, and how much of the text it uses up: the line, the
// blanks after it and one line end.
struct Line {
    std::string_view text;
    size_t consumed = 0;
};

// With wordbreak, fit is the end of the last word that still fits. "one two three" in a width that
// holds just "one two" tries ends 3, 7 and 13, stops at 13 with fit 7, and returns "one two" with
// 8 consumed, so the next line starts at "three".
Line take_line(std::string_view s, const Font& f, int width, bool wordbreak, bool mnemonics) {
    size_t end = 0;
    while (end < s.size() && !line_end(s[end])) ++end;
    if (wordbreak) {
        // Whole words while they fit; the first one even when it does not.
        size_t fit = 0;
        for (size_t i = 0; i <= end; ++i) {
            if (i < end && s[i] != ' ') continue;
            // Measured without the markers, since they take no room when drawn; fit is still 0 at
            // the first word, which skips the test.
            if (fit && text_width(f, shown_text(s.substr(0, i), mnemonics).text) > width) break;
            fit = i;
            while (i + 1 < end && s[i + 1] == ' ') ++i;
        }
        if (fit < end) {
            size_t next = fit;
            while (next < end && s[next] == ' ') ++next;
            size_t shown = fit;
            while (shown > 0 && s[shown - 1] == ' ') --shown;
            return {s.substr(0, shown), next};
        }
    }
    size_t consumed = end;
    // Testing '\r' before '\n' makes a pair one line end: "ab\r\ncd" consumes 4.
    if (consumed < s.size() && s[consumed] == '\r') ++consumed;
    if (consumed < s.size() && s[consumed] == '\n') ++consumed;
    return {s.substr(0, end), consumed};
}

// Plots every other pel as a checkerboard. The parity comes from window coordinates, not from the
// glyph, so the pattern runs on unbroken from one character to the next.
void draw_halftoned(Canvas& c, const Font& f, Point at, std::string_view text, Pixel color) {
    Point pen = at;
    for (unsigned char ch : text) {
        for (const GlyphRun& r : f.glyphs[ch].runs)
            for (int x = pen.x + r.x0; x < pen.x + r.x1; ++x)
                if (((x + pen.y + r.y) & 1) == 0) c.plot(x, pen.y + r.y, color);
        pen.x += f.glyphs[ch].advance;
    }
}

}  // namespace

LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd) {
    PresentationSpace* ps = find_ps(hps);
    if (!ps || !prcl || !lpchText) return 0;
    // A negative count means the text is zero-terminated.
    std::string_view all(lpchText, cchText < 0 ? std::strlen(lpchText) : size_t(cchText));
    const Font& f = ps_font(*ps);
    std::optional<Pixel> fore = flCmd & DT_TEXTATTRS ? ps_color(*ps) : color_pixel(clrFore);
    std::optional<Pixel> back = flCmd & DT_TEXTATTRS ? ps_back_color(*ps) : color_pixel(clrBack, true);
    if (!fore || !back) return 0;

    Rect box = clamp_rect(*prcl);
    bool mnemonics = flCmd & DT_MNEMONIC;
    Line line = take_line(all, f, box.width(), flCmd & DT_WORDBREAK, mnemonics);
    Shown shown = shown_text(line.text, mnemonics);
    int width = text_width(f, shown.text);

    int x = box.x0;
    if (flCmd & DT_CENTER) x = box.x0 + (box.width() - width) / 2;
    else if (flCmd & DT_RIGHT) x = box.x1 - width;
    int top = box.y1 - (flCmd & DT_EXTERNALLEADING ? f.metrics.lExternalLeading : 0);
    // Row 0 of a glyph lies just above the baseline and the top is exclusive: with top 20 and
    // ascender 12 the baseline is 8 and the cell fills rows 8 to 19.
    int baseline = top - f.ascender();
    // Both cases replace the baseline, so external leading counts only for text at the top. A box
    // from 0 to 20 with height 15 and descender 3 gives baseline 5.
    if (flCmd & DT_VCENTER) baseline = box.y0 + (box.height() - f.height()) / 2 + f.descender();
    else if (flCmd & DT_BOTTOM) baseline = box.y0 + f.descender();

    // Reports the cell of the line, not cut to the box, and returns before anything is drawn.
    if (flCmd & DT_QUERYEXTENT) {
        *prcl = {x, baseline - f.descender(), x + width, baseline + f.ascender()};
        return static_cast<LONG>(line.consumed);
    }
    draw_in(hps, [&](PresentationSpace&, Canvas& c) {
        // Narrowing comes first, so text wider than the box cannot spill out; erasing must come
        // before the text or it would wipe it.
        c.narrow(box);
        if (flCmd & DT_ERASERECT) c.fill(box, *back);
        if (flCmd & DT_HALFTONE) draw_halftoned(c, f, {x, baseline}, shown.text, *fore);
        else draw_string(c, f, {x, baseline}, shown.text, *fore, Mix::overpaint);
        // The underscore grows downwards from this row: baseline 10, position 1 and size 2 fill
        // rows 9 and 8.
        int under = baseline - f.metrics.lUnderscorePosition;
        int thick = f.metrics.lUnderscoreSize;
        if (shown.mnemonic >= 0) {
            int mx = x + text_width(f, std::string_view(shown.text).substr(0, shown.mnemonic));
            c.fill({mx, under - thick + 1, mx + f.width(shown.text[shown.mnemonic]), under + 1}, *fore);
        }
        if (flCmd & DT_UNDERSCORE) c.fill({x, under - thick + 1, x + width, under + 1}, *fore);
        if (flCmd & DT_STRIKEOUT) {
            int s = baseline + f.metrics.lStrikeoutPosition;
            c.fill({x, s, x + width, s + f.metrics.lStrikeoutSize}, *fore);
        }
    });
    return static_cast<LONG>(line.consumed);
}
