// Small things every control file needs: its per-window state, the parts of
// a WM_CHAR, mnemonics, and notifying the owner.
#pragma once

#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include "core/window.h"
#include "pmctl.h"
#include "pmgpi.h"

namespace platform::controls {

// The state a control keeps in its window; made on first use, dropped with
// the window.
template <typename T>
T& state_of(HWND hwnd) {
    static T none;
    core::Window* w = core::find_window(hwnd);
    if (!w) return none = T{};
    if (!w->control_data) w->control_data = std::make_shared<T>();
    return *static_cast<T*>(w->control_data.get());
}

struct Key {
    ULONG flags = 0;
    unsigned char ch = 0;
    USHORT vk = 0;

    bool up() const { return flags & KC_KEYUP; }
    bool shift() const { return flags & KC_SHIFT; }
    bool ctrl() const { return flags & KC_CTRL; }
    bool alt() const { return flags & KC_ALT; }
    bool is_vk(USHORT v) const { return (flags & KC_VIRTUALKEY) && vk == v; }
    // A character to insert: printable and not a Ctrl or Alt combination.
    bool typed() const { return (flags & KC_CHAR) && ch >= 32 && !ctrl() && !alt() && !up(); }
};

inline Key key_of(MPARAM mp1, MPARAM mp2) {
    return {SHORT1FROMMP(mp1), static_cast<unsigned char>(SHORT1FROMMP(mp2) & 0xFF), SHORT2FROMMP(mp2)};
}

// The lower-cased character after the first "~", or 0.
inline char mnemonic_of(std::string_view text) {
    size_t at = text.find('~');
    if (at == std::string_view::npos || at + 1 >= text.size()) return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 1])));
}

inline bool same_mnemonic(std::string_view text, unsigned char ch) {
    char m = mnemonic_of(text);
    return m && m == std::tolower(ch);
}

inline std::string without_mnemonic(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '~') out += c;
    return out;
}

inline std::string window_text(HWND hwnd) {
    core::Window* w = core::find_window(hwnd);
    return w ? w->text : std::string();
}

inline ULONG window_style(HWND hwnd) { return WinQueryWindowStyle(hwnd); }
inline USHORT window_id(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }

// WM_CONTROL to the owner, as every control tells of what the user did.
inline void notify_owner(HWND hwnd, USHORT code, MPARAM mp2 = nullptr) {
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (!owner) return;
    WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(window_id(hwnd), code), mp2 ? mp2 : MPFROMHWND(hwnd));
}

inline RECTL window_rect(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    return r;
}

inline bool point_in(const RECTL& r, LONG x, LONG y) {
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

// Mouse messages carry the point as two signed shorts.
inline POINTL mouse_point(MPARAM mp1) {
    return {static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

// Host text input is on while a control that takes typed text has the focus.
void set_text_input(bool on);

}  // namespace platform::controls
