/*
 * Edits, measures and paints a single line of code page 437 text, where an index is both a
 * character and a byte offset. edit_key passes a key to apply_key, which tries the clipboard keys,
 * then select-all, caret and erase keys, and last typed characters, and reports the outcome as an
 * Edit. Caret and anchor bound the selection, and first is the leftmost shown character. Editing
 * does not look at the box, so keep_caret_visible has to run before paint_line for the caret to
 * stay in view. Painting and hit tests share text_x, so clicks land where characters are drawn.
 */
#include "controls/line_edit.h"

#include <algorithm>
#include <cctype>

#include "controls/look.h"
#include "core/cp437.h"
#include "core/driver.h"

namespace platform::controls {

namespace {

int width_of(const gpi::Font& f, std::string_view s) { return gpi::text_width(f, s); }

// Left edge of the first shown character.
int text_x(const LineEdit& e, const gpi::Font& f, const LineLayout& l) {
    int room = l.box.xRight - l.box.xLeft;
    int w = width_of(f, e.text);
    // Alignment counts only while the whole text fits unscrolled: 40 wide in a room of 100, it
    // starts 30 in when centred and 60 in when right-aligned. Otherwise it starts at the left
    // edge.
    if (e.first == 0 && w <= room) {
        if (l.align == DT_CENTER) return l.box.xLeft + (room - w) / 2;
        if (l.align == DT_RIGHT) return l.box.xRight - w;
    }
    return l.box.xLeft;
}

}  // namespace

// The limit is not applied here, so text may be longer than insert and paste would let it grow.
void LineEdit::set_text(std::string s) {
    text = std::move(s);
    caret = anchor = first = 0;
}

void LineEdit::select_all() {
    anchor = 0;
    caret = static_cast<int>(text.size());
}

namespace {

enum class CharKind { blank, word, mark };

CharKind kind_of(char c) {
    // isalnum is undefined for negative values, which a plain char above 0x7F can be.
    auto u = static_cast<unsigned char>(c);
    if (u == ' ') return CharKind::blank;
    // Code page 437's accented letters and the rest of its upper half read
    // as parts of words.
    if (std::isalnum(u) || u == '_' || u >= 0x80) return CharKind::word;
    return CharKind::mark;
}

}  // namespace

// Takes the run of one kind around the character at `at`: in "ab  cd", 2 selects both blanks, from
// 2 to 4. A position past the end counts as the last character.
void LineEdit::select_word(int at) {
    int n = static_cast<int>(text.size());
    if (n == 0) return;
    at = std::clamp(at, 0, n - 1);
    CharKind k = kind_of(text[at]);
    int from = at, to = at + 1;
    while (from > 0 && kind_of(text[from - 1]) == k) --from;
    while (to < n && kind_of(text[to]) == k) ++to;
    anchor = from;
    caret = to;
}

void LineEdit::move_to(int pos, bool extend) {
    caret = std::clamp(pos, 0, static_cast<int>(text.size()));
    if (!extend) anchor = caret;
}

bool LineEdit::insert(char c) {
    // A selection makes room for its replacement: with a limit of 5 and 5 characters, 2 of them
    // selected, 3 are kept and the new one fits.
    size_t kept = text.size() - (sel_max() - sel_min());
    if (kept + 1 > limit) return false;
    text.replace(sel_min(), sel_max() - sel_min(), 1, c);
    // sel_min still gives the old start here, because replacing the text moved neither caret nor
    // anchor.
    caret = anchor = sel_min() + 1;
    return true;
}

bool LineEdit::erase_back() {
    if (has_selection()) {
        text.erase(sel_min(), sel_max() - sel_min());
        caret = anchor = sel_min();
        return true;
    }
    if (caret == 0) return false;
    text.erase(caret - 1, 1);
    caret = anchor = caret - 1;
    return true;
}

// The caret stays put, as the following characters move up to it; a selection goes the same way as
// with erase_back.
bool LineEdit::erase_forward() {
    if (has_selection()) return erase_back();
    if (caret >= static_cast<int>(text.size())) return false;
    text.erase(caret, 1);
    return true;
}

namespace {

enum class Clip { none, copy, cut, paste };

// Only key presses without Alt count. Shift+Delete is a cut, so apply_key must ask here before its
// own VK_DELETE case, which would erase without copying.
Clip clipboard_key(const Key& k) {
    if (k.up() || k.alt()) return Clip::none;
    if (k.flags & KC_VIRTUALKEY) {
        if (k.vk == VK_INSERT && k.ctrl() && !k.shift()) return Clip::copy;
        if (k.vk == VK_INSERT && k.shift() && !k.ctrl()) return Clip::paste;
        if (k.vk == VK_DELETE && k.shift() && !k.ctrl()) return Clip::cut;
    }
    if ((k.flags & KC_CHAR) && k.ctrl()) {
        switch (std::tolower(k.ch)) {
        case 'c':
            return Clip::copy;
        case 'x':
            return Clip::cut;
        case 'v':
            return Clip::paste;
        default:
            break;
        }
    }
    return Clip::none;
}

std::string_view trim_blanks(std::string_view s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The first line of the clipboard in code page 437, at most `max_chars` of
// it: enough to tell whether it fits, however much the clipboard holds.
// Tabs become blanks; what the code page has no place for becomes '?', so
// that nothing goes missing unseen.
std::string clipboard_line(size_t max_chars, bool trim) {
    Driver* d = driver();
    if (!d) return {};
    std::string host = d->clipboard_text();
    std::string_view line = std::string_view(host).substr(0, host.find_first_of("\r\n"));
    // Trimming comes before the length cut, so leading blanks do not use up the allowance.
    if (trim) line = trim_blanks(line);
    // A code point takes at most four bytes.
    std::string head(line.substr(0, 4 * max_chars));
    std::replace(head.begin(), head.end(), '\t', ' ');
    std::string out = utf8_to_cp437(head);
    // The byte cut alone is too generous for plain ASCII: for 3 characters it lets 12 through.
    if (out.size() > max_chars) out.resize(max_chars);
    return out;
}

Edit paste(LineEdit& e, const EditRules& r) {
    size_t kept = e.text.size() - e.selected().size();
    // The comparison keeps the unsigned subtraction from wrapping when the kept text is already
    // over the limit.
    size_t room = e.limit > kept ? e.limit - kept : 0;
    // One character more than fits is asked for, so that too long a line shows. With a limit of 10
    // and 8 kept, "abcd" arrives as "abc": a whole value is refused, other text takes "ab" and
    // reports clipped.
    std::string line = clipboard_line(room + 1, r.whole_value);
    if (line.empty()) return Edit::moved;
    size_t take = std::min(line.size(), room);
    if (take == 0 || (take < line.size() && r.whole_value)) return Edit::refused;
    // Each character is checked at the position it would get, before anything changes, so a
    // refused paste leaves text and selection intact.
    for (size_t i = 0; i < take; ++i)
        if (!r.accept(e.sel_min() + static_cast<int>(i), line[i])) return Edit::refused;
    int at = e.sel_min();
    e.text.replace(at, e.sel_max() - at, line, 0, take);
    e.caret = e.anchor = at + static_cast<int>(take);
    return take < line.size() ? Edit::clipped : Edit::changed;
}

Edit clipboard_edit(LineEdit& e, Clip c, const EditRules& r) {
    if (c == Clip::paste) return paste(e, r);
    if (!e.has_selection()) return Edit::moved;
    // Cutting what cannot be copied would only lose it.
    if (r.hidden) return c == Clip::cut ? Edit::refused : Edit::moved;
    if (Driver* d = driver()) d->set_clipboard_text(cp437_to_utf8(e.selected()));
    if (c == Clip::copy) return Edit::moved;
    e.erase_back();
    return Edit::changed;
}

bool is_select_all(const Key& k) {
    return !k.up() && !k.alt() && k.ctrl() && (k.flags & KC_CHAR) && std::tolower(k.ch) == 'a';
}

// Edit::moved also stands for a key that was used but changed nothing, such as Backspace at the
// start; ignored leaves the key to the caller.
Edit apply_key(LineEdit& e, const Key& k, const EditRules& rules) {
    if (Clip c = clipboard_key(k); c != Clip::none) return clipboard_edit(e, c, rules);
    if (is_select_all(k)) {
        e.select_all();
        offer_selection(e, rules);
        return Edit::moved;
    }
    if (k.up()) return Edit::ignored;
    if (k.flags & KC_VIRTUALKEY) {
        bool extend = k.shift();
        switch (k.vk) {
        case VK_LEFT:
            // Without Shift an arrow collapses the selection to its edge: with 2 to 5 selected,
            // Left goes to 2 and Right to 5. move_to clamps steps past either end.
            e.move_to(!extend && e.has_selection() ? e.sel_min() : e.caret - 1, extend);
            return Edit::moved;
        case VK_RIGHT:
            e.move_to(!extend && e.has_selection() ? e.sel_max() : e.caret + 1, extend);
            return Edit::moved;
        case VK_HOME:
            e.move_to(0, extend);
            return Edit::moved;
        case VK_END:
            e.move_to(static_cast<int>(e.text.size()), extend);
            return Edit::moved;
        case VK_BACKSPACE:
            return e.erase_back() ? Edit::changed : Edit::moved;
        case VK_DELETE:
            return e.erase_forward() ? Edit::changed : Edit::moved;
        default:
            break;
        }
    }
    if (!k.typed()) return Edit::ignored;
    char c = static_cast<char>(k.ch);
    if (!rules.accept(e.sel_min(), c)) return Edit::refused;
    return e.insert(c) ? Edit::changed : Edit::refused;
}

}  // namespace

Edit edit_key(LineEdit& e, const Key& k, const EditRules& rules) {
    Edit result = apply_key(e, k, rules);
    // As PM's entry field does at its limit: what does not go in is heard,
    // so the user does not go on typing into nothing.
    if (result == Edit::refused || result == Edit::clipped) WinAlarm(HWND_DESKTOP, WA_WARNING);
    return result;
}

// Hidden text is never offered, and an empty selection leaves the earlier offer standing.
void offer_selection(const LineEdit& e, const EditRules& rules) {
    if (!e.has_selection() || rules.hidden) return;
    if (Driver* d = driver()) d->set_primary_selection(cp437_to_utf8(e.selected()));
}

void keep_caret_visible(LineEdit& e, const gpi::Font& f, const LineLayout& l) {
    // One pixel is held back for the caret behind the last character, and the minimum of 1 covers
    // an empty or inverted box.
    int room = std::max<int>(1, l.box.xRight - l.box.xLeft - 1);
    e.first = std::clamp(e.first, 0, static_cast<int>(e.text.size()));
    // A caret left of the view pulls it back; one too far right pushes first on, a character at a
    // time, until the text between them fits. The loop ends at the latest when first reaches the
    // caret.
    if (e.caret < e.first) e.first = e.caret;
    while (e.first < e.caret && width_of(f, std::string_view(e.text).substr(e.first, e.caret - e.first)) > room)
        ++e.first;
}

int caret_from_x(const LineEdit& e, const gpi::Font& f, const LineLayout& l, LONG x) {
    int pen = text_x(e, f, l);
    for (int i = e.first; i < static_cast<int>(e.text.size()); ++i) {
        int w = f.width(static_cast<unsigned char>(e.text[i]));
        // The nearer gap wins: on a first character 8 wide, x offsets 0 to 3 give 0 and 4 gives 1.
        if (x < pen + w / 2) return i;
        pen += w;
    }
    return static_cast<int>(e.text.size());
}

// Finds the character under x rather than the nearest gap, so offset 5 on that 8-wide character
// still gives 0. Beyond the end it gives the last character, and 0 for empty text.
int char_from_x(const LineEdit& e, const gpi::Font& f, const LineLayout& l, LONG x) {
    int pen = text_x(e, f, l);
    int n = static_cast<int>(e.text.size());
    for (int i = e.first; i < n; ++i) {
        pen += f.width(static_cast<unsigned char>(e.text[i]));
        if (x < pen) return i;
    }
    return std::max(0, n - 1);
}

void paint_line(HPS hps, const LineEdit& e, const gpi::Font& f, const LineLayout& l, bool focused, bool enabled) {
    // substr throws when it starts past the end, hence the cap.
    std::string_view shown = std::string_view(e.text).substr(std::min<size_t>(e.first, e.text.size()));
    int x = text_x(e, f, l);
    auto x_of = [&](int pos) {
        // A selection that begins in the scrolled-off part is drawn from the left edge of the
        // view.
        pos = std::max(pos, e.first);
        return x + width_of(f, std::string_view(e.text).substr(e.first, pos - e.first));
    };
    int h = f.height();
    int room = l.box.yTop - l.box.yBottom;
    // In a box lower than the cell the descenders still show whole: what is
    // cut off is the top of the cell, which only accents on capitals reach.
    ULONG place = h <= room ? DT_VCENTER : DT_BOTTOM;
    // A cell 16 high in a box of 20 starts 2 above the bottom; a taller cell starts at the bottom
    // and y1 is cut at the top.
    int y0 = l.box.yBottom + std::max(0, (room - h) / 2);
    int y1 = std::min<int>(y0 + h, l.box.yTop);
    if (focused && e.has_selection()) {
        RECTL s{x_of(e.sel_min()), y0, x_of(e.sel_max()), y1};
        s.xLeft = std::max(s.xLeft, l.box.xLeft);
        s.xRight = std::min(s.xRight, l.box.xRight);
        look::selection(hps, s);
    }
    RECTL t{x, l.box.yBottom, l.box.xRight, l.box.yTop};
    look::text(hps, t, shown, DT_LEFT | place | (enabled ? 0 : DT_HALFTONE), SYSCLR_WINDOWTEXT);
    if (focused && e.has_selection()) {
        // The selected characters again, light on the dark selection.
        int a = std::max(e.sel_min(), e.first);
        // Starts at the first selected character in view, so the light text covers the same
        // characters drawn before.
        RECTL st{x_of(a), l.box.yBottom, std::min<LONG>(x_of(e.sel_max()), l.box.xRight), l.box.yTop};
        look::text(hps, st, std::string_view(e.text).substr(a, e.sel_max() - a), DT_LEFT | place,
                   SYSCLR_HILITEFOREGROUND);
    }
    // Behind text that fills the box the caret would fall on the right edge, so it is held one
    // pixel inside.
    if (focused) look::caret(hps, std::min<int>(x_of(e.caret), l.box.xRight - 1), y0, y1);
}

void set_text_input(bool on) {
    if (Driver* d = driver()) d->set_text_input(on);
}

// Tells a return to the top-level window from a move within it: hwnd must be the focus that window
// saved, and `from` must lie elsewhere. A `from` that is no known window counts as elsewhere.
bool focus_comes_back(HWND hwnd, HWND from) {
    core::Window* w = core::find_window(hwnd);
    core::Window* top = w ? core::top_level_of(*w) : nullptr;
    core::Window* f = core::find_window(from);
    if (!top || !top->top || top->top->focus_save != hwnd) return false;
    return !f || core::top_level_of(*f) != top;
}

}  // namespace platform::controls
