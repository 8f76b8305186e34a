/*
 * Draws every part from a few primitives: filled rectangles down to one pel wide, bevels and
 * outlines built from them, and text through WinDrawText. The larger routines paint from back to
 * front: background, then edges, then label or glyph, then the focus dots, so a later step may
 * cover an earlier one and the order matters. y grows upwards, and since right and top are
 * exclusive the last pel on those sides is at minus one. The code holds no state of its own; what
 * a control is doing comes in with each call.
 */
#include "controls/look.h"

#include <algorithm>
#include <string>

#include "gpi/font.h"
#include "gpi/ps.h"

namespace platform::controls::look {

namespace {

void box(HPS hps, int x0, int y0, int x1, int y1, LONG color) {
    RECTL r{x0, y0, x1, y1};
    WinFillRect(hps, &r, color);
}

void hline(HPS hps, int x0, int x1, int y, LONG c) { box(hps, x0, y, x1, y + 1, c); }
void vline(HPS hps, int x, int y0, int y1, LONG c) { box(hps, x, y0, x + 1, y1, c); }

// A GpiBox whose corner rounding equals its side comes out as a circle, so r should be square:
// only its width is measured. Gpi's corner points are inclusive, hence the minus one at right and
// top. GpiBox leaves the current position where it was, so the outline needs no second GpiMove.
void disc(HPS hps, const RECTL& r, LONG fill_color, LONG edge) {
    POINTL a{r.xLeft, r.yBottom}, b{r.xRight - 1, r.yTop - 1};
    LONG d = r.xRight - r.xLeft;
    GpiSetColor(hps, fill_color);
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &b, d, d);
    GpiSetColor(hps, edge);
    GpiBox(hps, DRO_OUTLINE, &b, d, d);
}

// A filled triangle pointing up or down, centred in r: rows of odd widths
// down to a single pel at the tip, so it stays sharp in a narrow button.
void triangle(HPS hps, const RECTL& r, bool up, LONG color) {
    int w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    // In a 9 by 8 rectangle this is min(5, 4) = 4 rows, of widths 7, 5, 3 and 1, with 2 pels free
    // above and below. A very low rectangle still gets one row.
    int rows = std::max(1, std::min((w + 1) / 2, h - 4));
    int cx = r.xLeft + (w - 1) / 2;
    int cy = r.yBottom + (h - rows) / 2;
    for (int i = 0; i < rows; ++i) {
        // i = 0 is the widest row. y grows upwards, so it is the bottom row of a triangle pointing
        // up and the top row of one pointing down.
        int row = up ? cy + i : cy + rows - 1 - i;
        int spread = rows - 1 - i;
        hline(hps, cx - spread, cx + spread + 1, row, color);
    }
}

// A glyph drawn big, centred, in a font of its own size.
void big_char(HPS hps, const RECTL& r, char c, LONG color) {
    // The font is switched in the presentation space itself, not through a Gpi call, so without
    // that object nothing is drawn.
    gpi::PresentationSpace* ps = gpi::find_ps(hps);
    if (!ps) return;
    const gpi::Font* was = ps->font;
    // Three quarters of the height, but at least 8: a box 32 pels high asks for "24.Helv Bold".
    int size = std::max(8, static_cast<int>((r.yTop - r.yBottom) * 3 / 4));
    ps->font = &gpi::font_for(std::to_string(size) + ".Helv Bold");
    RECTL t = r;
    char s[2] = {c, 0};
    WinDrawText(hps, 1, s, &t, color, 0, DT_CENTER | DT_VCENTER);
    // The caller goes on drawing in this presentation space and must find its own font there.
    ps->font = was;
}

}  // namespace

RECTL inset(RECTL r, int by) { return {r.xLeft + by, r.yBottom + by, r.xRight - by, r.yTop - by}; }

void fill(HPS hps, const RECTL& r, LONG color) { WinFillRect(hps, &r, color); }

// Draws `width` nested rings, each one pel further in. The light lines own the top right and
// bottom left corners: the dark ones start one pel later and stop one pel earlier.
void bevel(HPS hps, const RECTL& r, bool raised, int width) {
    LONG light = raised ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK;
    LONG dark = raised ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT;
    for (int i = 0; i < width; ++i) {
        RECTL b = inset(r, i);
        hline(hps, b.xLeft, b.xRight, b.yTop - 1, light);
        vline(hps, b.xLeft, b.yBottom, b.yTop, light);
        hline(hps, b.xLeft + 1, b.xRight, b.yBottom, dark);
        vline(hps, b.xRight - 1, b.yBottom, b.yTop - 1, dark);
    }
}

void outline(HPS hps, const RECTL& r, LONG color) {
    hline(hps, r.xLeft, r.xRight, r.yTop - 1, color);
    hline(hps, r.xLeft, r.xRight, r.yBottom, color);
    vline(hps, r.xLeft, r.yBottom, r.yTop, color);
    vline(hps, r.xRight - 1, r.yBottom, r.yTop, color);
}

// Sets every other pel one by one, counting from the left and from the bottom; the pels between
// keep what was drawn before.
void dotted_outline(HPS hps, const RECTL& r) {
    for (int x = r.xLeft; x < r.xRight; x += 2) {
        box(hps, x, r.yTop - 1, x + 1, r.yTop, CLR_BLACK);
        box(hps, x, r.yBottom, x + 1, r.yBottom + 1, CLR_BLACK);
    }
    for (int y = r.yBottom; y < r.yTop; y += 2) {
        box(hps, r.xLeft, y, r.xLeft + 1, y + 1, CLR_BLACK);
        box(hps, r.xRight - 1, y, r.xRight, y + 1, CLR_BLACK);
    }
}

void text(HPS hps, const RECTL& r, std::string_view s, ULONG dt, LONG color) {
    // Solid, not stippled: a stipple keeps every other pel of strokes one
    // pel wide, and small digits fall apart ("1024" reads "1C24").
    if (dt & DT_HALFTONE) dt &= ~DT_HALFTONE, color = disabled_text;
    RECTL t = r;
    // The length is passed along, so s need not end in a zero; menu_item relies on this when it
    // cuts its text at the tab.
    WinDrawText(hps, static_cast<LONG>(s.size()), s.data(), &t, color, 0, dt);
}

SIZEL text_extent(HPS hps, std::string_view s, ULONG dt) {
    // The rectangle is far larger than a label needs, so it does not limit the result. With
    // DT_QUERYEXTENT nothing is drawn: WinDrawText writes the text's own rectangle back into t,
    // and the colours don't matter.
    RECTL t{0, 0, 30000, 1000};
    WinDrawText(hps, static_cast<LONG>(s.size()), s.data(), &t, 0, 0, dt | DT_QUERYEXTENT);
    return {t.xRight - t.xLeft, t.yTop - t.yBottom};
}

void push_button(HPS hps, const RECTL& r, std::string_view s, const ButtonLook& b) {
    fill(hps, r, SYSCLR_BUTTONMIDDLE);
    outline(hps, r, SYSCLR_BUTTONDEFAULT);
    RECTL face = inset(r, 1);
    // The default button's frame is two pels thick instead of one. The face shrinks to make room,
    // and the bevel, label and focus limits below are all measured from that smaller face.
    if (b.is_default) {
        outline(hps, face, SYSCLR_BUTTONDEFAULT);
        face = inset(face, 1);
    }
    bevel(hps, face, !b.pressed, 2);
    RECTL label = inset(face, 2);
    // Down and to the right by one pel, moved but not resized; down means a smaller y.
    if (b.pressed) label = {label.xLeft + 1, label.yBottom - 1, label.xRight + 1, label.yTop - 1};
    ULONG dt = DT_CENTER | DT_VCENTER | DT_MNEMONIC | (b.enabled ? 0 : DT_HALFTONE);
    text(hps, label, s, dt, SYSCLR_MENUTEXT);
    if (b.focused) {
        SIZEL e = text_extent(hps, s);
        int cx = (label.xLeft + label.xRight) / 2, cy = (label.yBottom + label.yTop) / 2;
        // The frame is centred on the label, so it moves with it when pressed. The odd pel goes
        // right and up: a text 41 wide centred at 50 gives 28 to 73, which is the text plus two
        // pels on each side.
        RECTL f{cx - e.cx / 2 - 2, cy - e.cy / 2 - 1, cx + (e.cx + 1) / 2 + 2, cy + (e.cy + 1) / 2 + 1};
        // A label longer than the button would push the dots over the bevel, so they are held
        // inside its two pels.
        f.xLeft = std::max(f.xLeft, face.xLeft + 2);
        f.xRight = std::min(f.xRight, face.xRight - 2);
        f.yBottom = std::max(f.yBottom, face.yBottom + 2);
        f.yTop = std::min(f.yTop, face.yTop - 2);
        dotted_outline(hps, f);
    }
}

void check_box(HPS hps, const RECTL& r, std::string_view s, Check check, const ButtonLook& b) {
    fill(hps, r, SYSCLR_DIALOGBACKGROUND);
    int h = r.yTop - r.yBottom;
    // The square follows the font but never exceeds the row, and is centred in it: side 12 in a
    // row of 20 leaves 4 pels below.
    int size = std::min(check_box_side(hps), h);
    int y0 = r.yBottom + (h - size) / 2;
    RECTL sq{r.xLeft, y0, r.xLeft + size, y0 + size};
    fill(hps, sq, b.pressed ? SYSCLR_BUTTONMIDDLE : SYSCLR_ENTRYFIELD);
    bevel(hps, sq, false, 1);
    if (check == Check::indeterminate) {
        // Neither on nor off: the face halftoned, every other pel grey.
        RECTL face = inset(sq, 1);
        for (int y = face.yBottom; y < face.yTop; ++y)
            for (int x = face.xLeft + (y - face.yBottom) % 2; x < face.xRight; x += 2)
                box(hps, x, y, x + 1, y + 1, SYSCLR_BUTTONDARK);
    } else if (check == Check::checked) {
        // A tick, two pels thick, from the lower middle up to the right.
        LONG c = b.enabled ? SYSCLR_WINDOWTEXT : disabled_text;
        int x = sq.xLeft + 3, y = sq.yBottom + size / 2;
        // For a side of 12, left and right are both 3: the stroke falls through columns 3 to 5,
        // then rises through columns 6 to 9. The second loop includes its end, so the tick's last
        // column is size - 3, clear of the bevel.
        int left = size / 4, right = size - 6 - left;
        for (int i = 0; i < left; ++i) box(hps, x + i, y - i - 1, x + i + 1, y - i + 2, c);
        int bx = x + left, by = y - left;
        for (int i = 0; i <= right; ++i) box(hps, bx + i, by + i - 1, bx + i + 1, by + i + 2, c);
    }
    RECTL label{sq.xRight + 4, r.yBottom, r.xRight, r.yTop};
    text(hps, label, s, DT_LEFT | DT_VCENTER | DT_MNEMONIC | (b.enabled ? 0 : DT_HALFTONE), SYSCLR_WINDOWTEXT);
    if (b.focused) {
        SIZEL e = text_extent(hps, s);
        int cy = (r.yBottom + r.yTop) / 2;
        // The label is left-aligned, so the frame starts two pels before it, inside the 4-pel gap
        // after the square. The other sides are cut at the control's edge.
        RECTL f{label.xLeft - 2, std::max(r.yBottom, cy - e.cy / 2 - 1),
                std::min(r.xRight, label.xLeft + e.cx + 2), std::min(r.yTop, cy + (e.cy + 1) / 2 + 1)};
        dotted_outline(hps, f);
    }
}

// Measures the font now set in hps, so that font must be the label's. The metrics start zeroed,
// and a tiny or unfilled ascender gives 8.
int check_box_side(HPS hps) {
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    return std::max<int>(8, fm.lMaxAscender);
}

// The bevel and the ring inside it take two of the three pels of field_margin, leaving one between
// border and text. Without a border only the background is filled.
void field(HPS hps, const RECTL& r, bool bordered) {
    fill(hps, r, SYSCLR_ENTRYFIELD);
    if (!bordered) return;
    bevel(hps, r, false, 1);
    outline(hps, inset(r, 1), SYSCLR_BUTTONMIDDLE);
}

void caret(HPS hps, int x, int y0, int y1) { vline(hps, x, y0, y1, SYSCLR_WINDOWTEXT); }

void selection(HPS hps, const RECTL& r) { fill(hps, r, SYSCLR_HILITEBACKGROUND); }

void glyph_button(HPS hps, const RECTL& r, Glyph g, bool pressed, bool enabled) {
    fill(hps, r, SYSCLR_BUTTONMIDDLE);
    bevel(hps, r, !pressed, 1);
    // One pel for the bevel and one of space; a pressed glyph then shifts as a push button's label
    // does.
    RECTL in = inset(r, 2);
    if (pressed) in = {in.xLeft + 1, in.yBottom - 1, in.xRight + 1, in.yTop - 1};
    LONG c = enabled ? SYSCLR_WINDOWTEXT : disabled_text;
    int w = in.xRight - in.xLeft, h = in.yTop - in.yBottom;
    int cx = in.xLeft + w / 2, cy = in.yBottom + h / 2;
    switch (g) {
    case Glyph::up:
    case Glyph::down:
        triangle(hps, in, g == Glyph::up, c);
        break;
    case Glyph::system_menu:
        // The bar of a system menu: a short thick line with a shadow.
        box(hps, in.xLeft + 2, cy - 1, in.xRight - 1, cy + 1, SYSCLR_BUTTONDARK);
        // Drawn after its shadow, which lies one pel lower and further right, so that only the
        // shadow's rim stays visible.
        box(hps, in.xLeft + 1, cy, in.xRight - 2, cy + 2, c);
        break;
    case Glyph::minimize:
        box(hps, cx - 2, cy - 2, cx + 2, cy + 2, c);
        break;
    case Glyph::maximize:
        outline(hps, {in.xLeft + 1, in.yBottom + 1, in.xRight - 1, in.yTop - 1}, c);
        // Doubles the top edge of the little window, like a title bar.
        hline(hps, in.xLeft + 1, in.xRight - 1, in.yTop - 3, c);
        break;
    case Glyph::restore:
        outline(hps, {cx - 1, cy - 1, in.xRight - 1, in.yTop - 1}, c);
        // The front window's area is cleared first, or the outline of the one behind would show
        // through it.
        fill(hps, {in.xLeft + 1, in.yBottom + 1, cx + 2, cy + 2}, SYSCLR_BUTTONMIDDLE);
        outline(hps, {in.xLeft + 1, in.yBottom + 1, cx + 2, cy + 2}, c);
        break;
    }
}

void title_bar(HPS hps, const RECTL& r, std::string_view title, bool active) {
    fill(hps, r, active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE);
    RECTL t = inset(r, 1);
    // No DT_MNEMONIC here: a tilde in a title is an ordinary character.
    text(hps, t, title, DT_CENTER | DT_VCENTER, active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT);
}

// The width counts the outer line: 4 means one pel of frame colour and a band of 3. Only the four
// strips are filled, so the inside stays untouched, and the bevel comes last because it lies on
// the band's outer pels.
void frame_border(HPS hps, const RECTL& r, int width, bool active) {
    if (width <= 0) return;
    outline(hps, r, SYSCLR_WINDOWFRAME);
    if (width == 1) return;
    LONG c = active ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER;
    RECTL in = inset(r, 1);
    fill(hps, {in.xLeft, in.yBottom, in.xRight, in.yBottom + width - 1}, c);
    fill(hps, {in.xLeft, in.yTop - width + 1, in.xRight, in.yTop}, c);
    fill(hps, {in.xLeft, in.yBottom, in.xLeft + width - 1, in.yTop}, c);
    fill(hps, {in.xRight - width + 1, in.yBottom, in.xRight, in.yTop}, c);
    bevel(hps, in, true, 1);
}

void menu_background(HPS hps, const RECTL& r, bool pull_down) {
    fill(hps, r, SYSCLR_MENU);
    if (pull_down) {
        outline(hps, r, SYSCLR_WINDOWFRAME);
        bevel(hps, inset(r, 1), true, 1);
    } else {
        hline(hps, r.xLeft, r.xRight, r.yBottom, SYSCLR_BUTTONDARK);
    }
}

void menu_item(HPS hps, const RECTL& r, std::string_view s, const MenuItemLook& m) {
    LONG back = m.selected ? SYSCLR_MENUHILITEBGND : SYSCLR_MENU;
    // Disabled text is as grey as the highlight: a highlighted one takes the
    // menu's own colour instead.
    LONG fore = m.disabled ? (m.selected ? SYSCLR_MENU : disabled_text)
                           : m.selected ? SYSCLR_MENUHILITE : SYSCLR_MENUTEXT;
    fill(hps, r, back);
    // Outside a bar the text starts at 16 to leave room for the check mark, which fills pels 5 to
    // 9.
    int pad = m.in_bar ? 6 : 16;
    RECTL t{r.xLeft + pad, r.yBottom, r.xRight - 6, r.yTop};
    // "Text\tAccelerator": the accelerator stands right-aligned.
    size_t tab = s.find('\t');
    // With no tab, tab is npos and substr gives the whole string. Only this part takes a mnemonic;
    // the accelerator is drawn as it stands.
    text(hps, t, s.substr(0, tab), DT_LEFT | DT_VCENTER | DT_MNEMONIC, fore);
    if (tab != std::string_view::npos) text(hps, t, s.substr(tab + 1), DT_RIGHT | DT_VCENTER, fore);
    if (m.checked) {
        int cy = (r.yBottom + r.yTop) / 2;
        box(hps, r.xLeft + 5, cy - 2, r.xLeft + 10, cy + 3, fore);
    }
}

void menu_separator(HPS hps, const RECTL& r) {
    fill(hps, r, SYSCLR_MENU);
    int cy = (r.yBottom + r.yTop) / 2;
    // A dark line directly above a light one looks like an engraved groove.
    hline(hps, r.xLeft + 2, r.xRight - 2, cy, SYSCLR_BUTTONDARK);
    hline(hps, r.xLeft + 2, r.xRight - 2, cy - 1, SYSCLR_BUTTONLIGHT);
}

void message_icon(HPS hps, const RECTL& r, ULONG mb_icon) {
    int d = std::min(r.xRight - r.xLeft, r.yTop - r.yBottom);
    // The largest square that fits, held at the top left of r.
    RECTL sq{r.xLeft, r.yTop - d, r.xLeft + d, r.yTop};
    // The mask keeps only the icon bits, so the caller can pass a whole message box style. A style
    // with no known icon draws nothing.
    switch (mb_icon & 0x00F0) {
    case MB_ICONQUESTION:
        disc(hps, sq, CLR_BLUE, CLR_DARKBLUE);
        big_char(hps, sq, '?', CLR_WHITE);
        break;
    case MB_ICONEXCLAMATION:
        disc(hps, sq, CLR_YELLOW, CLR_BROWN);
        big_char(hps, sq, '!', CLR_BLACK);
        break;
    case MB_ICONHAND: {
        disc(hps, sq, CLR_RED, CLR_DARKRED);
        // A white cross, three pels thick.
        int m = d / 4;
        // Both diagonals are drawn in one pass as 3 by 3 blocks. With d = 32, i runs from 8 to 23;
        // the second block is the first one mirrored top to bottom.
        for (int i = m; i < d - m; ++i) {
            box(hps, sq.xLeft + i - 1, sq.yBottom + i - 1, sq.xLeft + i + 2, sq.yBottom + i + 2, CLR_WHITE);
            box(hps, sq.xLeft + i - 1, sq.yTop - i - 2, sq.xLeft + i + 2, sq.yTop - i + 1, CLR_WHITE);
        }
        break;
    }
    case MB_ICONASTERISK:
        disc(hps, sq, CLR_BLUE, CLR_DARKBLUE);
        big_char(hps, sq, 'i', CLR_WHITE);
        break;
    default:
        break;
    }
}

}  // namespace platform::controls::look
