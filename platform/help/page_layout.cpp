/*
 * Sets a panel or a list of rows into a Page of text pieces with fixed places, ready to be drawn
 * and clicked on. For a panel, the spans of each block are cut into words, and Flow gathers these
 * into an open line and gives them their baseline when the line ends. A link's target is added to
 * the page before its words are set, because ending a line adds boxes to that target by index.
 * Examples and list rows are not wrapped: their pieces are placed directly, and Flow then serves
 * to keep the vertical position.
 */
#include "help/page_layout.h"

#include <algorithm>
#include <cstdlib>

namespace platform::help {

namespace {

// "12.System Proportional" into its size and face; a window with no font
// of its own has the default, "".
std::pair<int, std::string> size_and_face(const std::string& presparam) {
    // The number must be followed by a dot and lie from 1 to 500. A style at the end of the face
    // is dropped, since fonts_for adds its own: "10.Helv Bold" gives 10 and "Helv".
    char* end = nullptr;
    long n = std::strtol(presparam.c_str(), &end, 10);
    if (end != presparam.c_str() && *end == '.' && n > 0 && n <= 500) {
        std::string face = end + 1;
        for (std::string_view style : {" Bold", " Italic"})
            if (face.size() > style.size() && face.ends_with(style)) face.resize(face.size() - style.size());
        return {static_cast<int>(n), face.empty() ? "System Proportional" : face};
    }
    return {12, "System Proportional"};
}

// Distances follow the font: with an em of 8 and a line of 18 the margin is 16, the indent 24, the
// gap between paragraphs 9 and between items 3.
struct Metrics {
    int margin, indent, para_gap, item_gap;
    explicit Metrics(const Fonts& f)
        : margin(f.em() * 2), indent(f.em() * 3), para_gap(f.line() / 2), item_gap(f.line() / 5) {}
};

// Odd, so that the round mark has a middle row and column.
int bullet_size(const Fonts& f) { return std::max(5, static_cast<int>(f.regular->metrics.lXHeight) * 2 / 3) | 1; }

// How far the top row of a slanted glyph lies right of its upright place
// (the viewer slants a pel for every four rows above the descender).
int slant_overhang(const gpi::Font& font) {
    // With an ascender of 13 and a descender of 3 this is 16 / 4 - 3 / 4, so 4 pels. Each part is
    // rounded down by itself, as the shift goes in whole steps of four rows.
    int desc = font.descender();
    return (font.ascender() + desc) / 4 - desc / 4;
}

// A part of a word in one look. A word is a list of these, so it can change font or enter a link
// halfway and still be wrapped as a unit.
struct Frag {
    std::string text;
    FontKind font = FontKind::regular;
    bool italic = false;
    Role role = Role::text;
    int target = -1;
};

// Words set into lines between a left and a right edge; a line's height is
// what its fonts need.
class Flow {
public:
    // The edges are still zero here, so start must be called before the first word is set.
    Flow(Page& page, const Fonts& fonts, int y) : page_(page), fonts_(fonts), y_(y) {}

    int y() const { return y_; }
    void skip(int dy) { y_ += dy; }
    void set_y(int y) { y_ = y; }
    int last_line_top() const { return last_top_; }
    int last_line_right() const { return last_right_; }

    // Sets the edges for the lines to come and puts the pen at the left one. The line before must
    // have been ended, since pieces still open would keep their old places. The right edge is kept
    // at least one pel from the left, so a narrow window still has a line to fill.
    void start(int left, int right) {
        left_ = left;
        right_ = std::max(right, left + 1);
        x_ = left;
    }

    // Placed on the line without moving the pen: a list's marker.
    void mark(int x, std::string text, Role role = Role::text) {
        // The marker joins the open line and so shares the baseline of the text after it. It
        // counts in marks_ and not in words_: the first word then takes no blank before it and is
        // not wrapped away from its marker.
        Piece p;
        p.x = x;
        p.width = role == Role::bullet ? bullet_size(fonts_) : gpi::text_width(fonts_.of(FontKind::regular), text);
        p.text = std::move(text);
        p.role = role;
        line_.push_back(std::move(p));
        marks_++;
    }

    // The fragments are measured together, so a line never breaks between two of them unless the
    // word is wider than a whole line. With the right edge at 220, the pen at 190, a blank of 4
    // and a word of 30, the end would be 224: the word goes to the next line and the blank is
    // dropped.
    void word(const std::vector<Frag>& frags, bool space_before) {
        int w = 0;
        for (const Frag& f : frags) w += gpi::text_width(fonts_.of(f.font), f.text);
        const Frag& first = frags.front();
        int space = space_before && words_ ? fonts_.of(first.font).width(' ') : 0;
        if (words_ && x_ + space + w > right_) {
            end_line();
            space = 0;
        }
        if (w > right_ - left_) {
            split_word(frags);
            return;
        }
        x_ += space;
        // The blank belongs before the first fragment alone; the others follow without a gap.
        for (const Frag& f : frags) put(f, space > 0 && &f == &first);
        words_++;
    }

    // Gives the gathered pieces a common baseline, fixed by the tallest ascender among them, and
    // moves them to the page. With y at 100, an ascender of 13 and a descender of 3, the baseline
    // is 114 and the next line starts at 118. An empty line takes no height, but one with just a
    // marker does.
    void end_line() {
        if (line_.empty()) return;
        int asc = 0, desc = 0;
        for (const Piece& p : line_) {
            asc = std::max(asc, fonts_.of(p.font).ascender());
            desc = std::max(desc, fonts_.of(p.font).descender());
        }
        int top = y_, baseline = y_ + asc + 1, bottom = baseline + desc + 1;
        last_top_ = top;
        last_right_ = x_;
        for (Piece& p : line_) {
            p.baseline = baseline;
            // Pieces of one link on the same line widen its last box; a different top means the
            // link has gone on to another line and needs a new box. Boxes have the full height of
            // the line, not that of the piece.
            if (p.target >= 0) {
                std::vector<Box>& boxes = page_.targets[static_cast<size_t>(p.target)].boxes;
                Box b{p.x, top, p.x + p.width, bottom};
                if (!boxes.empty() && boxes.back().top == top)
                    boxes.back().x1 = b.x1;
                else
                    boxes.push_back(b);
            }
            page_.pieces.push_back(std::move(p));
        }
        // The edges stay as they were, so text that wraps goes on at the same left edge.
        line_.clear();
        y_ = bottom;
        x_ = left_;
        words_ = 0;
        marks_ = 0;
    }

private:
    // One glued word and the fragment before it on the line: a blank
    // between two words of the same look is drawn as part of one piece.
    void put(const Frag& f, bool after_space) {
        const gpi::Font& font = fonts_.of(f.font);
        int w = gpi::text_width(font, f.text);
        // Markers stand at the front of the line, so more pieces than markers means that the last
        // one is text and may be extended.
        if (line_.size() > static_cast<size_t>(marks_)) {
            Piece& last = line_.back();
            bool same = last.font == f.font && last.italic == f.italic && last.role == f.role && last.target == f.target;
            // A gap of exactly one blank is joined as a blank in the text. If the last piece
            // starts at 20 and is 30 wide, the pen is at 54 and the blank is 4, the two become one
            // piece, whose width then runs to the end of the new word.
            int gap = x_ - (last.x + last.width);
            if (same && (gap == 0 || (after_space && gap == font.width(' ')))) {
                if (gap) last.text += ' ';
                last.text += f.text;
                last.width = x_ + w - last.x;
                x_ += w;
                return;
            }
        }
        // Slanted glyphs lean into what follows: upright text after them
        // starts past the lean, or "df command" reads as "dfcommand".
        if (line_.size() > static_cast<size_t>(marks_) && line_.back().italic && !f.italic) {
            x_ += slant_overhang(fonts_.of(line_.back().font));
        }
        Piece p;
        p.x = x_;
        p.width = w;
        p.text = f.text;
        p.font = f.font;
        p.italic = f.italic;
        p.role = f.role;
        p.target = f.target;
        line_.push_back(std::move(p));
        x_ += w;
    }

    // A word wider than the whole line goes onto as many lines as it
    // needs, at least a character on each.
    void split_word(const std::vector<Frag>& frags) {
        if (words_) end_line();
        for (const Frag& f : frags) {
            const gpi::Font& font = fonts_.of(f.font);
            Frag part = f;
            part.text.clear();
            for (char c : f.text) {
                int w = gpi::text_width(font, part.text) + font.width(static_cast<unsigned char>(c));
                // The break needs something on the line or in the part. Without that test a
                // character wider than the line would end empty lines and never find a place. On a
                // line of 50 with characters of 8, six fit (48) and the seventh starts the next
                // line.
                if (x_ + w > right_ && (x_ > left_ || !part.text.empty())) {
                    if (!part.text.empty()) put(part, false);
                    end_line();
                    part.text.clear();
                }
                part.text += c;
            }
            // The rest stays on the open line, so the next fragment or word can follow it there.
            if (!part.text.empty()) put(part, false);
        }
        words_++;
    }

    Page& page_;
    const Fonts& fonts_;
    // The open line: its pieces have an x and a width, but no valid baseline until end_line.
    std::vector<Piece> line_;
    int y_ = 0;
    int left_ = 0, right_ = 0, x_ = 0;
    // Both count what is on the open line and go back to zero with it.
    int words_ = 0, marks_ = 0;
    // Kept after the line has ended, so that a description can be set beside the term before it.
    int last_top_ = 0, last_right_ = 0;
};

// The words of a run of spans: blanks break, anything else glues, so
// "(:hp2.bold:ehp2.)" stays one word.
void flow_spans(Flow& flow, Page& page, const std::vector<Span>& spans, FontKind base, Role base_role) {
    // Collects fragments until a blank ends the word. For "see " followed by a linked "df" and a
    // plain ")", the first word is "see" and the second is made of "df" and ")", with a blank
    // before it. Several blanks in a row count as one. The last line is left open for the caller
    // to end.
    std::vector<Frag> word;
    bool space_before = false, next_space = false;
    int link_target = -1;
    const Span* link_span = nullptr;
    auto finish = [&] {
        if (!word.empty()) flow.word(word, space_before);
        word.clear();
    };
    for (const Span& s : spans) {
        int target = -1;
        if (s.link) {
            if (link_span != &s) {
                link_span = &s;
                // Targets are added in the order of the text, which is the order Tab takes. The
                // boxes stay empty until the lines holding the link are ended.
                page.targets.push_back({s.link, {}, false});
                link_target = static_cast<int>(page.targets.size()) - 1;
            }
            target = link_target;
        }
        // Bold inside a heading keeps the heading font, which is bold already.
        FontKind font = is_bold(s.style) ? (base == FontKind::heading ? FontKind::heading : FontKind::bold) : base;
        Frag cur{"", font, is_italic(s.style), s.link ? Role::link : base_role, target};
        for (char c : s.text) {
            if (c == ' ') {
                if (!cur.text.empty()) word.push_back(cur);
                cur.text.clear();
                finish();
                next_space = true;
                continue;
            }
            // The first character of a word settles whether a blank came before it; the blank may
            // have been in an earlier span.
            if (word.empty() && cur.text.empty()) {
                space_before = next_space;
                next_space = false;
            }
            cur.text += c;
        }
        // The end of a span does not end the word: the fragment waits for what the next span
        // begins with.
        if (!cur.text.empty()) word.push_back(cur);
    }
    finish();
}

void flow_text(Flow& flow, Page& page, std::string_view text, FontKind font, Role role) {
    flow_spans(flow, page, {Span{std::string(text), Style::plain, 0}}, font, role);
}

// The widest term of the definition list that starts at blocks[first],
// plus a gap, as the column its descriptions start in.
int term_column(const std::vector<Block>& blocks, size_t first, const Fonts& f, int available) {
    // Looks at terms of the list's own depth, passing over deeper lists, and stops at a shallower
    // block or at a new list of the same depth. With an em of 8 and 400 pels available the column
    // lies between 32 and 160: a widest term of 100 gives 116, one of 300 gives 160. The inner
    // maximum keeps the upper bound from falling below the lower one in a narrow window, which
    // std::clamp does not allow.
    int depth = blocks[first].depth, widest = 0;
    for (size_t i = first; i < blocks.size() && blocks[i].depth >= depth; ++i) {
        const Block& b = blocks[i];
        if (i > first && b.depth == depth && b.first_in_list) break;
        if (b.depth != depth || b.kind != BlockKind::term) continue;
        int w = 0;
        for (const Span& s : b.spans) w += gpi::text_width(*f.bold, s.text);
        widest = std::max(widest, w);
    }
    return std::clamp(widest + f.em() * 2, f.em() * 4, std::max(f.em() * 4, available * 2 / 5));
}

}  // namespace

// For size 12 the heading is 12 + 14 / 3, so 16. The result holds pointers, and the regular one is
// to `base` itself, which must outlive it.
Fonts fonts_for(const gpi::Font& base) {
    auto [size, face] = size_and_face(base.presparam);
    Fonts f;
    f.regular = &base;
    f.bold = &gpi::font_for(std::to_string(size) + "." + face + " Bold");
    f.heading = &gpi::font_for(std::to_string(size + (size + 2) / 3) + "." + face + " Bold");
    f.mono = &gpi::font_for(std::to_string(size) + ".System Monospaced");
    return f;
}

// The point is in page coordinates, so a caller must add the scroll position first. The right and
// bottom edges are outside a box, and a point where two rows meet belongs to the lower one.
int Page::target_at(int x, int y) const {
    for (size_t i = 0; i < targets.size(); ++i)
        for (const Box& b : targets[i].boxes)
            if (b.contains(x, y)) return static_cast<int>(i);
    return -1;
}

Page lay_out_panel(const Panel& panel, const Fonts& fonts, int width, bool show_id) {
    Page page;
    page.width = width;
    Metrics m(fonts);
    int right = width - m.margin;
    Flow flow(page, fonts, fonts.line() / 2);
    flow.start(m.margin, right);
    std::string title = show_id ? std::to_string(panel.id) + "  " + panel.title : panel.title;
    flow_text(flow, page, title, FontKind::heading, Role::heading);
    flow.end_line();
    flow.skip(fonts.line() * 2 / 3);

    // The left edge for each depth, with the page margin at 0. Going back to a shallower depth
    // drops the deeper edges, so a later list does not inherit the column of an earlier one.
    std::vector<int> lefts{m.margin};
    for (size_t i = 0; i < panel.blocks.size(); ++i) {
        const Block& b = panel.blocks[i];
        size_t d = static_cast<size_t>(b.depth);
        while (lefts.size() <= d) lefts.push_back(lefts.back() + m.indent);
        lefts.resize(d + 1);
        bool definitions = b.list == ListKind::definitions && d > 0;
        // The first block of a list fixes its edge for the blocks after it: one indent in, or for
        // definitions the column that its terms need.
        if (b.first_in_list && d > 0) {
            lefts[d] = definitions ? lefts[d - 1] + term_column(panel.blocks, i, fonts, right - lefts[d - 1])
                                   : lefts[d - 1] + m.indent;
        }
        // The space above a block, none for the first. With a line of 18, later items and the
        // start of a nested list get 3, a paragraph inside a list 6, and outer lists, examples and
        // plain paragraphs 9. A description gets none, as it belongs to its term.
        if (i > 0) {
            bool in_list = b.kind == BlockKind::item || b.kind == BlockKind::term;
            if (b.kind == BlockKind::description) {
            } else if (in_list && (!b.first_in_list || d > 1)) {
                flow.skip(m.item_gap);
            } else if (in_list || b.kind == BlockKind::example || d == 0) {
                flow.skip(m.para_gap);
            } else {
                flow.skip(m.item_gap * 2);
            }
        }

        if (b.kind == BlockKind::example) {
            const gpi::Font& mono = *fonts.mono;
            int x = lefts[d], top = flow.y();
            // Lines of an example keep their breaks and blanks and may run past the right margin.
            // Flow has no open line here, so skipping is enough to move on.
            for (const std::string& line : b.lines) {
                Piece p;
                p.x = x + fonts.em();
                p.baseline = flow.y() + mono.ascender() + 3;
                p.width = gpi::text_width(mono, line);
                p.text = line;
                p.font = FontKind::mono;
                page.pieces.push_back(std::move(p));
                flow.skip(mono.height() + 1);
            }
            flow.skip(6);
            // Added last, when the height is known; it includes the 6 pels skipped after the final
            // line.
            page.shades.push_back({x, top, std::max(x + 1, right), flow.y()});
            continue;
        }

        int left = lefts[d];
        FontKind font = FontKind::regular;
        if (b.kind == BlockKind::term) {
            // A term starts at the edge of the surrounding text, one depth up, while lefts[d] is
            // the column of the descriptions. This needs a term to be at depth 1 or more.
            left = lefts[d - 1];
            font = FontKind::bold;
        } else if (b.kind == BlockKind::description) {
            // Beside its term when the term leaves room, else below it.
            if (i > 0 && panel.blocks[i - 1].kind == BlockKind::term &&
                flow.last_line_right() + fonts.em() <= left)
                flow.set_y(flow.last_line_top());
        }
        // The edges are set after the vertical place is settled, and before the marker, which is
        // measured back from the same left edge.
        flow.start(left, right);
        if (b.kind == BlockKind::item && b.list == ListKind::bullets) {
            flow.mark(left - m.indent * 2 / 3, "", Role::bullet);
        } else if (b.kind == BlockKind::item && b.list == ListKind::numbers) {
            std::string n = std::to_string(b.number) + ".";
            // Numbers are aligned at their right, half an em before the text, so "9." and "10."
            // end at the same x.
            flow.mark(left - fonts.em() / 2 - gpi::text_width(*fonts.regular, n), n);
        }
        flow_spans(flow, page, b.spans, font, Role::text);
        flow.end_line();
    }
    flow.skip(fonts.line());
    page.height = flow.y();
    return page;
}

// The title and the note are wrapped by Flow, but each row has at most one line of text and one of
// detail, cut to fit.
Page lay_out_rows(const std::string& title, const std::string& note, const std::vector<Row>& rows,
                  const Fonts& fonts, int width) {
    Page page;
    page.width = width;
    Metrics m(fonts);
    int right = width - m.margin;
    Flow flow(page, fonts, fonts.line() / 2);
    flow.start(m.margin, right);
    flow_text(flow, page, title, FontKind::heading, Role::heading);
    flow.end_line();
    if (!note.empty()) {
        flow.skip(fonts.line() / 3);
        flow.start(m.margin, right);
        flow_text(flow, page, note, FontKind::regular, Role::dim);
        flow.end_line();
    }
    flow.skip(fonts.line() / 2);
    for (const Row& r : rows) {
        // Taken before the padding, so that the row's box covers it and rows adjoin without a gap
        // for the pointer to fall into.
        int top = flow.y();
        page.targets.push_back({r.panel, {}, true});
        int target = static_cast<int>(page.targets.size()) - 1;
        flow.skip(2);
        int left = m.margin + r.indent * fonts.em();
        for (const std::string* line : {&r.text, &r.detail}) {
            // An empty detail takes no height, so rows can be one or two lines tall.
            if (line->empty()) continue;
            Piece p;
            // A row with a line of detail is a title above it.
            p.font = line == &r.text && !r.detail.empty() ? FontKind::bold : FontKind::regular;
            p.role = line == &r.text ? Role::text : Role::dim;
            const gpi::Font& font = fonts.of(p.font);
            p.x = left;
            p.baseline = flow.y() + font.ascender() + 1;
            p.text = *line;
            // What does not fit the row is cut at a word, with "...".
            while (p.text.size() > 3 && left + gpi::text_width(font, p.text) > right) {
                // The search starts before the last four characters, so each round shortens the
                // text by at least one and steps over the dots added before. "alpha beta gamma"
                // becomes "alpha beta...", then "alpha...", and with no blank left it loses a
                // character at a time, down to "...".
                size_t cut = p.text.find_last_of(' ', p.text.size() - 4);
                p.text = p.text.substr(0, cut == std::string::npos || cut == 0 ? p.text.size() - 4 : cut) + "...";
            }
            p.width = gpi::text_width(font, p.text);
            p.target = target;
            page.pieces.push_back(std::move(p));
            flow.skip(fonts.line());
        }
        flow.skip(2);
        // The box reaches half a margin beyond the text on both sides, whatever the row's indent,
        // so the whole width can be clicked.
        page.targets.back().boxes.push_back({m.margin / 2, top, width - m.margin / 2, flow.y()});
    }
    flow.skip(fonts.line() / 2);
    page.height = flow.y();
    return page;
}

}  // namespace platform::help
