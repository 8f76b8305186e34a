// One line of editable text: caret, selection, limit and scrolling, shared
// by the entry field and the spin button, which differ only in what they
// let in and what they draw around it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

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
    std::string_view selected() const { return std::string_view(text).substr(sel_min(), sel_max() - sel_min()); }

    void set_text(std::string s);
    void select_all();
    // The run of word characters, blanks or other marks that holds
    // character `at`.
    void select_word(int at);
    void move_to(int pos, bool extend);
    // Replaces the selection with c; false when the limit refuses it.
    bool insert(char c);
    bool erase_back();
    bool erase_forward();
};

// Changed: the text is not what it was. Clipped: changed, but a paste was
// cut short at the limit.
enum class Edit { ignored, moved, changed, clipped, refused };

// What a control lets into its line.
struct EditRules {
    // Whether c may go in at that position.
    std::function<bool(int at, char c)> accept;
    // A paste is a value: blanks around it are dropped, and it goes in
    // whole or not at all, since a number cut short is another number.
    bool whole_value = false;
    // The text is hidden (a password): nothing of it leaves the control.
    bool hidden = false;
};

// Caret keys, Backspace, Delete, typed characters, Ctrl+A (select all) and
// the clipboard keys (Ctrl+C, Ctrl+X, Ctrl+V; Ctrl+Insert, Shift+Delete,
// Shift+Insert). A paste takes the first line of the clipboard and obeys
// the rules as typing does. What is refused or cut short sounds the
// warning alarm.
Edit edit_key(LineEdit& e, const Key& k, const EditRules& rules);

// Offers the selection as the desktop's primary selection, as X programs
// do with what the user selects.
void offer_selection(const LineEdit& e, const EditRules& rules);

// Where the text of an edit line stands: its box and alignment (DT_LEFT,
// DT_CENTER, DT_RIGHT).
struct LineLayout {
    RECTL box;
    ULONG align = DT_LEFT;
};

// Scrolls so the caret shows.
void keep_caret_visible(LineEdit& e, const gpi::Font& f, const LineLayout& l);
int caret_from_x(const LineEdit& e, const gpi::Font& f, const LineLayout& l, LONG x);
// The character under x: the first or last one beyond the text's ends.
int char_from_x(const LineEdit& e, const gpi::Font& f, const LineLayout& l, LONG x);
void paint_line(HPS hps, const LineEdit& e, const gpi::Font& f, const LineLayout& l, bool focused, bool enabled);

// A field given the focus back from another window (a box over its dialog
// has closed) keeps its caret and selection, where one tabbed into selects
// its whole text. `from` is the window that had the focus.
bool focus_comes_back(HWND hwnd, HWND from);

}  // namespace platform::controls
