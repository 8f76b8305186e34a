// Panels laid out for a width: every word shown once and in order, within
// the margins, nothing on top of anything, links where their words are.
#include <gtest/gtest.h>

#include <algorithm>

#include "gpi/font.h"
#include "help/page_layout.h"

using namespace platform::help;

namespace {

// Built on the first call and then shared, so the tests measure with the same fonts the layout
// used and widths can be compared exactly.
const Fonts& fonts() {
    static Fonts f = fonts_for(platform::gpi::default_font());
    return f;
}

// Gives the first panel of the library. Text that does not parse is reported with its line and
// reason, and an empty panel comes back so the caller does not read a library that is not there.
Panel panel_of(std::string_view text) {
    ParseResult r = parse_library(text);
    EXPECT_TRUE(r.library) << r.error.line << ": " << r.error.what;
    return r.library ? r.library->panels[0] : Panel{};
}

std::vector<std::string> split(std::string_view s) {
    std::vector<std::string> out;
    for (size_t at = 0; at < s.size();) {
        // With no further space find gives npos, which min turns into the end of the text, so the
        // last word is kept. Two spaces in a row give end equal to at, and no empty word is added.
        size_t end = std::min(s.find(' ', at), s.size());
        if (end > at) out.emplace_back(s.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The page's words in reading order: by line, then from the left.
std::vector<std::string> words(const Page& page) {
    // Sorts a copy, as the page's own order need not be the reading order.
    std::vector<Piece> pieces = page.pieces;
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.baseline != b.baseline ? a.baseline < b.baseline : a.x < b.x; });
    // Pieces that touch are one word: "(" and "glued" and ")".
    std::string text;
    const Piece* last = nullptr;
    for (const Piece& p : pieces) {
        if (p.role == Role::bullet) continue;
        // A space goes in unless the piece starts exactly where the last one ended on the same
        // line. So "(", "glued" and ")" join as "(glued)", while a new line always starts a new
        // word.
        if (last && !(last->baseline == p.baseline && last->x + last->width == p.x)) text += ' ';
        text += p.text;
        last = &p;
    }
    return split(text);
}

const char* const sample =
    ":h1 res=1.A title long enough to be wrapped when the window is narrow\n"
    ":p.Some words, a :link reftype=hd res=1.link that runs over several words:elink., and\n"
    ":hp2.bold:ehp2. and :hp1.slanted:ehp1. words (:hp2.glued:ehp2.) to brackets.\n"
    ":ol.:li.first item that is long enough to wrap in a narrow window\n:li.second\n:eol.\n"
    ":ul.:li.bullet:ul.:li.inner:eul.:eul.\n"
    ":dl.:dt.F1:dd.Help for the window.:dt.A term far too long for its column:dd.Below.:edl.\n";

TEST(HelpLayout, EveryWordOnceInOrderWithinTheMargins) {
    // The numbers "1." and "2." are expected although the source lacks them, because the layout
    // adds them. Bullets are skipped by words() and so are not in the list.
    Panel p = panel_of(sample);
    std::vector<std::string> expected = split(
        "A title long enough to be wrapped when the window is narrow Some words, a link that runs over several "
        "words, and bold and slanted words (glued) to brackets. 1. first item that is long enough to wrap in a "
        "narrow window 2. second bullet inner F1 Help for the window. A term far too long for its column Below.");
    for (int width : {160, 240, 400, 900}) {
        SCOPED_TRACE(width);
        Page page = lay_out_panel(p, fonts(), width, false);
        EXPECT_EQ(words(page), expected);
        for (const Piece& a : page.pieces) {
            EXPECT_GE(a.x, 0) << a.text;
            // Positions count from the left margin, so the room for text is the width less two em
            // for the margins.
            EXPECT_LE(a.x + a.width, width - 2 * fonts().em()) << a.text;
            EXPECT_LE(a.baseline + fonts().of(a.font).descender(), page.height);
            for (const Piece& b : page.pieces) {
                if (&a == &b || a.baseline != b.baseline) continue;
                // Pieces on one line may touch but not overlap. Touching must be allowed, since
                // glued words do just that.
                EXPECT_TRUE(a.x + a.width <= b.x || b.x + b.width <= a.x) << a.text << " / " << b.text;
            }
        }
    }
}

TEST(HelpLayout, ANarrowerWindowHasMoreLinesAndALinkAsManyBoxes) {
    Panel p = panel_of(sample);
    Page wide = lay_out_panel(p, fonts(), 900, false), narrow = lay_out_panel(p, fonts(), 200, false);
    EXPECT_GT(narrow.height, wide.height);
    ASSERT_EQ(wide.targets.size(), 1u);
    EXPECT_EQ(wide.targets[0].boxes.size(), 1u);
    // A link that wraps stays one target and gets a box for each part, so either part leads to the
    // same place.
    EXPECT_GE(narrow.targets[0].boxes.size(), 2u);
    for (const Box& b : narrow.targets[0].boxes) {
        EXPECT_EQ(narrow.target_at((b.x0 + b.x1) / 2, (b.top + b.bottom) / 2), 0);
        // One pixel left of a box is already outside it, and -1 means no target there.
        EXPECT_EQ(narrow.target_at(b.x0 - 1, b.top), -1);
    }
}

TEST(HelpLayout, AWordWiderThanTheLineIsBrokenAndNothingIsLost) {
    std::string word(60, 'W');
    Panel p = panel_of(":h1 res=1.T\n:p." + word + " end\n");
    Page page = lay_out_panel(p, fonts(), 120, false);
    std::string joined;
    int lines = 0;
    for (const Piece& piece : page.pieces) {
        if (piece.text.find('W') == std::string::npos) continue;
        // The last part of the long word may share its piece with "end", so only what stands
        // before the first space is counted.
        joined += piece.text.substr(0, piece.text.find(' '));
        ++lines;
        EXPECT_LE(piece.x + piece.width, 120 - 2 * fonts().em());
    }
    EXPECT_EQ(joined, word);
    // The 60 letters must really have been broken over several lines; joined alone would also
    // match if they had stayed whole.
    EXPECT_GT(lines, 3);
}

TEST(HelpLayout, ListsAreMarkedAndDescriptionsSitBesideShortTerms) {
    Panel p = panel_of(sample);
    Page page = lay_out_panel(p, fonts(), 400, false);
    // Finds the first piece that begins with the text. A miss is a failure, but an empty piece is
    // returned so the remaining checks still run.
    auto find = [&](std::string_view start) {
        for (const Piece& piece : page.pieces)
            if (piece.text.starts_with(start)) return piece;
        ADD_FAILURE() << start;
        return Piece{};
    };
    Piece one = find("1."), first = find("first"), two = find("2."), second = find("second");
    EXPECT_EQ(one.baseline, first.baseline);
    EXPECT_LT(one.x + one.width, first.x);
    EXPECT_EQ(one.x + one.width, two.x + two.width);  // numbers right-aligned
    EXPECT_EQ(two.baseline, second.baseline);
    // A bullet is known by its role, not its text, so the inner one is picked out by sharing a
    // baseline with "inner".
    Piece bullet, inner = find("inner"), outer = find("bullet");
    for (const Piece& piece : page.pieces)
        if (piece.role == Role::bullet && piece.baseline == inner.baseline) bullet = piece;
    EXPECT_LT(bullet.x + bullet.width, inner.x);
    EXPECT_GT(inner.x, outer.x);  // nested further in
    Piece f1 = find("F1"), help = find("Help for"), term = find("A term"), below = find("Below");
    EXPECT_EQ(f1.font, FontKind::bold);
    EXPECT_EQ(help.baseline, f1.baseline);
    // A term too long for its column pushes its description to a lower line, yet in the same
    // column as the description beside the short term F1.
    EXPECT_GT(below.baseline, term.baseline);
    EXPECT_EQ(below.x, help.x);
}

TEST(HelpLayout, ListPagesAreRowsOfTheWholeWidth) {
    std::vector<Row> rows = {{"Top", "", 1, 0}, {"Child", "", 2, 3}, {"Result", "a line of what it says", 3, 0}};
    Page page = lay_out_rows("Contents", "A note.", rows, fonts(), 300);
    ASSERT_EQ(page.targets.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(page.targets[i].row);
        EXPECT_EQ(page.targets[i].panel, rows[i].panel);
        const Box& b = page.targets[i].boxes.at(0);
        // Even the short row "Top" has a box of nearly the full 300, so a click to the right of
        // the words still hits the row.
        EXPECT_GT(b.x1 - b.x0, 280);
        if (i) {
            EXPECT_GE(b.top, page.targets[i - 1].boxes[0].bottom);
        }
    }
    // The third row has a second line of text under its title, so it must be taller than the
    // first.
    EXPECT_GT(page.targets[2].boxes[0].bottom - page.targets[2].boxes[0].top,
              page.targets[0].boxes[0].bottom - page.targets[0].boxes[0].top);
    // Text too long for the row is cut, and says so.
    Page narrow = lay_out_rows("T", "", {{std::string(200, 'x') + " y", "", 1, 0}}, fonts(), 200);
    // Only pieces of target 0 belong to the row; the page's title is left out of the check.
    for (const Piece& p : narrow.pieces)
        if (p.target == 0) {
            EXPECT_TRUE(p.text.ends_with("..."));
            EXPECT_LE(p.x + p.width, 200 - 2 * fonts().em());
        }
}

}  // namespace
