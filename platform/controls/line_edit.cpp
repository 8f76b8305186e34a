#include "controls/line_edit.h"

#include <algorithm>

#include "controls/look.h"

namespace platform::controls {

namespace {

int width_of(const gpi::Font& f, std::string_view s) { return gpi::text_width(f, s); }

// Left edge of the first shown character.
int text_x(const LineEdit& e, const gpi::Font& f, const LineLayout& l) {
    int room = l.box.xRight - l.box.xLeft;
    int w = width_of(f, e.text);
    if (e.first == 0 && w <= room) {
        if (l.align == DT_CENTER) return l.box.xLeft + (room - w) / 2;
        if (l.align == DT_RIGHT) return l.box.xRight - w;
    }
    return l.box.xLeft;
}

}  // namespace

void LineEdit::set_text(std::string s) {
    text = std::move(s);
    caret = anchor = first = 0;
}

void LineEdit::select_all() {
    anchor = 0;
    caret = static_cast<int>(text.size());
}

void LineEdit::move_to(int pos, bool extend) {
    caret = std::clamp(pos, 0, static_cast<int>(text.size()));
    if (!extend) anchor = caret;
}

bool LineEdit::insert(char c) {
    size_t kept = text.size() - (sel_max() - sel_min());
    if (kept + 1 > limit) return false;
    text.replace(sel_min(), sel_max() - sel_min(), 1, c);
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

bool LineEdit::erase_forward() {
    if (has_selection()) return erase_back();
    if (caret >= static_cast<int>(text.size())) return false;
    text.erase(caret, 1);
    return true;
}

Edit edit_key(LineEdit& e, const Key& k, const std::function<bool(const LineEdit&, char)>& accept) {
    if (k.up()) return Edit::ignored;
    if (k.flags & KC_VIRTUALKEY) {
        bool extend = k.shift();
        switch (k.vk) {
        case VK_LEFT:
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
    if (!accept(e, c)) return Edit::refused;
    return e.insert(c) ? Edit::changed : Edit::refused;
}

void keep_caret_visible(LineEdit& e, const gpi::Font& f, const LineLayout& l) {
    int room = std::max<int>(1, l.box.xRight - l.box.xLeft - 1);
    e.first = std::clamp(e.first, 0, static_cast<int>(e.text.size()));
    if (e.caret < e.first) e.first = e.caret;
    while (e.first < e.caret && width_of(f, std::string_view(e.text).substr(e.first, e.caret - e.first)) > room)
        ++e.first;
}

int caret_from_x(const LineEdit& e, const gpi::Font& f, const LineLayout& l, LONG x) {
    int pen = text_x(e, f, l);
    for (int i = e.first; i < static_cast<int>(e.text.size()); ++i) {
        int w = f.width(static_cast<unsigned char>(e.text[i]));
        if (x < pen + w / 2) return i;
        pen += w;
    }
    return static_cast<int>(e.text.size());
}

void paint_line(HPS hps, const LineEdit& e, const gpi::Font& f, const LineLayout& l, bool focused, bool enabled) {
    std::string_view shown = std::string_view(e.text).substr(std::min<size_t>(e.first, e.text.size()));
    int x = text_x(e, f, l);
    auto x_of = [&](int pos) {
        pos = std::max(pos, e.first);
        return x + width_of(f, std::string_view(e.text).substr(e.first, pos - e.first));
    };
    int h = f.height();
    int y0 = l.box.yBottom + (l.box.yTop - l.box.yBottom - h) / 2;
    if (focused && e.has_selection()) {
        RECTL s{x_of(e.sel_min()), y0, x_of(e.sel_max()), y0 + h};
        s.xLeft = std::max(s.xLeft, l.box.xLeft);
        s.xRight = std::min(s.xRight, l.box.xRight);
        look::selection(hps, s);
    }
    RECTL t{x, l.box.yBottom, l.box.xRight, l.box.yTop};
    look::text(hps, t, shown, DT_LEFT | DT_VCENTER | (enabled ? 0 : DT_HALFTONE), SYSCLR_WINDOWTEXT);
    if (focused && e.has_selection()) {
        // The selected characters again, light on the dark selection.
        int a = std::max(e.sel_min(), e.first);
        RECTL st{x_of(a), l.box.yBottom, std::min<LONG>(x_of(e.sel_max()), l.box.xRight), l.box.yTop};
        look::text(hps, st, std::string_view(e.text).substr(a, e.sel_max() - a), DT_LEFT | DT_VCENTER,
                   SYSCLR_HILITEFOREGROUND);
    }
    if (focused) look::caret(hps, std::min<int>(x_of(e.caret), l.box.xRight - 1), y0, y0 + h);
}

}  // namespace platform::controls

#include "core/driver.h"

namespace platform::controls {

void set_text_input(bool on) {
    if (Driver* d = driver()) d->set_text_input(on);
}

}  // namespace platform::controls
