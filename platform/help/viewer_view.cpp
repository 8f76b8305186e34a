// The help window's text area: lays out the page it is at, paints what of
// it shows, scrolls, and takes the keys and the mouse.
#include <algorithm>

#include "controls/control.h"
#include "controls/look.h"
#include "gpi/colors.h"
#include "gpi/ps.h"
#include "gpi/text.h"
#include "help/help_instance.h"
#include "help/viewer_window.h"

namespace platform::help {

namespace {

// Both typed strings stop growing at this length. Search then drops further characters silently,
// while the Index sounds the alarm.
constexpr size_t most_typed = 100;

// This width is kept free at the right even when the page fits. Line breaks therefore don't depend
// on whether a bar is needed, and the layout has no circular dependency on its own height.
int bar_width() { return WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL); }

RECTL view_rect(const Viewer& v) {
    RECTL r{};
    WinQueryWindowRect(v.view, &r);
    return r;
}

// Zero means the whole page fits. Code that divides by this value has to test for zero first.
int max_scroll(const Viewer& v) { return std::max(0, v.page.height - area_height(v)); }

// Rows keep the library's panel order, and the last field indents them by depth: level 1 gives 0,
// level 3 gives 6. With ids on, the panel's number goes in front of its title.
std::vector<Row> contents_rows(const Library& lib, bool ids) {
    std::vector<Row> rows;
    for (const Panel& p : lib.panels)
        rows.push_back({ids ? std::to_string(p.id) + "  " + p.title : p.title, "", p.id, (p.level - 1) * 3});
    return rows;
}

// Entries of the same words are told apart by their panels' titles.
std::vector<Row> index_rows(const Library& lib) {
    std::vector<Row> rows;
    const std::vector<IndexEntry>& ix = lib.index;
    for (size_t i = 0; i < ix.size(); ++i) {
        // Only the neighbours are compared, so entries of the same words are found when they stand
        // next to each other. Comparing folded text makes entries that differ only in what folding
        // removes count as the same.
        bool twin = (i > 0 && folded(ix[i - 1].text) == folded(ix[i].text)) ||
                    (i + 1 < ix.size() && folded(ix[i + 1].text) == folded(ix[i].text));
        const Panel* p = lib.find(ix[i].panel);
        // An entry whose panel isn't in the library keeps its plain words, since there is no title
        // to add.
        rows.push_back({twin && p ? ix[i].text + " (" + p->title + ")" : ix[i].text, "", ix[i].panel, 0});
    }
    return rows;
}

// A query of nothing but spaces counts as empty, so the page asks for words instead of reporting
// that none were found.
bool plain_query_empty(const std::string& q) { return q.find_first_not_of(' ') == std::string::npos; }

Page search_page(Viewer& v, const Library& lib, const Instance& in, int width) {
    // Without a search object the hits are simply empty. Hits whose panel the library lacks get no
    // row, which is why the note below counts rows and not hits.
    v.hits = in.search ? in.search->find(v.query) : std::vector<SearchHit>{};
    std::vector<Row> rows;
    for (const SearchHit& h : v.hits)
        if (const Panel* p = lib.find(h.panel)) rows.push_back({p->title, h.snippet, h.panel, 0});
    std::string note = plain_query_empty(v.query)
                           ? "Type words to look for in every topic."
                       : rows.empty()      ? "No topic holds all of these words."
                       : rows.size() == 1 ? "One topic holds these words."
                                          : std::to_string(rows.size()) + " topics hold these words, the most fitting first.";
    return lay_out_rows("Search", note, rows, v.fonts, width);
}

// The row of the panel last read, so that Contents opens where one is.
int row_of_last_panel(const Viewer& v) {
    // The history is walked from newest to oldest. Help for help is passed over because its panel
    // numbers belong to another library. A panel with no row here is passed over too, and the next
    // older one is tried. If none fits, the first row is used.
    for (auto it = v.back.rbegin(); it != v.back.rend(); ++it)
        if (it->kind == PageKind::panel && !it->help_for_help)
            for (size_t i = 0; i < v.page.targets.size(); ++i)
                if (v.page.targets[i].panel == it->panel) return static_cast<int>(i);
    return 0;
}

Pixel color(LONG sysclr) { return gpi::sys_color(sysclr); }

// Italics are the upright glyphs slanted a pel for every four rows, the
// same on every machine whatever fonts it has.
void draw_slanted(gpi::Canvas& c, const gpi::Font& font, Point at, std::string_view text, Pixel px) {
    // The unsigned type matters: a plain char above 127 could be negative and index before the
    // glyph table.
    for (unsigned char ch : text) {
        const gpi::Glyph& g = font.glyphs[ch];
        for (const gpi::GlyphRun& r : g.runs) {
            // The slant is measured from the descender's bottom, so the dividend stays
            // non-negative down to there, then shifted back to leave the baseline in place. With a
            // descender of 4, row 0 moves by 4/4 - 1 = 0, row 8 by 12/4 - 1 = 2 and row -4 by -1.
            int dx = (r.y + font.descender()) / 4 - font.descender() / 4;
            c.span(at.x + r.x0 + dx, at.x + r.x1 + dx, at.y + r.y, px);
        }
        at.x += g.advance;
    }
}

// A filled circle as wide as the piece, in the middle of the x-height.
void draw_bullet(gpi::Canvas& c, const gpi::Font& font, Point at, int d, Pixel px) {
    // For an x-height of 7 and a circle of 3 this gives 2, leaving two rows free below the circle
    // and two above.
    int bottom = at.y + (static_cast<int>(font.metrics.lXHeight) - d + 1) / 2;
    for (int row = 0; row < d; ++row) {
        int dy2 = 2 * row + 1 - d;  // twice the row's distance from the centre
        // Each row starts at full width and shrinks until it fits the circle, with distances
        // doubled to avoid halves. For d = 5 the limit is 30: row 0 has dy2 = -4, and 5 and 4 are
        // too wide (41 and 32), so w = 3. Row 1 has dy2 = -2 and keeps 5 (29). The rows come out
        // 3, 5, 5, 5, 3.
        int w = d;
        while (w > 1 && w * w + dy2 * dy2 > d * d + d) --w;
        int x0 = at.x + (d - w) / 2;
        c.span(x0, x0 + w, bottom + row, px);
    }
}

void paint_strip(const Viewer& v, HPS hps, const RECTL& r, int strip) {
    using namespace controls::look;
    RECTL s{0, r.yTop - strip, r.xRight, r.yTop};
    fill(hps, s, SYSCLR_DIALOGBACKGROUND);
    fill(hps, {0, s.yBottom, r.xRight, s.yBottom + 1}, SYSCLR_BUTTONDARK);
    bool search = v.now.kind == PageKind::search;
    std::string label = search ? "Search for:" : "Go to:";
    int margin = v.fonts.em() * 2;
    SIZEL e = text_extent(hps, label, 0);
    text(hps, {margin, s.yBottom + 1, margin + e.cx + 2, s.yTop}, label, DT_LEFT | DT_VCENTER, SYSCLR_WINDOWTEXT);
    int h = v.fonts.line() + 6;
    // The pel taken off the strip is the dividing line at its bottom. The field is 10 pels lower
    // than the strip, so 9 remain and it starts 4 above that line.
    RECTL box{margin + e.cx + v.fonts.em(), s.yBottom + 1 + (strip - 1 - h) / 2, r.xRight - margin, 0};
    box.yTop = box.yBottom + h;
    // In a very narrow window the label stays and the field is left out.
    if (box.xRight <= box.xLeft + 8) return;
    field(hps, box, true);
    const std::string& typed = search ? v.query : v.typed;
    RECTL t = inset(box, field_margin);
    text(hps, t, typed, DT_LEFT | DT_VCENTER, SYSCLR_WINDOWTEXT);
    // The caret is painted as part of the strip, right after the typed text, so it moves only when
    // the window is repainted. It is left out once the text reaches the field's right edge.
    int cx = t.xLeft + text_extent(hps, typed, 0).cx;
    if (cx < t.xRight) caret(hps, cx, t.yBottom + 1, t.yTop - 1);
}

void paint_bar(const Viewer& v, HPS hps, const RECTL& r, int area_top) {
    using namespace controls::look;
    RECTL trough{r.xRight - bar_width(), 0, r.xRight, area_top};
    // This test also guards the division by max_scroll below.
    if (max_scroll(v) == 0) {
        fill(hps, trough, SYSCLR_HELPBACKGROUND);
        return;
    }
    fill(hps, trough, SYSCLR_SCROLLBAR);
    int area = area_height(v);
    // The thumb's share of the trough is the area's share of the page, but no shorter than the bar
    // is wide. An area of 400 over a page of 1600 gives a thumb of 100. Scrolled to 600 of 1200,
    // it sits (400 - 100) * 600 / 1200 = 150 below the top.
    int len = std::max(bar_width(), area * area / std::max(1, v.page.height));
    int pos = (area - len) * v.now.scroll / max_scroll(v);
    RECTL thumb{trough.xLeft, area_top - pos - len, trough.xRight, area_top - pos};
    fill(hps, thumb, SYSCLR_BUTTONMIDDLE);
    bevel(hps, thumb, true, 1);
}

void paint(Viewer& v) {
    // Laying out comes first because it may replace the page and clamp the scroll position and
    // selection read below.
    lay_out(v);
    HPS hps = WinBeginPaint(v.view, 0, nullptr);
    RECTL r = view_rect(v);
    int strip = strip_height(v), area_top = r.yTop - strip;
    int right = r.xRight - bar_width();
    controls::look::fill(hps, {0, 0, right, area_top}, SYSCLR_HELPBACKGROUND);
    if (strip) paint_strip(v, hps, r, strip);
    int scroll = v.now.scroll;
    // Page positions grow downwards from the page's top, window positions upwards from the bottom.
    // With area_top 300 and a scroll of 50, page position 80 lands at 270.
    auto to_window = [&](int page_y) { return area_top - (page_y - scroll); };
    gpi::draw_in(hps, [&](gpi::PresentationSpace&, gpi::Canvas& c) {
        // Lines cut by the area's top edge would otherwise paint over the strip.
        c.narrow({0, 0, right, area_top});
        Pixel frame = color(SYSCLR_BUTTONMIDDLE);
        // Shades are drawn as one-pel outlines, bottom, top, left and right, before the text that
        // lies within them.
        for (const Box& b : v.page.shades) {
            int top = to_window(b.top), bottom = to_window(b.bottom);
            c.fill({b.x0, bottom, b.x1, bottom + 1}, frame);
            c.fill({b.x0, top - 1, b.x1, top}, frame);
            c.fill({b.x0, bottom, b.x0 + 1, top}, frame);
            c.fill({b.x1 - 1, bottom, b.x1, top}, frame);
        }
        // The mark is filled before the pieces are drawn, so that the text ends up on top. A link
        // that runs over several lines has a box for each part.
        int sel = v.now.selected;
        if (sel >= 0 && static_cast<size_t>(sel) < v.page.targets.size())
            for (const Box& b : v.page.targets[static_cast<size_t>(sel)].boxes)
                c.fill({b.x0, to_window(b.bottom), b.x1, to_window(b.top)}, color(SYSCLR_HELPHILITE));
        int lowest = scroll + (area_top > 0 ? area_top : 0);
        for (const Piece& p : v.page.pieces) {
            const gpi::Font& font = v.fonts.of(p.font);
            // Pieces wholly above or below the visible part are skipped; those partly in view are
            // drawn and clipped.
            if (p.baseline - font.ascender() > lowest || p.baseline + font.descender() < scroll) continue;
            // Being selected outranks the role's colour, because the mark is filled with the same
            // colour links are written in and a link would vanish on it.
            bool selected = p.target >= 0 && p.target == sel;
            Pixel px = selected                ? color(SYSCLR_HILITEFOREGROUND)
                       : p.role == Role::link  ? color(SYSCLR_HELPHILITE)
                       : p.role == Role::dim   ? color(SYSCLR_SHADOW)
                                               : color(SYSCLR_HELPTEXT);
            Point at{p.x, to_window(p.baseline)};
            if (p.role == Role::bullet)
                draw_bullet(c, font, at, p.width, px);
            else if (p.italic)
                draw_slanted(c, font, at, p.text, px);
            else
                gpi::draw_string(c, font, at, p.text, px, gpi::Mix::overpaint);
            if (p.role == Role::link) {
                // The underscore lies at least one pel under the baseline, even if the font asks
                // for none.
                int under = at.y - std::max<LONG>(1, font.metrics.lUnderscorePosition);
                c.fill({p.x, under, p.x + p.width, under + 1}, px);
            }
        }
    });
    paint_bar(v, hps, r, area_top);
    WinEndPaint(hps);
}

// The scroll bar's thumb, in window coordinates: top and length.
std::pair<int, int> thumb(const Viewer& v, int area_top) {
    int area = area_height(v);
    // This must stay the same arithmetic as in paint_bar, or presses would miss the thumb as it is
    // drawn.
    int len = std::max(bar_width(), area * area / std::max(1, v.page.height));
    int pos = max_scroll(v) ? (area - len) * v.now.scroll / max_scroll(v) : 0;
    return {area_top - pos, len};
}

void step_selection(Viewer& v, int by, bool wrap) {
    int n = static_cast<int>(v.page.targets.size());
    if (!n) return;
    int i = v.now.selected;
    // With nothing marked, the search runs in the direction of the step and takes the first target
    // whose first box is wholly in view. If none is, it takes the first target going forwards or
    // the last going backwards.
    if (i < 0) {
        // From the first that shows.
        i = by > 0 ? 0 : n - 1;
        for (int k = 0; k < n; ++k) {
            int j = by > 0 ? k : n - 1 - k;
            const Box& b = v.page.targets[static_cast<size_t>(j)].boxes.front();
            if (b.top >= v.now.scroll && b.bottom <= v.now.scroll + area_height(v)) {
                i = j;
                break;
            }
        }
    } else if (wrap) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one. Stepping back from 0 of 5 gives -1, then 4.
        i = ((i + by) % n + n) % n;
    } else {
        // Clamping lets Home and End pass a huge step and land on the first or last row.
        i = std::clamp(i + by, 0, n - 1);
    }
    select(v, i);
}

bool list_page(const Viewer& v) { return v.now.kind != PageKind::panel; }

// The first index entry that starts with the letters, or -1.
int index_match(const Viewer& v, const std::string& letters) {
    const Library* lib = library_of(v, false);
    if (!lib) return -1;
    // Both sides are folded before comparing. Empty letters match the first entry, if there is
    // one.
    std::string want = folded(letters);
    for (size_t i = 0; i < lib->index.size(); ++i)
        if (folded(lib->index[i].text).starts_with(want)) return static_cast<int>(i);
    return -1;
}

void type_char(Viewer& v, char ch) {
    // Each character marks the layout stale, which runs the search again at the next layout.
    // Clearing the selection lets that layout mark the first hit.
    if (v.now.kind == PageKind::search) {
        if (v.query.size() >= most_typed) return;
        v.query += ch;
        v.now.selected = -1;
        v.stale = true;
        WinInvalidateRect(v.view, nullptr, FALSE);
    } else if (v.now.kind == PageKind::index) {
        // The match is tried before the letter is taken, so the typed letters are ones that some
        // entry starts with. The rows don't change, so selecting the match is enough, and that
        // also repaints the strip.
        int i = index_match(v, v.typed + ch);
        if (i < 0 || v.typed.size() >= most_typed) {
            WinAlarm(HWND_DESKTOP, WA_WARNING);
            return;
        }
        v.typed += ch;
        select(v, i);
    }
}

// Backspace takes back what was typed, and is Previous when nothing was.
void backspace(Viewer& v) {
    std::string& typed = v.now.kind == PageKind::search ? v.query : v.typed;
    // Panels and Contents have no typing field, so there the key goes back whatever was typed on
    // another page.
    if (!list_page(v) || v.now.kind == PageKind::contents || typed.empty()) {
        previous(v);
        return;
    }
    typed.pop_back();
    if (v.now.kind == PageKind::search) {
        v.now.selected = -1;
        v.stale = true;
    } else if (!typed.empty()) {
        // Once the last letter is gone, the mark stays where it was.
        select(v, index_match(v, typed));
    }
    WinInvalidateRect(v.view, nullptr, FALSE);
}

// False passes the key on to the default procedure; true means it was used.
bool on_key(Viewer& v, MPARAM mp1, MPARAM mp2) {
    controls::Key k = controls::key_of(mp1, mp2);
    if (k.up()) return false;
    // The steps below measure rows and the area, so the layout must match the current place and
    // size.
    lay_out(v);
    int line = v.fonts.line(), area = area_height(v);
    bool list = list_page(v);
    if (k.flags & KC_VIRTUALKEY) {
        switch (k.vk) {
        case VK_F1:
            command(v, cmd_using_help);
            return true;
        case VK_ESC:
            close_window(v);
            return true;
        case VK_TAB:
            step_selection(v, k.shift() ? -1 : 1, true);
            return true;
        case VK_BACKTAB:
            step_selection(v, -1, true);
            return true;
        case VK_ENTER:
        case VK_NEWLINE:
            open_target(v, v.now.selected);
            return true;
        case VK_BACKSPACE:
            backspace(v);
            return true;
        case VK_LEFT:
            if (!k.alt()) return false;
            previous(v);
            return true;
        case VK_UP:
        case VK_DOWN:
            if (list)
                step_selection(v, k.vk == VK_DOWN ? 1 : -1, false);
            else
                scroll_to(v, v.now.scroll + (k.vk == VK_DOWN ? line : -line));
            return true;
        case VK_PAGEUP:
        case VK_PAGEDOWN: {
            // A page step keeps one line of overlap: with an area of 300 and lines of 20 it is
            // 280. On lists it is turned into rows by the first row's height, so rows of 40 move
            // by 7.
            int by = std::max(line, area - line) * (k.vk == VK_PAGEDOWN ? 1 : -1);
            if (list && !v.page.targets.empty()) {
                const Box& b = v.page.targets.front().boxes.front();
                step_selection(v, by / std::max(1, b.bottom - b.top), false);
            } else {
                scroll_to(v, v.now.scroll + by);
            }
            return true;
        }
        case VK_HOME:
        case VK_END:
            if (list)
                step_selection(v, k.vk == VK_HOME ? -1 << 20 : 1 << 20, false);
            else
                scroll_to(v, k.vk == VK_HOME ? 0 : max_scroll(v));
            return true;
        default:
            break;
        }
    }
    if (!(k.flags & KC_CHAR)) return false;
    // Only the letters A to Z are lowered, which is all the shortcuts need.
    char lower = static_cast<char>(k.ch >= 'A' && k.ch <= 'Z' ? k.ch - 'A' + 'a' : k.ch);
    if (k.alt()) {
        static constexpr std::pair<char, Command> keys[] = {
            {'p', cmd_previous}, {'c', cmd_contents}, {'i', cmd_index}, {'s', cmd_search}, {'u', cmd_using_help}};
        for (auto [c, id] : keys)
            if (lower == c) {
                command(v, id);
                return true;
            }
        return false;
    }
    if (k.ctrl() && lower == 'f') {
        command(v, cmd_search);
        return true;
    }
    if (k.typed()) {
        type_char(v, static_cast<char>(k.ch));
        return true;
    }
    return false;
}

bool on_press(Viewer& v, POINTL p) {
    WinSetFocus(HWND_DESKTOP, v.view);
    lay_out(v);
    RECTL r = view_rect(v);
    int area_top = r.yTop - strip_height(v);
    // A press in the strip does no more than give the text area the focus.
    if (p.y >= area_top) return true;
    if (p.x >= r.xRight - bar_width()) {
        if (!max_scroll(v)) return true;
        auto [top, len] = thumb(v, area_top);
        if (p.y < top && p.y >= top - len) {
            v.dragging = true;
            // The distance from the thumb's top is kept so that the thumb doesn't jump to the
            // pointer. The capture keeps moves coming while the pointer is outside the window.
            v.drag_from = top - p.y;
            WinSetCapture(HWND_DESKTOP, v.view);
        } else {
            // Window positions grow upwards, so a press with a smaller y than the thumb's lower
            // end pages down, and one above it pages up.
            int page = std::max(v.fonts.line(), area_height(v) - v.fonts.line());
            scroll_to(v, v.now.scroll + (p.y < top - len ? page : -page));
        }
        return true;
    }
    // This undoes the conversion used in painting, turning the window position back into a page
    // position.
    int i = v.page.target_at(p.x, area_top - p.y + v.now.scroll);
    if (i >= 0) {
        select(v, i);
        open_target(v, i);
    }
    return true;
}

void on_drag(Viewer& v, POINTL p) {
    RECTL r = view_rect(v);
    int area_top = r.yTop - strip_height(v);
    int len = thumb(v, area_top).second, room = area_height(v) - len;
    // A thumb that fills the area has nowhere to go, and the division below needs room above zero.
    if (room <= 0) return;
    // This reverses the thumb's placement: 150 down in a room of 300 with a max_scroll of 1200
    // gives 600. Dragging past either end gives a value outside the range, which scroll_to clamps.
    int pos = area_top - (p.y + v.drag_from);
    scroll_to(v, pos * max_scroll(v) / room);
}

}  // namespace

// Only Search and Index have a typing strip. Its height comes off the text area, so it depends on
// the place the window is at.
int strip_height(const Viewer& v) {
    return v.now.kind == PageKind::search || v.now.kind == PageKind::index ? v.fonts.line() + 16 : 0;
}

int area_height(const Viewer& v) {
    RECTL r = view_rect(v);
    return std::max<int>(0, r.yTop - strip_height(v));
}

void lay_out(Viewer& v) {
    RECTL r = view_rect(v);
    int width = std::max<int>(1, r.xRight - bar_width());
    const gpi::Font& base = gpi::window_font(v.view);
    // Most callers run this before using the page, so it must cost little when nothing changed.
    // Anything that alters the content without altering the width or font has to set stale, or the
    // old page stays.
    if (!v.stale && width == v.laid_width && &base == v.laid_font) return;
    v.fonts = fonts_for(base);
    v.stale = false;
    v.laid_width = width;
    v.laid_font = &base;
    std::shared_ptr<Instance> in = find_instance(v.instance);
    const Library* lib = library_of(v, v.now.help_for_help);
    // Without the instance or its library the page is empty, and the place keeps its scroll and
    // selection.
    if (!in || !lib) {
        v.page = Page{};
        return;
    }
    switch (v.now.kind) {
    case PageKind::panel:
        // Ids are shown only for the instance's own panels, not for help for help.
        if (const Panel* p = lib->find(v.now.panel))
            v.page = lay_out_panel(*p, v.fonts, width, in->show_ids && !v.now.help_for_help);
        else
            v.page = Page{};
        break;
    case PageKind::contents:
        v.page = lay_out_rows("Contents", "Choose a topic and press Enter, or click it.",
                              contents_rows(*lib, in->show_ids), v.fonts, width);
        break;
    case PageKind::index:
        v.page = lay_out_rows("Index", lib->index.empty() ? "This help has no index." : "",
                              index_rows(*lib), v.fonts, width);
        break;
    case PageKind::search:
        v.page = search_page(v, *lib, *in, width);
        break;
    }
    int n = static_cast<int>(v.page.targets.size());
    // The place may carry a selection from a longer page, such as a search that now finds fewer
    // topics. A list with rows gets one marked; a panel may have none.
    if (v.now.selected >= n) v.now.selected = -1;
    if (v.now.selected < 0 && list_page(v) && n)
        v.now.selected = v.now.kind == PageKind::contents ? row_of_last_panel(v) : 0;
    // A taller window or a shorter page can leave the scroll position past the end.
    v.now.scroll = std::clamp(v.now.scroll, 0, max_scroll(v));
}

void scroll_to(Viewer& v, int y) {
    lay_out(v);
    y = std::clamp(y, 0, max_scroll(v));
    if (y == v.now.scroll) return;
    v.now.scroll = y;
    WinInvalidateRect(v.view, nullptr, FALSE);
}

void select(Viewer& v, int i) {
    lay_out(v);
    // An index out of range changes nothing, which covers the -1 that index_match gives for no
    // match.
    if (i < 0 || static_cast<size_t>(i) >= v.page.targets.size()) return;
    v.now.selected = i;
    const std::vector<Box>& boxes = v.page.targets[static_cast<size_t>(i)].boxes;
    if (!boxes.empty()) {
        // Half a line is kept clear around the target. With lines of 20, an area of 300 and no
        // scroll, a row from 320 to 340 passes 290, so the page scrolls to 50 and the row ends 10
        // above the bottom.
        int pad = v.fonts.line() / 2, area = area_height(v);
        int top = boxes.front().top, bottom = boxes.back().bottom;
        // A row at the top of a list shows the list's title with it.
        if (i == 0 && list_page(v)) top = 0;
        if (top < v.now.scroll + pad)
            scroll_to(v, top - pad);
        else if (bottom > v.now.scroll + area - pad)
            scroll_to(v, bottom - area + pad);
    }
    // The mark has moved even if the page didn't scroll.
    WinInvalidateRect(v.view, nullptr, FALSE);
}

MRESULT view_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Viewer* v = viewer_of(hwnd);
    if (!v) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_PAINT:
        paint(*v);
        return nullptr;
    case WM_SIZE:
    case WM_PRESPARAMCHANGED:
        // A change of height alone leaves the width as it was, so without this the layout would
        // return early and the scroll position would not be clamped again.
        v->stale = true;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_SETFOCUS:
        // Text input is on only while the text area has the focus and shows a page that takes
        // typing.
        controls::set_text_input(SHORT1FROMMP(mp2) &&
                                 (v->now.kind == PageKind::search || v->now.kind == PageKind::index));
        return nullptr;
    case WM_CHAR:
        if (on_key(*v, mp1, mp2)) return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        return MRFROMLONG(on_press(*v, controls::mouse_point(mp1)));
    case WM_MOUSEMOVE:
        if (v->dragging) on_drag(*v, controls::mouse_point(mp1));
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        if (v->dragging) {
            // The capture is given back only if a drag had taken it.
            v->dragging = false;
            WinSetCapture(HWND_DESKTOP, 0);
        }
        return MRFROMLONG(TRUE);
    case WM_MOUSEWHEEL: {
        int notches = static_cast<SHORT>(SHORT1FROMMP(mp2));
        // Positive notches move towards the top, three lines each: one notch with lines of 20
        // takes 60 off the scroll position.
        scroll_to(*v, v->now.scroll - notches * 3 * v->fonts.line());
        return MRFROMLONG(TRUE);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::help
