// One line of editable text: caret, selection, limit and scrolling, shared
// by the entry field and the spin button, which differ only in what they
// let in and what they draw around it.
#pragma once

#include <functional>
#include <string>

#include "controls/control.h"
#include "gpi/font.h"

namespace platform::controls {

struct LineEdit {
    std::string text;
    int caret = 0;
    int anchor = 0;   // the other end of the selection
    int first = 0;    // first character shown
    size_t limit = 32;

    int sel_min() const { return std::min(caret, anchor); }
    int sel_max() const { return std::max(caret, anchor); }
    bool has_selection() const { return caret != anchor; }

    void set_text(std::string s);
    void select_all();
    void move_to(int pos, bool extend);
    // Replaces the selection with c; false when the limit refuses it.
    bool insert(char c);
    bool erase_back();
    bool erase_forward();
};

enum class Edit { ignored, moved, changed, refused };

// Caret keys, Backspace, Delete and typed characters that `accept` lets in.
Edit edit_key(LineEdit& e, const Key& k, const std::function<bool(const LineEdit&, char)>& accept);

// Where the text of an edit line stands: its box and alignment (DT_LEFT,
// DT_CENTER, DT_RIGHT).
struct LineLayout {
    RECTL box;
    ULONG align = DT_LEFT;
};

// Scrolls so the caret shows.
void keep_caret_visible(LineEdit& e, const gpi::Font& f, const LineLayout& l);
int caret_from_x(const LineEdit& e, const gpi::Font& f, const LineLayout& l, LONG x);
void paint_line(HPS hps, const LineEdit& e, const gpi::Font& f, const LineLayout& l, bool focused, bool enabled);

}  // namespace platform::controls
