// What the help window shows, laid out for a width: a panel (its title,
// paragraphs, lists and examples wrapped to the width), or a list page
// (contents, index, search results) of rows. Both come out as the same
// thing: pieces of text at places on a page, and the places one can go
// from there (a panel's links, a list's rows), in the order Tab visits
// them. Page coordinates: x from the left edge, y down from the top.
#pragma once

#include <string>
#include <vector>

#include "gpi/font.h"
#include "help/help_library.h"

namespace platform::help {

enum class FontKind : uint8_t { regular, bold, heading, mono };

struct Fonts {
    const gpi::Font* regular = nullptr;
    const gpi::Font* bold = nullptr;
    const gpi::Font* heading = nullptr;
    const gpi::Font* mono = nullptr;

    const gpi::Font& of(FontKind k) const {
        switch (k) {
        case FontKind::bold: return *bold;
        case FontKind::heading: return *heading;
        case FontKind::mono: return *mono;
        default: return *regular;
        }
    }
    // The text lines' height, and the unit of margins and indents.
    int line() const { return regular->height() + 2; }
    int em() const { return regular->metrics.lAveCharWidth; }
};

// The faces of the help window in the size of `base`, a window's font:
// headings a third larger and bold, examples in the fixed-width face.
Fonts fonts_for(const gpi::Font& base);

// A bullet has no text: it is a round mark as wide as the piece.
enum class Role : uint8_t { text, link, dim, heading, bullet };

struct Piece {
    int x = 0;
    int baseline = 0;
    int width = 0;
    std::string text;
    FontKind font = FontKind::regular;
    bool italic = false;
    Role role = Role::text;
    int target = -1;  // index into Page::targets
};

struct Box {
    int x0 = 0, top = 0, x1 = 0, bottom = 0;
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= top && y < bottom; }
};

// A link, or a row of a list: where it goes and the boxes it covers (a
// link broken over two lines has two).
struct Target {
    USHORT panel = 0;
    std::vector<Box> boxes;
    bool row = false;  // a whole row, highlighted across the page
};

struct Page {
    int width = 0;
    int height = 0;
    std::vector<Piece> pieces;
    std::vector<Box> shades;  // behind examples
    std::vector<Target> targets;

    // The target under a point, or -1.
    int target_at(int x, int y) const;
};

Page lay_out_panel(const Panel& panel, const Fonts& fonts, int width, bool show_id);

// A list page: a title, a line of explanation, then one row for each item,
// `indent` em-units in, with an optional dim second line.
struct Row {
    std::string text;
    std::string detail;
    USHORT panel = 0;
    int indent = 0;
};
Page lay_out_rows(const std::string& title, const std::string& note, const std::vector<Row>& rows,
                  const Fonts& fonts, int width);

}  // namespace platform::help
